// Jnode__GetUint8: reads an int value as an unsigned 8-bit number, range-checked
// on the full 64-bit value before it is narrowed.
//
// The key and index overloads go through _T_jnode__get_uint8, which throws
// not_found_error for an absent value and params_error (after logging) for a
// wrong kind or range; the public overloads turn those into a default or a
// false result, so no exception leaves this file. Lines about absent values
// carry the public name, lines about kind and range the internal one; the
// node overloads write everything under the public name.
#include "tarvo/support/jnode_params.h"

#include "tarvo/errors.h"
#include "tarvo/support/log.h"

#include <limits>
#include <string>

namespace Tarvo::Support {

namespace {

constexpr const char* kFunction = "Jnode__GetUint8";
constexpr unsigned char kFullMin = 0;
constexpr unsigned char kFullMax = std::numeric_limits<unsigned char>::max();

// `name` is what follows "#/" in the messages: the key, the index, or nothing.
bool _T_check_uint8(const jnode& node, const char* function, const char* name, unsigned char min, unsigned char max,
                    unsigned char& value)
{
    if (node.get_type() != kJ_INT) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", name);
        return false;
    }
    const long actual = node.asIntRef();
    if (actual < min) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid value (actual:%li, min:%u)", name, actual,
                     static_cast<unsigned>(min));
        return false;
    }
    if (actual > max) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid value (actual:%li, max:%u)", name, actual,
                     static_cast<unsigned>(max));
        return false;
    }
    value = static_cast<unsigned char>(actual);
    return true;
}

unsigned char _T_jnode__get_uint8(const std::map<std::string, jnode>& members, const char* key, unsigned char min,
                                  unsigned char max)
{
    const auto found = members.find(key);
    if (found == members.end())
        throw not_found_error();
    unsigned char value = 0;
    if (!_T_check_uint8(found->second, __func__, key, min, max, value))
        throw params_error();
    return value;
}

unsigned char _T_jnode__get_uint8(const std::vector<jnode>& items, std::size_t index, unsigned char min,
                                  unsigned char max)
{
    if (index >= items.size())
        throw not_found_error();
    unsigned char value = 0;
    if (!_T_check_uint8(items[index], __func__, std::to_string(index).c_str(), min, max, value))
        throw params_error();
    return value;
}

// `def` null: an absent value is a failure.
bool _T_get_by_key(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                   const unsigned char* def, unsigned char min, unsigned char max)
{
    // Refused here rather than left to std::string, whose logic_error would
    // escape a reader that promises not to throw.
    if (key == nullptr) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: param #/(null) is absent");
        return false;
    }
    try {
        out = _T_jnode__get_uint8(members, key, min, max);
        return true;
    } catch (const not_found_error&) {
        if (def != nullptr) {
            out = *def;
            return true;
        }
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: param #/%s is absent", key);
        return false;
    } catch (const generic_error&) {
        return false;
    }
}

bool _T_get_by_index(const std::vector<jnode>& items, std::size_t index, unsigned char& out, const unsigned char* def,
                     unsigned char min, unsigned char max)
{
    try {
        out = _T_jnode__get_uint8(items, index, min, max);
        return true;
    } catch (const not_found_error&) {
        if (def != nullptr) {
            out = *def;
            return true;
        }
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: param #/%zu is absent", index);
        return false;
    } catch (const generic_error&) {
        return false;
    }
}

} // namespace

bool Jnode__GetUint8(const jnode* node, unsigned char& out, unsigned char min, unsigned char max)
{
    return _T_check_uint8(*node, kFunction, "", min, max, out);
}

bool Jnode__GetUint8(const jnode* node, unsigned char& out)
{
    return _T_check_uint8(*node, kFunction, "", kFullMin, kFullMax, out);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out)
{
    return _T_get_by_key(members, key, out, nullptr, kFullMin, kFullMax);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char min, unsigned char max)
{
    return _T_get_by_key(members, key, out, nullptr, min, max);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def)
{
    return _T_get_by_key(members, key, out, &def, kFullMin, kFullMax);
}

bool Jnode__GetUint8(const std::map<std::string, jnode>& members, const char* key, unsigned char& out,
                     unsigned char def, unsigned char min, unsigned char max)
{
    return _T_get_by_key(members, key, out, &def, min, max);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out)
{
    return _T_get_by_index(items, index, out, nullptr, kFullMin, kFullMax);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char min,
                     unsigned char max)
{
    return _T_get_by_index(items, index, out, nullptr, min, max);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def)
{
    return _T_get_by_index(items, index, out, &def, kFullMin, kFullMax);
}

bool Jnode__GetUint8(const std::vector<jnode>& items, std::size_t index, unsigned char& out, unsigned char def,
                     unsigned char min, unsigned char max)
{
    return _T_get_by_index(items, index, out, &def, min, max);
}

} // namespace Tarvo::Support
