// Jnode__GetDouble: reads an int or double value as a double, range-checked.
//
// The key and index overloads go through _T_jnode__get_double, which throws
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

constexpr const char* kFunction = "Jnode__GetDouble";
constexpr double kFullMin = -std::numeric_limits<double>::max();
constexpr double kFullMax = std::numeric_limits<double>::max();

// `name` is what follows "#/" in the messages: the key, the index, or nothing.
bool _T_check_double(const jnode& node, const char* function, const char* name, double min, double max, double& value)
{
    if (node.get_type() != kJ_INT && node.get_type() != kJ_DOUBLE) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", name);
        return false;
    }
    const double actual = node.asDouble();
    if (actual < min) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid value (actual:%f, min:%f)", name, actual, min);
        return false;
    }
    if (actual > max) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid value (actual:%f, max:%f)", name, actual, max);
        return false;
    }
    value = actual;
    return true;
}

double _T_jnode__get_double(const std::map<std::string, jnode>& members, const char* key, double min, double max)
{
    const auto found = members.find(key);
    if (found == members.end())
        throw not_found_error();
    double value = 0.0;
    if (!_T_check_double(found->second, __func__, key, min, max, value))
        throw params_error();
    return value;
}

double _T_jnode__get_double(const std::vector<jnode>& items, std::size_t index, double min, double max)
{
    if (index >= items.size())
        throw not_found_error();
    double value = 0.0;
    if (!_T_check_double(items[index], __func__, std::to_string(index).c_str(), min, max, value))
        throw params_error();
    return value;
}

// `def` null: an absent value is a failure.
bool _T_get_by_key(const std::map<std::string, jnode>& members, const char* key, double& out, const double* def,
                   double min, double max)
{
    // Refused here rather than left to std::string, whose logic_error would
    // escape a reader that promises not to throw.
    if (key == nullptr) {
        TARVO_LOG_AS(kFunction, kLOG_ERROR, "fail: param #/(null) is absent");
        return false;
    }
    try {
        out = _T_jnode__get_double(members, key, min, max);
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

bool _T_get_by_index(const std::vector<jnode>& items, std::size_t index, double& out, const double* def, double min,
                     double max)
{
    try {
        out = _T_jnode__get_double(items, index, min, max);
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

bool Jnode__GetDouble(const jnode* node, double& out, double min, double max)
{
    return _T_check_double(*node, kFunction, "", min, max, out);
}

bool Jnode__GetDouble(const jnode* node, double& out)
{
    return _T_check_double(*node, kFunction, "", kFullMin, kFullMax, out);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out)
{
    return _T_get_by_key(members, key, out, nullptr, kFullMin, kFullMax);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double min, double max)
{
    return _T_get_by_key(members, key, out, nullptr, min, max);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def)
{
    return _T_get_by_key(members, key, out, &def, kFullMin, kFullMax);
}

bool Jnode__GetDouble(const std::map<std::string, jnode>& members, const char* key, double& out, double def, double min,
                      double max)
{
    return _T_get_by_key(members, key, out, &def, min, max);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out)
{
    return _T_get_by_index(items, index, out, nullptr, kFullMin, kFullMax);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double min, double max)
{
    return _T_get_by_index(items, index, out, nullptr, min, max);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def)
{
    return _T_get_by_index(items, index, out, &def, kFullMin, kFullMax);
}

bool Jnode__GetDouble(const std::vector<jnode>& items, std::size_t index, double& out, double def, double min,
                      double max)
{
    return _T_get_by_index(items, index, out, &def, min, max);
}

} // namespace Tarvo::Support
