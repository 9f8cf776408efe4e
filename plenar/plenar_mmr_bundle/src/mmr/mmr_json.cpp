// Json__UnpackConf; see mmr_json.h.
#include "tarvo/support/mmr/mmr_json.h"

#include "tarvo/support/dnn/dnn_json.h"
#include "tarvo/support/jnode.h"
#include "tarvo/support/jnode_io.h"
#include "tarvo/support/log.h"

#include <cstdint>
#include <new>
#include <stdexcept>

namespace Tarvo::Support::Mmr {

namespace {

// The member `key` of kind `type`, or null after the "is absent" / "has
// invalid type" line.
const jnode* _T_member(const jnode_map& object, const char* key, jnode_type type)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        TARVO_LOG_AS("Json__UnpackConf", kLOG_ERROR, "fail: param #/%s is absent", key);
        return nullptr;
    }
    if (it->second.get_type() != type) {
        TARVO_LOG_AS("Json__UnpackConf", kLOG_ERROR, "fail: param #/%s has invalid type", key);
        return nullptr;
    }
    return &it->second;
}

struct limit_field {
    const char* key;
    double unit_conf::*field;
};

constexpr limit_field kLimits[] = {
    {"min-make-conf", &unit_conf::min_make_conf},
    {"min-model-conf", &unit_conf::min_model_conf},
    {"min-class-conf", &unit_conf::min_class_conf},
};

} // namespace

bool Json__UnpackConf(unit_conf* conf, const char* text)
{
    if (conf == nullptr || text == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: kS_INVALID_PARAMS (%s)", conf == nullptr ? "conf" : "text");
        return false;
    }
    jnode root;
    try {
        root = from_string(text);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Not JSON at all: refused like any other root that is not an object.
    }
    if (root.get_type() != kJ_MAP) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    const jnode_map& members = root.asMapRef();

    const jnode* engines = _T_member(members, "engines", kJ_VECTOR);
    if (engines == nullptr)
        return false;
    for (const jnode& engine : engines->asVectorRef()) {
        if (engine.get_type() != kJ_MAP || !_T_unpack_engine(engine.asMapRef(), conf->engines)) {
            TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid type", "engines");
            return false;
        }
    }

    const jnode* limits = _T_member(members, "limits", kJ_MAP);
    if (limits == nullptr)
        return false;
    for (const auto& limit : kLimits) {
        const jnode* value = _T_member(limits->asMapRef(), limit.key, kJ_INT);
        if (value == nullptr)
            return false;
        const std::int64_t percent = value->asIntRef();
        if (percent < 0 || percent > 100) {
            TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid value", limit.key);
            return false;
        }
        conf->*limit.field = static_cast<double>(percent) / 100;
    }

    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

} // namespace Tarvo::Support::Mmr
