// Exception classes used inside components. None carries data or overrides
// what(): each reports the standard library's default text. Exceptions never
// cross an interface; the boundaries turn them into null results, false
// results, status codes or a pass-through of the input.
#pragma once

#include <exception>

namespace Tarvo {

class generic_error : public std::exception {};

// A unit's recogniser or engine could not be created.
class internal_error : public generic_error {};

class external_error : public generic_error {};

// A file or a configuration value is missing.
class not_found_error : public external_error {};

// A configuration value has the wrong kind or range.
class params_error : public external_error {};

namespace Support {

// Thrown by an observer that wants no further observer called for the
// current event; the observer list swallows it.
class stop_propagation : public std::exception {};

} // namespace Support
} // namespace Tarvo
