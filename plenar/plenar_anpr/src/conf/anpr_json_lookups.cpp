// The generic lookups of the ANPR configuration reader: one member of a JSON
// object, through the SDK's member lookup (jnode_member.h), which writes the
// "param #/<key>" lines every reader of the document shares. Each lookup
// logs under its own name.
#include "anpr_json_steps.h"

#include "tarvo/support/jnode_member.h"

namespace Tarvo::Support::AnprUnit {

const jnode* _T_unpack_jnode_map_jnode(const jnode_map& map, const char* key)
{
    return Jnode__FindMember(map, key, std::nullopt, jnode_absent::optional, __func__);
}

const jnode* _T_unpack_jnode_map_jnode2(const jnode_map& map, const char* key, jnode_type type)
{
    return Jnode__FindMember(map, key, type, jnode_absent::optional, __func__);
}

std::int64_t _T_unpack_jnode_map_int64(const jnode_map& map, const char* key, std::int64_t def)
{
    return Jnode__GetOr(map, key, def, __func__);
}

bool _T_unpack_jnode_map_bool(const jnode_map& map, const char* key, bool def)
{
    return Jnode__GetOr(map, key, def, __func__);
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
