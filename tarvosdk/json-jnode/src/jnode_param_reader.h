// The body every typed parameter reader shares (Jnode__GetDouble,
// Jnode__GetUint8): addressing the value by node, key or index, the kind and
// range check, the default for an absent value, and the "param #/" lines.
// Private to this library.
//
// A reader's source file gives a jnode_param_traits<T> for its value type:
//   kFunction         public name: lines about absent values, and every line
//                     of the node overloads
//   kLookupFunction   name on the kind and range lines of key and index reads
//   kFullMin, kFullMax  the range when the caller names none
//   hasKind(node)     whether the node's kind can be read as T
//   read(node)        the value, of type `wide`, range-checked before it is
//                     narrowed to T
//   kBelowMin, kAboveMax  printf formats of the range lines, taking the name,
//                     the `wide` value and the bound as `printed_bound`
//
// The lookups throw not_found_error for an absent value and params_error
// (after logging) for a wrong kind or range; the entry points turn those into
// a default or a false result, so no exception leaves a reader.
#pragma once

#include "tarvo/errors.h"
#include "tarvo/support/jnode.h"
#include "tarvo/support/log.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Tarvo::Support {

template <class T>
struct jnode_param_traits;

template <class T>
class jnode_param_reader {
    using traits = jnode_param_traits<T>;

public:
    static constexpr T kFullMin = traits::kFullMin;
    static constexpr T kFullMax = traits::kFullMax;

    // `node` must not be null.
    static bool byNode(const jnode* node, T& out, T min, T max)
    {
        return check(*node, traits::kFunction, "", min, max, out);
    }

    // `def` null: an absent value is a failure.
    static bool byKey(const std::map<std::string, jnode>& members, const char* key, T& out, const T* def, T min,
                      T max)
    {
        // Refused here rather than left to std::string, whose logic_error
        // would escape a reader that promises not to throw.
        if (key == nullptr) {
            TARVO_LOG_AS(traits::kFunction, kLOG_ERROR, "fail: param #/(null) is absent");
            return false;
        }
        return resolve([&] { return lookup(members, key, min, max); }, out, def,
                       [&] { TARVO_LOG_AS(traits::kFunction, kLOG_ERROR, "fail: param #/%s is absent", key); });
    }

    static bool byIndex(const std::vector<jnode>& items, std::size_t index, T& out, const T* def, T min, T max)
    {
        return resolve([&] { return lookup(items, index, min, max); }, out, def,
                       [&] { TARVO_LOG_AS(traits::kFunction, kLOG_ERROR, "fail: param #/%zu is absent", index); });
    }

private:
    // Runs `find` (one of the lookups); an absent value takes `def`, or is
    // logged by `logAbsent` and fails when there is none.
    template <class Find, class LogAbsent>
    static bool resolve(Find find, T& out, const T* def, LogAbsent logAbsent)
    {
        try {
            out = find();
            return true;
        } catch (const not_found_error&) {
            if (def != nullptr) {
                out = *def;
                return true;
            }
            logAbsent();
            return false;
        } catch (const generic_error&) {
            return false;
        }
    }

    // `name` is what follows "#/" in the messages: the key, the index, or nothing.
    static bool check(const jnode& node, const char* function, const char* name, T min, T max, T& value)
    {
        if (!traits::hasKind(node)) {
            TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", name);
            return false;
        }
        const typename traits::wide actual = traits::read(node);
        if (actual < min) {
            TARVO_LOG_AS(function, kLOG_ERROR, traits::kBelowMin, name, actual,
                         static_cast<typename traits::printed_bound>(min));
            return false;
        }
        if (actual > max) {
            TARVO_LOG_AS(function, kLOG_ERROR, traits::kAboveMax, name, actual,
                         static_cast<typename traits::printed_bound>(max));
            return false;
        }
        value = static_cast<T>(actual);
        return true;
    }

    static T lookup(const std::map<std::string, jnode>& members, const char* key, T min, T max)
    {
        const auto found = members.find(key);
        if (found == members.end())
            throw not_found_error();
        T value{};
        if (!check(found->second, traits::kLookupFunction, key, min, max, value))
            throw params_error();
        return value;
    }

    static T lookup(const std::vector<jnode>& items, std::size_t index, T min, T max)
    {
        if (index >= items.size())
            throw not_found_error();
        T value{};
        if (!check(items[index], traits::kLookupFunction, std::to_string(index).c_str(), min, max, value))
            throw params_error();
        return value;
    }
};

} // namespace Tarvo::Support
