// _T_unpack_root and _T_unpack_percent; see conf_json.h.
#include "tarvo/support/dnn/conf_json.h"

#include "tarvo/support/jnode_io.h"
#include "tarvo/support/jnode_member.h"
#include "tarvo/support/log.h"

#include <cstdint>
#include <new>
#include <stdexcept>

namespace Tarvo::Support {

namespace {

// The name both functions write their own lines under and pass to the member lookup.
constexpr char kUnpackConf[] = "Json__UnpackConf";

} // namespace

const jnode_map* _T_unpack_root(bool conf_given, const char* text, jnode& root)
{
    // conf_given is tested first, so a missing configuration is reported as "(conf)" even when the
    // text is also null.
    if (!conf_given || text == nullptr) {
        TARVO_LOG_AS(kUnpackConf, kLOG_ERROR, "fail: kS_INVALID_PARAMS (%s)", !conf_given ? "conf" : "text");
        return nullptr;
    }
    try {
        // bad_alloc passes on to the caller. Any other parse exception leaves root unassigned and
        // falls through to the type check below.
        root = from_string(text);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Not JSON at all: refused like any other root that is not an object.
    }
    // A parsed array, number or string is refused with the same line as text that did not parse.
    if (root.get_type() != kJ_MAP) {
        TARVO_LOG_AS(kUnpackConf, kLOG_ERROR, "fail: param <#/> has invalid value");
        return nullptr;
    }
    return &root.asMapRef();
}

bool _T_unpack_percent(const jnode_map& limits, const char* key, double& out)
{
    const jnode* value = Jnode__FindMember(limits, key, kJ_INT, jnode_absent::required, kUnpackConf);
    if (value == nullptr)
        return false;
    // The lookup has already required an integer, so this cannot be another type.
    const std::int64_t percent = value->asIntRef();
    if (percent < 0 || percent > 100) {
        TARVO_LOG_AS(kUnpackConf, kLOG_ERROR, "fail: param #/%s has invalid value", key);
        return false;
    }
    // The bounds are inclusive, and the integer is divided by 100: 50 gives 0.5, 0 gives 0.0 and
    // 100 gives 1.0.
    out = static_cast<double>(percent) / 100;
    return true;
}

} // namespace Tarvo::Support
