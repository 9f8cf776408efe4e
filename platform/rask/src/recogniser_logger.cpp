/*
 * Defines the library's stderr logger and the helpers that check a logger handle and write through
 * it; the constexpr object holds a function returning stderr, not the stream itself.
 */
#include "recogniser_logger.h"

#include <cstdio>

struct rask_logger {
    std::FILE* (*stream)();
};

namespace {

std::FILE* StandardError()
{
    return stderr;
}

constexpr rask_logger kStderrLogger{&StandardError};

} // namespace

extern "C" {

const rask_logger* const _G_Rask_stderr_logger = &kStderrLogger;

} // extern "C"

namespace rask_internal {

bool IsKnownLogger(const rask_logger* logger) noexcept
{
    // Compares by address, so only this exact object is accepted, not a copy of it.
    return logger == nullptr || logger == _G_Rask_stderr_logger;
}

void LogLine(const rask_logger* logger, const char* text) noexcept
{
    if (logger != nullptr)
        std::fprintf(logger->stream(), "rask: %s\n", text);
}

} // namespace rask_internal
