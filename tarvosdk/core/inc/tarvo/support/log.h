// The logging convention. Every line of the system goes through the logging
// library's LogWrite; these macros fill in the source file, line and the
// function's short name (for a constructor the class name, for a destructor
// "~" and the class name, which is what __func__ gives).
//
// Levels: 1 error, 2 warning, 3 info, 4 debug, 5 trace. Messages start with
// "exec", "done", "fail" or "warn"; detail in parentheses names the failing
// argument or the library's error text, detail in angle brackets the subject.
#pragma once

#include "tarvolog/log_write.h"

namespace Tarvo::Support {

constexpr int kLOG_ERROR = 1;
constexpr int kLOG_WARNING = 2;
constexpr int kLOG_INFO = 3;
constexpr int kLOG_DEBUG = 4;
constexpr int kLOG_TRACE = 5;

} // namespace Tarvo::Support

#define TARVO_LOG(level, ...) ::LogWrite(__FILE__, __LINE__, __func__, (level), __VA_ARGS__)

// For lines written on behalf of an operation whose name differs from the C++
// function that writes them.
#define TARVO_LOG_AS(function, level, ...) ::LogWrite(__FILE__, __LINE__, (function), (level), __VA_ARGS__)
