// Jnode__GetUint8: reads an int value as an unsigned 8-bit number, range-checked
// on the full 64-bit value before it is narrowed.
//
// The shared reader (jnode_param_reader.h) does the work; this file says what
// an 8-bit number is: an int node only, 0..255, "%li"/"%u" lines. Lines about
// absent values carry the public name, lines about kind and range of a key or
// index read the lookup's name; the node overloads write everything under the
// public name.
#include "tarvo/support/jnode_params.h"

#include "jnode_param_reader.h"

#include <limits>

namespace Tarvo::Support {

template <>
struct jnode_param_traits<unsigned char> {
    static constexpr const char* kFunction = "Jnode__GetUint8";
    static constexpr const char* kLookupFunction = "_T_jnode__get_uint8";
    static constexpr unsigned char kFullMin = 0;
    static constexpr unsigned char kFullMax = std::numeric_limits<unsigned char>::max();

    using wide = long;
    using printed_bound = unsigned;
    static constexpr char kBelowMin[] = "fail: param #/%s has invalid value (actual:%li, min:%u)";
    static constexpr char kAboveMax[] = "fail: param #/%s has invalid value (actual:%li, max:%u)";

    static bool hasKind(const jnode& node) { return node.get_type() == kJ_INT; }
    static long read(const jnode& node) { return node.asIntRef(); }
};

namespace {

using reader = jnode_param_reader<unsigned char>;

} // namespace

bool Jnode__GetUint8(const jnode* node, unsigned char& out, unsigned char min, unsigned char max)
{
    return reader::byNode(node, out, min, max);
}

bool Jnode__GetUint8(const jnode* node, unsigned char& out)
{
    return reader::byNode(node, out, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out)
{
    return reader::byKey(members, key, out, nullptr, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char min, unsigned char max)
{
    return reader::byKey(members, key, out, nullptr, min, max);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def)
{
    return reader::byKey(members, key, out, &def, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def, unsigned char min, unsigned char max)
{
    return reader::byKey(members, key, out, &def, min, max);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out)
{
    return reader::byIndex(items, index, out, nullptr, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char min,
                     unsigned char max)
{
    return reader::byIndex(items, index, out, nullptr, min, max);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def)
{
    return reader::byIndex(items, index, out, &def, reader::kFullMin, reader::kFullMax);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def,
                     unsigned char min, unsigned char max)
{
    return reader::byIndex(items, index, out, &def, min, max);
}

} // namespace Tarvo::Support
