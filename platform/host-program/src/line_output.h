// Where the program's JSON lines go: standard output or a file. Events come
// from the units' worker threads and statistics from the collector's thread,
// so each line is written whole, under a mutex, and flushed at once (a
// reader following the output sees complete lines as they happen).
//
// The first write that fails (a full disk, a closed pipe) is remembered and
// every later line is refused: the run stops instead of writing a stream
// with holes in it. Owns the file it opened; standard output is only
// borrowed.
//
// Thread-safe.
#pragma once

#include "tarvo/support/mutex.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace plenar_host_program {

class line_output {
public:
    // Standard output.
    line_output();
    // Creates or truncates `path`; throws std::runtime_error naming the path
    // and the reason when it cannot be opened.
    explicit line_output(const std::string& path);
    line_output(const line_output&) = delete;
    line_output& operator=(const line_output&) = delete;
    ~line_output();

    // Writes `line` and a newline. False once any write has failed.
    bool write(std::string_view line);

    bool failed() const;
    // Why writing failed ("" while it has not).
    std::string error() const;
    std::size_t lines() const;

private:
    mutable Tarvo::Support::mutex mMutex;
    std::FILE* mFile TARVO_GUARDED_BY(mMutex);
    const bool mOwned;
    const std::string mPath;
    std::string mError TARVO_GUARDED_BY(mMutex);
    std::size_t mLines TARVO_GUARDED_BY(mMutex) = 0;
};

} // namespace plenar_host_program
