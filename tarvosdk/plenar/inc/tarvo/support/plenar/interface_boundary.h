// AtInterfaceBoundary: where an operation that another unit, a peer bundle
// or the host calls turns an exception into the convention's log line
// instead of letting it cross the interface.
//
//   bool unit::link(Tarvo::set_like* pads)
//   {
//       return AtInterfaceBoundary(TARVO_LOG_SITE, false, [&] { return linkTo(pads); });
//   }
//
//   void unit::onAlarm(const char* text)
//   {
//       AtInterfaceBoundary(TARVO_LOG_SITE, [&] { queueAlarm(text); });
//   }
//
// Any exception of `body` is logged at level 1 as "fail: exception <%s>"
// with its what() ("unknown" for one that is not a std::exception), under
// the site's function name (TARVO_LOG_SITE: the calling function's;
// TARVO_LOG_SITE_AS("name"): an operation logging under another name) and
// its file and line; the call then answers `fallback` (nothing for a void
// body). stop_propagation is no exception to this: it is an observer list's
// business and never reaches an interface entry.
//
// Runs `body` on the calling thread; adds no lock.
#pragma once

#include "tarvo/support/log.h"

#include <exception>
#include <type_traits>

namespace Tarvo::Support {

// Where a log line is written from.
struct log_site {
    const char* file;
    int line;
    const char* function;
};

#define TARVO_LOG_SITE (::Tarvo::Support::log_site{__FILE__, __LINE__, __func__})
#define TARVO_LOG_SITE_AS(function) (::Tarvo::Support::log_site{__FILE__, __LINE__, (function)})

// Logs the exception being handled as the boundary's line. Call only from
// within a catch block.
inline void LogEscapedException(const log_site& site) noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        ::LogWrite(site.file, site.line, site.function, kLOG_ERROR, "fail: exception <%s>", e.what());
    } catch (...) {
        ::LogWrite(site.file, site.line, site.function, kLOG_ERROR, "fail: exception <%s>", "unknown");
    }
}

// For operations without a result.
template <class Body>
    requires std::is_void_v<std::invoke_result_t<Body&>>
void AtInterfaceBoundary(const log_site& site, Body&& body) noexcept
{
    try {
        body();
    } catch (...) {
        LogEscapedException(site);
    }
}

// For operations with a result: `fallback` when `body` throws.
template <class Result, class Body>
Result AtInterfaceBoundary(const log_site& site, Result fallback, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        LogEscapedException(site);
    }
    return fallback;
}

} // namespace Tarvo::Support
