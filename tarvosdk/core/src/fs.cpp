// File-system helpers. Every function here is self-contained: the only
// resources are fixed path buffers on the stack and directory handles that
// close themselves.
#include "tarvo/support/fs.h"

#include "tarvo/errors.h"
#include "tarvo/support/log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace Tarvo::Support {

namespace {

struct dir_closer {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using dir_ptr = std::unique_ptr<DIR, dir_closer>;

// strerror() may share one buffer between threads; the helpers are called
// from any thread.
struct error_text {
    // Members are initialised in declaration order, so `buffer` exists before strerror_r is
    // called. A temporary error_text lasts until the end of the full expression, so `.text` stays
    // valid for the whole log call.
    explicit error_text(int error) noexcept : text(::strerror_r(error, buffer, sizeof buffer)) {}
    char buffer[128];
    const char* text;
};

bool _T_is_dot_entry(const char* name) noexcept
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

// Returns the normalised length even when it does not fit. For example, "a/./b/../c/" normalises
// to "a/c/" and is trimmed to "a/c", so the result is 3. With size 3 only "a/" and the terminator
// are written, and the answer 3 (not below size) tells the caller the path was cut.
std::size_t Fs__PathNormalize(const char* path, char* buffer, std::size_t size) noexcept
{
    std::string normal;
    try {
        normal = std::filesystem::path(path != nullptr ? path : "").lexically_normal().native();
    } catch (...) {
        // Only allocation can fail; report a length no buffer satisfies.
        if (size != 0)
            buffer[0] = '\0';
        // Casts -1 to the largest size_t. No buffer size can exceed it, so callers that check
        // `length > size - 1` reject it.
        return static_cast<std::size_t>(-1);
    }
    // lexically_normal keeps one trailing separator ("a/b/" stays "a/b/")
    // and an all-separator root as written ("///").
    std::size_t length = normal.size();
    // The length stays above 1 so that a path of only separators keeps its root "/".
    while (length > 1 && normal[length - 1] == '/')
        --length;
    if (size != 0) {
        // The copy keeps one byte for the terminator whenever the path is as long as the buffer or
        // longer.
        const std::size_t copied = length < size ? length : size - 1;
        std::memcpy(buffer, normal.data(), copied);
        buffer[copied] = '\0';
    }
    return length;
}

int Fs__MkDir(const char* path, unsigned mode)
{
    if (path == nullptr || path[0] == '\0')
        return EINVAL;
    struct stat info {};
    // An existing directory is reported as success at once. Because of that, the final mkdir below
    // does not need to accept EEXIST.
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return 0;

    char normal[kFS_PATH_SIZE];
    const std::size_t length = Fs__PathNormalize(path, normal, sizeof normal);
    if (length > sizeof normal - 1) {
        TARVO_LOG(kLOG_ERROR, "fail: PathNormalize <%s> (min-size:%zu, size:%zu)", path, length, sizeof normal);
        return EINVAL;
    }
    // Only the permission bits are passed to mkdir. mkdir also applies the process umask to them.
    const mode_t permissions = static_cast<mode_t>(mode & 0777);
    // The search starts at normal + 1 so that the leading '/' of an absolute path does not produce
    // an mkdir of "". Each separator is cut in turn, so "a/b/c" creates "a" and then "a/b". EEXIST
    // is accepted for each of these parents.
    for (char* slash = std::strchr(normal + 1, '/'); slash != nullptr; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        if (::mkdir(normal, permissions) != 0 && errno != EEXIST) {
            const int error = errno;
            TARVO_LOG(kLOG_ERROR, "fail: mkdir <%s> (%s)", normal, error_text(error).text);
            return error;
        }
        *slash = '/';
    }
    // The last component gets no EEXIST tolerance. The early stat check has already handled an
    // existing directory, so EEXIST here is returned as a failure.
    if (::mkdir(normal, permissions) != 0) {
        const int error = errno;
        TARVO_LOG(kLOG_ERROR, "fail: mkdir <%s> (%s)", normal, error_text(error).text);
        return error;
    }
    return 0;
}

bool Fs__RmEmptyDirsR(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    char normal[kFS_PATH_SIZE];
    const std::size_t length = Fs__PathNormalize(path, normal, sizeof normal);
    if (length > sizeof normal - 1) {
        TARVO_LOG(kLOG_ERROR, "fail: PathNormalize <%s> (min-size:%zu, size:%zu)", path, length, sizeof normal);
        return false;
    }
    return Fs__RmEmptyDirsR(normal, length, sizeof normal);
}

bool Fs__RmEmptyDirsR(char* path, std::size_t length, std::size_t size)
{
    // rmdir never follows a symbolic link (it fails with ENOTDIR), so the
    // walk stays inside the tree.
    if (::rmdir(path) == 0) {
        TARVO_LOG(kLOG_DEBUG, "done: rmdir <%s>", path);
        return true;
    }
    const int error = errno;
    // A file or symbolic link returns false, and that false keeps every directory above it.
    if (error == ENOTDIR)
        return false;
    // Something that is already gone counts as removed, so an entry that vanishes during the walk
    // does not keep its parent.
    if (error == ENOENT)
        return true;
    if (error != ENOTEMPTY) {
        TARVO_LOG(kLOG_WARNING, "fail: rmdir <%s> (%s)", path, error_text(error).text);
        return false;
    }

    bool removable = true;
    {
        const dir_ptr dir(::opendir(path));
        if (!dir) {
            TARVO_LOG(kLOG_WARNING, "fail: opendir <%s> (%s)", path, error_text(errno).text);
            return false;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            // Skipping "." and ".." stops the walk from recursing into the directory itself or its
            // parent. Names such as ".cache" are still visited.
            if (_T_is_dot_entry(entry->d_name))
                continue;
            const std::size_t nameLength = std::strlen(entry->d_name);
            // The check keeps room for the '/', the name and the terminator. With size 4096 and
            // length 4000, a 94-character name needs 4095 bytes and fits, while a 95-character
            // name is skipped.
            if (length + nameLength + 1 < size) {
                path[length] = '/';
                std::memcpy(path + length + 1, entry->d_name, nameLength + 1);
                // Every entry is tried, so that empty subtrees go even when
                // a sibling keeps this directory.
                if (!Fs__RmEmptyDirsR(path, length + nameLength + 1, size))
                    removable = false;
                // Cutting the path back restores the parent's path for the next entry and for the
                // rmdir below.
                path[length] = '\0';
            } else {
                // A skipped entry does not clear `removable`. It still stays in the directory,
                // though, so the final rmdir fails with ENOTEMPTY and the call returns false.
                TARVO_LOG(kLOG_WARNING, "fail: path is too long (size:%zu, max-size:%zu)", length + nameLength + 2, size);
            }
        }
    }
    if (!removable)
        return false;
    TARVO_LOG(kLOG_DEBUG, "exec: rmdir <%s> (empty:true)", path);
    if (::rmdir(path) != 0) {
        TARVO_LOG(kLOG_WARNING, "fail: rmdir <%s> (%s)", path, error_text(errno).text);
        return false;
    }
    return true;
}

bool Fs__TestDirPath(const char* path)
{
    if (path == nullptr)
        return false;
    struct stat info {};
    if (::stat(path, &info) != 0) {
        TARVO_LOG(kLOG_DEBUG, "fail: stat <%s> (%s)", path, error_text(errno).text);
        return false;
    }
    // stat follows symbolic links, so a link to a directory counts as a directory.
    return S_ISDIR(info.st_mode);
}

bool Fs__GetFileSize(const char* path, std::uint64_t& size)
{
    if (path == nullptr)
        return false;
    struct stat info {};
    if (::stat(path, &info) != 0) {
        TARVO_LOG(kLOG_WARNING, "fail: stat <%s> (%s)", path, error_text(errno).text);
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::uint64_t Fs__GetFileCount(const char* path)
{
    if (path == nullptr)
        return 0;
    const dir_ptr dir(::opendir(path));
    if (!dir)
        return 0;
    std::uint64_t count = 0;
    // Only entries typed DT_REG add 1. Directories, links and DT_UNKNOWN entries add 0.
    while (const dirent* entry = ::readdir(dir.get()))
        count += entry->d_type == DT_REG;
    return count;
}

bool Fs__EstimateDiskUsage(const char* path, std::uint64_t& used, std::uint64_t& available, std::uint64_t& total)
{
    if (path == nullptr)
        return false;
    struct statvfs info {};
    if (::statvfs(path, &info) != 0) {
        TARVO_LOG(kLOG_ERROR, "fail: statvfs <%s> (%s)", path, error_text(errno).text);
        return false;
    }
    // A file system that reports no blocks gives no usable figures, so the call fails rather than
    // returning zeros.
    if (info.f_blocks == 0) {
        TARVO_LOG(kLOG_WARNING, "fail: statvfs <%s> (blocks:0)", path);
        return false;
    }
    const std::uint64_t blockSize = info.f_bsize;
    // The block counts are multiplied by f_bsize and shifted right by 20, which divides by 1 MiB
    // and truncates. For example, 1,000,000 blocks of 4096 bytes give 3906. Blocks reserved for
    // privileged users appear in `used`, not in `available`.
    used = (static_cast<std::uint64_t>(info.f_blocks - info.f_bfree) * blockSize) >> 20;
    available = (static_cast<std::uint64_t>(info.f_bavail) * blockSize) >> 20;
    total = (static_cast<std::uint64_t>(info.f_blocks) * blockSize) >> 20;
    return true;
}

bool Fs__LoadTextStream(std::istream& in, char delimiter, const std::function<bool(const std::string&)>& onLine)
{
    // A stream that failed before any read is handled the same way as a missing file.
    if (in.fail()) {
        TARVO_LOG(kLOG_ERROR, "fail: not_found_error");
        throw Tarvo::not_found_error();
    }
    std::string line;
    // getline also succeeds on a last line without a delimiter. So "a\nb" and "a\nb\n" both give
    // the lines "a" and "b", and an empty piece after the final delimiter is never passed on.
    while (std::getline(in, line, delimiter)) {
        if (!onLine(line))
            return false;
    }
    // The end of the text only sets eof/fail; a read error (a directory, an
    // I/O error) sets bad and must not pass for a complete text.
    if (in.bad()) {
        TARVO_LOG(kLOG_ERROR, "fail: not_found_error");
        throw Tarvo::not_found_error();
    }
    return true;
}

bool Fs__LoadTextFile(const char* path, char delimiter, const std::function<bool(const std::string&)>& onLine)
{
    std::ifstream in;
    if (path != nullptr)
        in.open(path);
    // A null path leaves the stream closed, so it throws the same way as a file that cannot be
    // opened.
    if (!in.is_open()) {
        TARVO_LOG(kLOG_DEBUG, "fail: open <%s>", path != nullptr ? path : "");
        throw Tarvo::not_found_error();
    }
    return Fs__LoadTextStream(in, delimiter, onLine);
}

std::string Fs__LoadTextFile(const std::string& path)
{
    // Binary mode hands the bytes over as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        TARVO_LOG(kLOG_DEBUG, "fail: ifstream <%s> (%s)", path.c_str(), error_text(errno).text);
        throw Tarvo::not_found_error();
    }
    std::string content;
    char chunk[4096];
    // errno is cleared first so that a stale value is not reported as the read error. If the read
    // sets no errno, EIO is used.
    errno = 0;
    do {
        in.read(chunk, sizeof chunk);
        // gcount is appended before the loop test. This way the short last chunk, which sets eof
        // and fail, is still kept.
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
    } while (in);
    if (in.bad()) {
        // Opened but not readable, e.g. a directory: no content to give.
        const int error = errno != 0 ? errno : EIO;
        TARVO_LOG(kLOG_DEBUG, "fail: ifstream <%s> (%s)", path.c_str(), error_text(error).text);
        throw Tarvo::not_found_error();
    }
    return content;
}

} // namespace Tarvo::Support
