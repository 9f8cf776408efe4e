// JSON text to jnode trees and back.
//
// Writing: `pretty` gives indented, multi-line text ending in a line feed;
// otherwise one line without spaces or trailing line feed. Object members come
// out in byte-wise key order and reals with 17 significant digits.
//
// Reading accepts any JSON value as the document root and skips // and /* */
// comments. A real without fraction (2.0, 1e3) becomes an int node. Failures
// throw (std::runtime_error for a syntax error, jsoncpp's logic error for an
// integer that does not fit 64 signed bits); nothing here logs, so boundary
// code catches and reports.
#pragma once

#include "tarvo/support/jnode.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace Tarvo::Support {

std::string to_string(const jnode& node, bool pretty);
std::string to_string(const std::map<std::string, jnode>& members, bool pretty);
std::string to_string(const std::vector<jnode>& items, bool pretty);

// Compact text.
std::ostream& operator<<(std::ostream& out, const jnode& node);
std::ostream& operator<<(std::ostream& out, const std::map<std::string, jnode>& members);
std::ostream& operator<<(std::ostream& out, const std::vector<jnode>& items);

// A syntax error throws std::runtime_error whose text is
// "from_string(std::string_ aJsonString): " followed by the parser's report.
jnode from_string(const std::string& aJsonString);

// A file that cannot be opened reads as an empty map (a missing configuration
// file is an empty configuration); a file that opens is parsed as by
// from_string, errors included.
jnode from_file(const std::string& path);

// Parses one JSON value from the stream into `target`. On a parse error the
// parser's exception passes through and `target` is unchanged.
std::istream& operator>>(std::istream& in, jnode& target);

} // namespace Tarvo::Support
