// Json__UnpackConf and _T_unpack_contrast; see sbr_json.h.
#include "tarvo/support/sbr/sbr_json.h"

#include "tarvo/support/dnn/dnn_json.h"
#include "tarvo/support/jnode_io.h"
#include "tarvo/support/jnode_params.h"
#include "tarvo/support/log.h"

#include <cstdint>
#include <new>
#include <stdexcept>

namespace Tarvo::Support::SbrBundle {

namespace {

constexpr char kUnpackConf[] = "Json__UnpackConf";
constexpr char kUnpackContrast[] = "_T_unpack_contrast";

// The member `key` of kind `type`, or null after the "is absent" / "has
// invalid type" line under `function`.
const jnode* _T_member(const char* function, const jnode_map& object, const char* key, jnode_type type)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s is absent", key);
        return nullptr;
    }
    if (it->second.get_type() != type) {
        TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", key);
        return nullptr;
    }
    return &it->second;
}

bool _T_invalid_type(const char* function, const char* key)
{
    TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", key);
    return false;
}

// "grid-size": exactly two integers 0-255, across then down.
bool _T_unpack_grid(const jnode& grid, clahe_conf& out)
{
    if (grid.get_type() != kJ_VECTOR || grid.asVectorRef().size() != 2)
        return false;
    unsigned char across = 0;
    unsigned char down = 0;
    if (!Jnode__GetUint8(grid.asVectorRef(), 0, across) || !Jnode__GetUint8(grid.asVectorRef(), 1, down))
        return false;
    out.grid_w = across;
    out.grid_h = down;
    return true;
}

} // namespace

bool _T_unpack_contrast(const jnode_map& contrast, clahe_conf& out)
{
    const jnode* clahe = _T_member(kUnpackContrast, contrast, "clahe", kJ_MAP);
    if (clahe == nullptr)
        return false;
    const jnode_map& members = clahe->asMapRef();

    if (!Jnode__GetDouble(members, "clip-limit", out.clip_limit, 10.0))
        return _T_invalid_type(kUnpackContrast, "clip-limit");

    out.grid_w = 8;
    out.grid_h = 8;
    if (const auto grid = members.find("grid-size"); grid != members.end() && !_T_unpack_grid(grid->second, out))
        return _T_invalid_type(kUnpackContrast, "grid-size");

    out.enabled = true;
    return true;
}

bool Json__UnpackConf(detector_conf* conf, const char* text)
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

    conf->clahe = clahe_conf{};
    if (const auto contrast = members.find("contrast"); contrast != members.end()) {
        if (contrast->second.get_type() != kJ_MAP || !_T_unpack_contrast(contrast->second.asMapRef(), conf->clahe))
            return _T_invalid_type(kUnpackConf, "contrast");
    }

    const jnode* engines = _T_member(kUnpackConf, members, "engines", kJ_VECTOR);
    if (engines == nullptr)
        return false;
    for (const jnode& engine : engines->asVectorRef()) {
        if (engine.get_type() != kJ_MAP || !_T_unpack_engine(engine.asMapRef(), conf->engines))
            return _T_invalid_type(kUnpackConf, "engines");
    }

    const jnode* limits = _T_member(kUnpackConf, members, "limits", kJ_MAP);
    if (limits == nullptr)
        return false;
    const jnode* minConf = _T_member(kUnpackConf, limits->asMapRef(), "min-conf", kJ_INT);
    if (minConf == nullptr)
        return false;
    const std::int64_t percent = minConf->asIntRef();
    if (percent < 0 || percent > 100) {
        TARVO_LOG(kLOG_ERROR, "fail: param #/%s has invalid value", "min-conf");
        return false;
    }
    conf->min_conf = static_cast<double>(percent) / 100;

    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

} // namespace Tarvo::Support::SbrBundle
