// File-system helpers: POSIX calls wrapped with path normalisation, bounded
// path buffers and the logging convention.
//
// The helpers keep no state and may be called from any thread. Paths are
// C strings; a normalised path lives in a 4096-byte buffer and so has at
// most 4095 characters. Results are plain values (errno numbers with 0 for
// success, bool, out references); only the text loaders throw, and only
// Tarvo::not_found_error (or what the caller's line callback throws).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace Tarvo::Support {

constexpr std::size_t kFS_PATH_SIZE = 4096;

// Normalises `path` lexically: "." segments removed, ".." segments resolved
// (above the root they vanish, in a relative path they stay at its front),
// repeated separators collapsed and trailing separators dropped; the root
// stays "/", and a relative path that resolves to nothing becomes ".".
// Writes as much of the result as fits into `buffer` (always terminated when
// `size` is not 0) and returns the full length of the normalised path, so a
// result of `size` or more means it did not fit. A null path counts as "".
std::size_t Fs__PathNormalize(const char* path, char* buffer, std::size_t size) noexcept;

// Creates the directory `path` and every missing parent with the permission
// bits of `mode`. Returns 0 when the directory exists afterwards, EINVAL for
// a null, empty or too long path, else the errno of the failing mkdir.
int Fs__MkDir(const char* path, unsigned mode);

// Removes the directory `path` with all its subdirectories provided the tree
// holds no file (nor anything else that is not a directory); subtrees that
// are empty are removed even when a sibling holds a file. True when the
// tree is gone afterwards (also when it never existed); false for a null or
// empty path, a path that is not a directory, or a tree that stays.
bool Fs__RmEmptyDirsR(const char* path);
// The recursive step: `path` is a terminated buffer of `size` bytes holding
// a path of `length` characters; it is extended in place for the entries
// and cut back before returning.
bool Fs__RmEmptyDirsR(char* path, std::size_t length, std::size_t size);

// True when `path` names an existing directory (symbolic links followed).
bool Fs__TestDirPath(const char* path);

// The size in bytes of what `path` names.
bool Fs__GetFileSize(const char* path, std::uint64_t& size);

// The number of regular files directly in the directory `path`; 0 when it
// cannot be read. Entries the file system reports without a type are not
// counted.
std::uint64_t Fs__GetFileCount(const char* path);

// Used, available (to unprivileged users) and total space, in MiB, of the
// file system holding `path`.
bool Fs__EstimateDiskUsage(const char* path, std::uint64_t& used, std::uint64_t& available, std::uint64_t& total);

// Calls `onLine` for every line of `in` up to `delimiter` (the delimiter is
// not passed; a last line without one is). Returns true at the end of the
// stream, false as soon as `onLine` returns false. Throws not_found_error
// for a stream that is already failed and for one that breaks while read.
bool Fs__LoadTextStream(std::istream& in, char delimiter, const std::function<bool(const std::string&)>& onLine);

// Fs__LoadTextStream over the file `path`; not_found_error when it cannot be
// opened or read.
bool Fs__LoadTextFile(const char* path, char delimiter, const std::function<bool(const std::string&)>& onLine);

// The whole content of the file `path`; not_found_error when it cannot be
// opened or read.
std::string Fs__LoadTextFile(const std::string& path);

} // namespace Tarvo::Support
