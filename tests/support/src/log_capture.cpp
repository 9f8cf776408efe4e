/*
 * Installs a logging hook for the object's lifetime that copies each record's level, function and
 * message into a mutex-guarded vector. Every query takes the same mutex and works on that vector,
 * so a test can read lines while other threads are still logging. The destructor removes the hook.
 */
#include "plenar_testing/log_capture.h"

#include "tarvolog/log_write.h"

namespace plenar_testing {

log_capture::log_capture()
{
    // The lambda adapts the library's LogRecord callback to onRecord's untyped signature; this
    // object is the context that comes back with each record.
    LogSetCapture(
        [](void* context, const LogRecord* record) { onRecord(context, record); }, this);
}

log_capture::~log_capture()
{
    LogSetCapture(nullptr, nullptr);
}

void log_capture::onRecord(void* context, const void* record)
{
    auto* self = static_cast<log_capture*>(context);
    const auto* r = static_cast<const LogRecord*>(record);
    std::lock_guard<std::mutex> lock(self->mMutex);
    // A null function or message is stored as an empty string, so such a line matches "" in count
    // and has.
    self->mLines.push_back({r->level, r->function ? r->function : "", r->message ? r->message : ""});
}

std::vector<log_line> log_capture::lines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

void log_capture::clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
}

std::size_t log_capture::count(const std::string& message) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t n = 0;
    for (const auto& line : mLines)
        n += line.message == message;
    return n;
}

std::size_t log_capture::count(int level, const std::string& function, const std::string& message) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t n = 0;
    for (const auto& line : mLines)
        n += line.level == level && line.function == function && line.message == message;
    return n;
}

std::size_t log_capture::countContaining(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::size_t n = 0;
    // An empty fragment counts every line, since find("") returns 0.
    for (const auto& line : mLines)
        n += line.message.find(fragment) != std::string::npos;
    return n;
}

std::string log_capture::dump() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const auto& line : mLines)
        text += std::to_string(line.level) + " " + line.function + ": " + line.message + "\n";
    return text;
}

} // namespace plenar_testing
