// Json__UnpackConf; see mmr_json.h.
#include "tarvo/support/mmr/mmr_json.h"

#include "tarvo/support/dnn/conf_json.h"
#include "tarvo/support/dnn/dnn_json.h"
#include "tarvo/support/jnode.h"
#include "tarvo/support/jnode_member.h"
#include "tarvo/support/log.h"

namespace Tarvo::Support::Mmr {

namespace {

// Passed to Jnode__FindMember so that its failure lines carry this function's name.
constexpr char kUnpackConf[] = "Json__UnpackConf";

struct limit_field {
    const char* key;
    double unit_conf::*field;
};

// Key and member pointer pairs, so one loop reads all three percentages in this order. The first
// bad key stops the reading, and later fields keep their defaults.
constexpr limit_field kLimits[] = {
    {"min-make-conf", &unit_conf::min_make_conf},
    {"min-model-conf", &unit_conf::min_model_conf},
    {"min-class-conf", &unit_conf::min_class_conf},
};

} // namespace

bool Json__UnpackConf(unit_conf* conf, const char* text)
{
    jnode root;
    // A null conf counts as a fault here; null top means the root was refused and its reason
    // already logged.
    const jnode_map* top = _T_unpack_root(conf != nullptr, text, root);
    if (top == nullptr)
        return false;
    const jnode_map& members = *top;

    const jnode* engines = Jnode__FindMember(members, "engines", kJ_VECTOR, jnode_absent::required, kUnpackConf);
    if (engines == nullptr)
        return false;
    // Each element must be a map that unpacks. On the first bad one, conf->engines keeps the
    // entries unpacked before it.
    for (const jnode& engine : engines->asVectorRef()) {
        if (engine.get_type() != kJ_MAP || !_T_unpack_engine(engine.asMapRef(), conf->engines)) {
            TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type", "engines");
            return false;
        }
    }

    const jnode* limits = Jnode__FindMember(members, "limits", kJ_MAP, jnode_absent::required, kUnpackConf);
    if (limits == nullptr)
        return false;
    for (const auto& limit : kLimits) {
        // The member pointer selects the target field, so the key and the field cannot drift
        // apart.
        if (!_T_unpack_percent(limits->asMapRef(), limit.key, conf->*limit.field))
            return false;
    }

    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

} // namespace Tarvo::Support::Mmr
