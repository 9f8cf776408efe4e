// The generic lookups of the ANPR configuration reader: one member of a JSON
// object, with the "param #/<key>" messages every reader of the document
// writes for a missing or wrong-kind value.
#include "anpr_json_steps.h"

#include "tarvo/support/log.h"

namespace Tarvo::Support::AnprUnit {

const jnode* _T_unpack_jnode_map_jnode(const jnode_map& map, const char* key)
{
    const auto found = map.find(key);
    if (found == map.end()) {
        TARVO_LOG(kLOG_DEBUG, "done: param #/%s is absent", key);
        return nullptr;
    }
    return &found->second;
}

const jnode* _T_unpack_jnode_map_jnode2(const jnode_map& map, const char* key, jnode_type type)
{
    const auto found = map.find(key);
    if (found == map.end()) {
        TARVO_LOG(kLOG_DEBUG, "done: param #/%s is absent", key);
        return nullptr;
    }
    if (found->second.get_type() != type) {
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type", key);
        return nullptr;
    }
    return &found->second;
}

std::int64_t _T_unpack_jnode_map_int64(const jnode_map& map, const char* key, std::int64_t def)
{
    const auto found = map.find(key);
    if (found == map.end()) {
        TARVO_LOG(kLOG_DEBUG, "done: param #/%s is absent (using def-value)", key);
        return def;
    }
    if (found->second.get_type() != kJ_INT) {
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type (using def-value)", key);
        return def;
    }
    return found->second.asIntRef();
}

bool _T_unpack_jnode_map_bool(const jnode_map& map, const char* key, bool def)
{
    const auto found = map.find(key);
    if (found == map.end()) {
        TARVO_LOG(kLOG_DEBUG, "done: param #/%s is absent (using def-value)", key);
        return def;
    }
    if (found->second.get_type() != kJ_BOOL) {
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type (using def-value)", key);
        return def;
    }
    return found->second.asBoolRef();
}

bool _T_unpack_int_pair(const jnode* pair, std::int64_t& first, std::int64_t& second)
{
    if (pair == nullptr || pair->get_type() != kJ_VECTOR)
        return false;
    const jnode_vector& items = pair->asVectorRef();
    if (items.size() != 2 || items[0].get_type() != kJ_INT || items[1].get_type() != kJ_INT)
        return false;
    first = items[0].asIntRef();
    second = items[1].asIntRef();
    return true;
}

} // namespace Tarvo::Support::AnprUnit
