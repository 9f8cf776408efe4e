// Jnode__GetDouble: reads an int or double value as a double, range-checked.
//
// The shared reader (jnode_param_reader.h) does the work; this file says what
// a double is: an int or a double node, the whole finite range, "%f" lines.
// Lines about absent values carry the public name, lines about kind and range
// of a key or index read the lookup's name; the node overloads write
// everything under the public name.
#include "tarvo/support/jnode_params.h"

#include "jnode_param_reader.h"

#include <limits>

namespace Tarvo::Support {

template <>
struct jnode_param_traits<double> {
    static constexpr const char* kFunction = "Jnode__GetDouble";
    static constexpr const char* kLookupFunction = "_T_jnode__get_double";
    static constexpr double kFullMin = -std::numeric_limits<double>::max();
    static constexpr double kFullMax = std::numeric_limits<double>::max();

    using wide = double;
    using printed_bound = double;
    static constexpr char kBelowMin[] = "fail: param #/%s has invalid value (actual:%f, min:%f)";
    static constexpr char kAboveMax[] = "fail: param #/%s has invalid value (actual:%f, max:%f)";

    static bool hasKind(const jnode& node) { return node.get_type() == kJ_INT || node.get_type() == kJ_DOUBLE; }
    static double read(const jnode& node) { return node.asDouble(); }
};

namespace {

using reader = jnode_param_reader<double>;

} // namespace

bool Jnode__GetDouble(const jnode* node, double& out, double min, double max)
{
    return reader::byNode(node, out, min, max);
}

bool Jnode__GetDouble(const jnode* node, double& out)
{
    return reader::byNode(node, out, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out)
{
    return reader::byKey(members, key, out, nullptr, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double min, double max)
{
    return reader::byKey(members, key, out, nullptr, min, max);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def)
{
    return reader::byKey(members, key, out, &def, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def, double min,
                      double max)
{
    return reader::byKey(members, key, out, &def, min, max);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out)
{
    return reader::byIndex(items, index, out, nullptr, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double min, double max)
{
    return reader::byIndex(items, index, out, nullptr, min, max);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def)
{
    return reader::byIndex(items, index, out, &def, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def, double min,
                      double max)
{
    return reader::byIndex(items, index, out, &def, min, max);
}

} // namespace Tarvo::Support
