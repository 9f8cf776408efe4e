// Json__upackAnprConf: reads an ANPR unit's configuration text into a
// unit_conf.
//
// The reader is strict about structure and lenient about numbers: a missing
// or malformed object, array or required key rejects the whole document
// (false, with a chain of level 1 "fail: param <#/...> has invalid value"
// lines from the innermost value out to the top), while an out-of-range
// number inside "engine" takes its default with a level 2 warning. Keys the
// reader does not know are ignored.
//
// The record is reset before reading, so the engine fields start at the
// defaults given in engine_conf.h. On false it holds whatever was read before
// the fault: callers discard it and keep the configuration they had.
//
// Calling rule: the text must be a valid C string holding JSON. A null text
// throws std::logic_error (from std::string), a text that does not parse
// throws std::runtime_error, an integer beyond 64 signed bits throws the JSON
// library's logic error, and running out of storage may throw std::bad_alloc;
// none of these is caught here. The unit boundaries that call this (unit
// creation and setup) must catch std::exception and treat it like a rejected
// document. Every other fault in the document is reported through the
// result, never by an exception.
//
// Runs on any thread; it touches nothing but its arguments and the log.
#pragma once

#include "tarvo/support/anpr_unit/unit_conf.h"

namespace Tarvo::Support::AnprUnit {

bool Json__upackAnprConf(unit_conf& conf, const char* json);

} // namespace Tarvo::Support::AnprUnit
