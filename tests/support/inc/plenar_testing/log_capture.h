// Records every log line written while it lives, for assertions in tests.
// Only one capture may be alive at a time (the logging library has one hook).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace plenar_testing {

struct log_line {
    int level;
    std::string function;
    std::string message;
};

class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    std::vector<log_line> lines() const;
    void clear();

    // Lines whose message equals `message` exactly (and, when given, whose
    // level and function match).
    std::size_t count(const std::string& message) const;
    std::size_t count(int level, const std::string& function, const std::string& message) const;
    bool has(int level, const std::string& function, const std::string& message) const
    {
        return count(level, function, message) != 0;
    }
    // Lines whose message contains `fragment`.
    std::size_t countContaining(const std::string& fragment) const;

    // All lines, one per row, for failure messages.
    std::string dump() const;

private:
    static void onRecord(void* context, const void* record);

    mutable std::mutex mMutex;
    std::vector<log_line> mLines; // guarded by mMutex
};

} // namespace plenar_testing
