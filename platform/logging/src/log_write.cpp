// The logging library stand-in: formats each call into one line and writes it
// with a single write so that concurrent lines never interleave.
//
// State: the level filter (atomic), the destination (a FILE* guarded by
// gSinkMutex) and the capture hook (guarded by gCaptureLock; hooks run under
// the shared side so that removing a hook waits for the calls in flight).
#include "tarvolog/log_write.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <shared_mutex>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int> gMaxLevel{3};
std::atomic<bool> gCaptureOn{false};

std::mutex gSinkMutex;
FILE* gSinkFile = nullptr; // guarded by gSinkMutex; null means stderr

std::shared_mutex gCaptureLock;
LogCaptureFn gCaptureHook = nullptr; // guarded by gCaptureLock
void* gCaptureContext = nullptr;     // guarded by gCaptureLock

constexpr const char* kLevelNames[] = {"", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};

const char* LevelName(int level)
{
    return level >= 1 && level <= 5 ? kLevelNames[level] : "L?";
}

const char* BaseName(const char* file)
{
    if (file == nullptr)
        return "?";
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}

long ThreadId()
{
    thread_local const long tid = static_cast<long>(::syscall(SYS_gettid));
    return tid;
}

// Formats the message into `small` when it fits, else into `large`.
const char* FormatMessage(char (&small)[512], std::string& large, const char* format, va_list args)
{
    if (format == nullptr)
        return "(null format)";
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        return "(bad format)";
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        return small;
    }
    large.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    large.resize(static_cast<size_t>(n));
    return large.c_str();
}

void WriteLine(const char* file, int line, const char* function, int level, const char* message)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);

    std::string text;
    text.reserve(128 + std::strlen(message));
    char head[160];
    std::snprintf(head, sizeof head, "%s.%06ldZ [%ld] %s %s:%d ", stamp, now.tv_nsec / 1000, ThreadId(),
                  LevelName(level), BaseName(file), line);
    text += head;
    text += function ? function : "?";
    text += ": ";
    text += message;
    text += '\n';

    std::lock_guard<std::mutex> lock(gSinkMutex);
    FILE* out = gSinkFile ? gSinkFile : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace

extern "C" {

void LogWrite(const char* file, int line, const char* function, int level, const char* format, ...)
{
    const bool toSink = level <= gMaxLevel.load(std::memory_order_relaxed);
    const bool toCapture = gCaptureOn.load(std::memory_order_acquire);
    if (!toSink && !toCapture)
        return;

    char small[512];
    std::string large;
    va_list args;
    va_start(args, format);
    const char* message = FormatMessage(small, large, format, args);
    va_end(args);

    if (toCapture) {
        std::shared_lock<std::shared_mutex> lock(gCaptureLock);
        if (gCaptureHook != nullptr) {
            const LogRecord record{file, line, function, level, message};
            gCaptureHook(gCaptureContext, &record);
        }
    }
    if (toSink)
        WriteLine(file, line, function, level, message);
}

void LogSetLevel(int maxLevel)
{
    gMaxLevel.store(maxLevel, std::memory_order_relaxed);
}

int LogGetLevel(void)
{
    return gMaxLevel.load(std::memory_order_relaxed);
}

int LogSetFile(const char* path)
{
    FILE* opened = nullptr;
    if (path != nullptr) {
        opened = std::fopen(path, "a");
        if (opened == nullptr)
            return errno;
    }
    FILE* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(gSinkMutex);
        previous = gSinkFile;
        gSinkFile = opened;
    }
    if (previous != nullptr)
        std::fclose(previous);
    return 0;
}

void LogSetCapture(LogCaptureFn hook, void* context)
{
    std::unique_lock<std::shared_mutex> lock(gCaptureLock);
    gCaptureHook = hook;
    gCaptureContext = context;
    gCaptureOn.store(hook != nullptr, std::memory_order_release);
}

} // extern "C"
