// Conversion between jnode trees and jsoncpp values, in both directions.
#include "jnode_json_value.h"

#include <utility>

namespace Tarvo::Support {

// Builds an object value and converts each member recursively through the node overload, so an
// empty map yields an empty object rather than null.
Json::Value _T_jnode_to_json_value(const std::map<std::string, jnode>& members)
{
    Json::Value value(Json::objectValue);
    for (const auto& [key, member] : members)
        value[key] = _T_jnode_to_json_value(member);
    return value;
}

// Appends items in vector order; an empty vector yields an empty array rather than null.
Json::Value _T_jnode_to_json_value(const std::vector<jnode>& items)
{
    Json::Value value(Json::arrayValue);
    for (const auto& item : items)
        value.append(_T_jnode_to_json_value(item));
    return value;
}

Json::Value _T_jnode_to_json_value(const jnode& node)
{
    switch (node.get_type()) {
    case kJ_BOOL:
        return Json::Value(node.asBoolRef());
    case kJ_INT:
        // The cast selects jsoncpp's 64-bit integer constructor for int nodes.
        return Json::Value(static_cast<Json::Int64>(node.asIntRef()));
    case kJ_DOUBLE:
        return Json::Value(node.asDoubleRef());
    case kJ_STRING:
        return Json::Value(node.asStringRef());
    case kJ_MAP:
        return _T_jnode_to_json_value(node.asMapRef());
    case kJ_VECTOR:
        return _T_jnode_to_json_value(node.asVectorRef());
    // A null node, and any kind not listed, falls through to the null value after the switch.
    case kJ_NULL:
        break;
    }
    return Json::Value(Json::nullValue);
}

// The order of the tests matters: jsoncpp reports a real without fraction as
// integral, and such a value must become an int node, not a double node.
jnode _T_json_from_value(const Json::Value& value)
{
    if (value.isNull())
        return jnode();
    if (value.isIntegral())
        return jnode(static_cast<long>(value.asInt64()));
    if (value.isBool())
        return jnode(value.asBool());
    if (value.isDouble())
        return jnode(value.asDouble());
    if (value.isString())
        return jnode(value.asString());
    if (value.isArray()) {
        // The vector is sized to the array first and then filled by index, so items keep their
        // positions.
        jnode node(std::vector<jnode>(value.size()));
        auto& items = node.asVectorRef();
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            items[i] = _T_json_from_value(value[i]);
        return node;
    }
    if (value.isObject()) {
        jnode node(std::map<std::string, jnode>{});
        auto& members = node.asMapRef();
        // Members are visited by name and each is converted recursively.
        for (const auto& name : value.getMemberNames())
            members[name] = _T_json_from_value(value[name]);
        return node;
    }
    return jnode();
}

} // namespace Tarvo::Support
