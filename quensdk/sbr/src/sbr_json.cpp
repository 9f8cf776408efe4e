// Json__UnpackConf and _T_unpack_contrast; see sbr_json.h.
#include "tarvo/support/sbr/sbr_json.h"

#include "tarvo/support/dnn/conf_json.h"
#include "tarvo/support/dnn/dnn_json.h"
#include "tarvo/support/jnode_member.h"
#include "tarvo/support/jnode_params.h"
#include "tarvo/support/log.h"

namespace Tarvo::Support::SbrBundle {

namespace {

// Used as the function name on logged lines, so each failure line is tagged with the function that
// found it. The tests match these exact texts.
constexpr char kUnpackConf[] = "Json__UnpackConf";
constexpr char kUnpackContrast[] = "_T_unpack_contrast";

// Always answers false, so a caller can log and fail in one return statement. It prints the key
// after "#/", as in "fail: param #/grid-size has invalid type".
bool _T_invalid_type(const char* function, const char* key)
{
    TARVO_LOG_AS(function, kLOG_ERROR, "fail: param #/%s has invalid type", key);
    return false;
}

// "grid-size": exactly two integers 1-255, across then down. A grid of no
// tiles cannot be equalised (the library refuses it), so a text asking for
// one is refused here like any other count out of range, rather than making
// a unit whose every track fails.
bool _T_unpack_grid(const jnode& grid, clahe_conf& out)
{
    // Anything but a two-element array is refused, so [4] and [4, 4, 4] fail the same way as a
    // plain number.
    if (grid.get_type() != kJ_VECTOR || grid.asVectorRef().size() != 2)
        return false;
    unsigned char across = 0;
    unsigned char down = 0;
    if (!Jnode__GetUint8(grid.asVectorRef(), 0, across) || !Jnode__GetUint8(grid.asVectorRef(), 1, down))
        return false;
    if (across == 0 || down == 0)
        return false;
    // out is written only once both counts pass, so a refused grid never leaves half a grid
    // behind.
    out.grid_w = across;
    out.grid_h = down;
    return true;
}

} // namespace

bool _T_unpack_contrast(const jnode_map& contrast, clahe_conf& out)
{
    // Jnode__FindMember logs "is absent" or "has invalid type" itself and answers null.
    const jnode* clahe = Jnode__FindMember(contrast, "clahe", kJ_MAP, jnode_absent::required, kUnpackContrast);
    if (clahe == nullptr)
        return false;
    const jnode_map& members = clahe->asMapRef();

    // An absent clip-limit takes 10.0. An integer such as 2 reads as 2.0, and a text is refused.
    if (!Jnode__GetDouble(members, "clip-limit", out.clip_limit, 10.0))
        return _T_invalid_type(kUnpackContrast, "clip-limit");

    // These defaults are set before the optional grid-size is looked up, so a clahe object without
    // it keeps 8 by 8.
    out.grid_w = 8;
    out.grid_h = 8;
    if (const auto grid = members.find("grid-size"); grid != members.end() && !_T_unpack_grid(grid->second, out))
        return _T_invalid_type(kUnpackContrast, "grid-size");

    // Set only after every member passed. Any earlier failure leaves the cleared conf with
    // equalisation off.
    out.enabled = true;
    return true;
}

bool Json__UnpackConf(detector_conf* conf, const char* text)
{
    jnode root;
    // conf is dereferenced only after a top-level object comes back. A null text or a root that is
    // not an object also gives null here.
    const jnode_map* top = _T_unpack_root(conf != nullptr, text, root);
    if (top == nullptr)
        return false;
    const jnode_map& members = *top;

    // Cleared before reading, so a text without "contrast" leaves equalisation disabled. Contrast
    // is optional, unlike engines and limits.
    conf->clahe = clahe_conf{};
    if (const auto contrast = members.find("contrast"); contrast != members.end()) {
        if (contrast->second.get_type() != kJ_MAP || !_T_unpack_contrast(contrast->second.asMapRef(), conf->clahe))
            return _T_invalid_type(kUnpackConf, "contrast");
    }

    // Members are read in the order contrast, engines, limits. The first failure ends the read,
    // and later members are never examined.
    const jnode* engines = Jnode__FindMember(members, "engines", kJ_VECTOR, jnode_absent::required, kUnpackConf);
    if (engines == nullptr)
        return false;
    for (const jnode& engine : engines->asVectorRef()) {
        if (engine.get_type() != kJ_MAP || !_T_unpack_engine(engine.asMapRef(), conf->engines))
            return _T_invalid_type(kUnpackConf, "engines");
    }

    const jnode* limits = Jnode__FindMember(members, "limits", kJ_MAP, jnode_absent::required, kUnpackConf);
    if (limits == nullptr)
        return false;
    // min-conf is a whole percent from 0 to 100 scaled to a fraction, so 50 gives 0.5.
    // _T_unpack_percent logs its own failure line.
    if (!_T_unpack_percent(limits->asMapRef(), "min-conf", conf->min_conf))
        return false;

    TARVO_LOG(kLOG_DEBUG, "done");
    return true;
}

} // namespace Tarvo::Support::SbrBundle
