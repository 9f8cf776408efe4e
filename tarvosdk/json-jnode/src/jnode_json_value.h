// The bridge between jnode trees and jsoncpp values. Private to this library
// so that no user of jnode sees jsoncpp's headers.
//
// Both functions build a new, independent tree; neither keeps a reference to
// its argument.
#pragma once

#include "tarvo/support/jnode.h"

#include <json/value.h>

namespace Tarvo::Support {

Json::Value _T_jnode_to_json_value(const jnode& node);
Json::Value _T_jnode_to_json_value(const std::map<std::string, jnode>& members);
Json::Value _T_jnode_to_json_value(const std::vector<jnode>& items);

// An integral value (an integer, or a real without fraction) becomes an int
// node. One that does not fit a signed 64-bit integer raises jsoncpp's
// Json::LogicError.
jnode _T_json_from_value(const Json::Value& value);

} // namespace Tarvo::Support
