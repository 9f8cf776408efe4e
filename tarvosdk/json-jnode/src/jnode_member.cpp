// One member of an object with the convention's lines (jnode_member.h).
#include "tarvo/support/jnode_member.h"

#include "tarvo/support/log.h"

namespace Tarvo::Support {

namespace {

// How a defaulted member of kind `Kind` is read.
template <class T, jnode_type Kind>
T _T_get_or(const jnode_map& members, const char* key, T def, const char* function, const T& (jnode::*read)() const)
{
    // The member must be present and exactly of kind `Kind`. Otherwise the defaulted policy logs
    // the case and `def` is returned; a found node is read through the member-function pointer
    // `read`.
    const jnode* found = Jnode__FindMember(members, key, Kind, jnode_absent::defaulted, function);
    return found != nullptr ? (found->*read)() : def;
}

} // namespace

// Returns a pointer to the member inside `members`, or null. The pointer stays valid only while
// the map is unchanged. An empty `kind` accepts a member of any kind.
const jnode* Jnode__FindMember(const jnode_map& members, const char* key, std::optional<jnode_type> kind,
                               jnode_absent absent, const char* function)
{
    const auto found = members.find(key);
    const bool defaulted = absent == jnode_absent::defaulted;
    if (found == members.end()) {
        // Only a required member that is absent logs at error level; the optional and defaulted
        // policies log at debug level.
        switch (absent) {
        case jnode_absent::required:
            TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s is absent", key);
            break;
        case jnode_absent::optional:
            TARVO_LOG_AS(function, kLOG_DEBUG, "done: param #/%s is absent", key);
            break;
        case jnode_absent::defaulted:
            TARVO_LOG_AS(function, kLOG_DEBUG, "done: param #/%s is absent (using def-value)", key);
            break;
        }
        return nullptr;
    }
    // A wrong kind always logs at error level, whatever the policy, and returns null as if the
    // member were absent.
    if (kind && found->second.get_type() != *kind) {
        if (defaulted)
            TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type (using def-value)", key);
        else
            TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", key);
        return nullptr;
    }
    return &found->second;
}

std::int64_t Jnode__GetOr(const jnode_map& members, const char* key, std::int64_t def, const char* function)
{
    // Only int nodes are read, so a double member such as 3.0 counts as a wrong kind and yields
    // `def`.
    return _T_get_or<std::int64_t, kJ_INT>(members, key, def, function, &jnode::asIntRef);
}

bool Jnode__GetOr(const jnode_map& members, const char* key, bool def, const char* function)
{
    return _T_get_or<bool, kJ_BOOL>(members, key, def, function, &jnode::asBoolRef);
}

} // namespace Tarvo::Support
