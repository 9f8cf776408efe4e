/*
 * Writes each line and its newline under one mutex and flushes at once. The first failure is kept
 * as a message, and every later line is refused; only lines written whole are counted.
 */
#include "line_output.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace plenar_host_program {

line_output::line_output() : mFile(stdout), mOwned(false), mPath("standard output") {}

// If fopen fails the constructor throws, so no object exists and the destructor never sees a null
// owned file.
line_output::line_output(const std::string& path) : mFile(std::fopen(path.c_str(), "w")), mOwned(true), mPath(path)
{
    if (mFile == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

line_output::~line_output()
{
    if (mOwned && mFile != nullptr)
        std::fclose(mFile);
}

bool line_output::write(std::string_view line)
{
    Tarvo::Support::mutex_lock lock(mMutex);
    if (!mError.empty())
        return false;
    // errno is cleared first, so a failure that sets no errno is reported as "write failed" rather
    // than with a stale reason.
    errno = 0;
    // The newline and the flush are tried only after the whole text went out; a flush failure
    // counts as a failed write.
    const bool written = std::fwrite(line.data(), 1, line.size(), mFile) == line.size() &&
                         std::fputc('\n', mFile) != EOF && std::fflush(mFile) == 0;
    if (!written) {
        mError = "cannot write " + mPath + ": " + (errno != 0 ? std::strerror(errno) : "write failed");
        return false;
    }
    ++mLines;
    return true;
}

bool line_output::failed() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return !mError.empty();
}

std::string line_output::error() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mError;
}

std::size_t line_output::lines() const
{
    Tarvo::Support::mutex_lock lock(mMutex);
    return mLines;
}

} // namespace plenar_host_program
