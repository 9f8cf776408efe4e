// Json__upackAnprConf and the steps for the top level of the document:
// "stream", "postprocess" and "activation" ("engine" is anpr_json_engine.cpp).
//
// Keys are read in a fixed order ("stream", "engine", "postprocess",
// "activation") and the first structural fault ends the reading, so the log
// shows exactly one chain of lines for a rejected document.
#include "tarvo/support/anpr_unit/anpr_json.h"

#include "anpr_json_steps.h"

#include "tarvo/support/jnode_io.h"
#include "tarvo/support/log.h"

#include <string>

namespace Tarvo::Support::AnprUnit {

namespace {

constexpr std::int64_t kPostprocessDefaultMs = 1000;
constexpr std::int64_t kPostprocessMinMs = 1000;
constexpr std::int64_t kPostprocessMaxMs = 10000;
constexpr std::uint64_t kUsPerMs = 1000;

constexpr const char* kStreamFormat = "MONO8T";

struct activation_name {
    const char* name;
    std::uint8_t value;
};

// Exact, case-sensitive words.
constexpr activation_name kActivations[] = {
    {"image", kActivationImage},
    {"alarm", kActivationAlarm},
};

} // namespace

bool _T_unpack_unit_stream(const jnode* stream, unit_conf& conf)
{
    if (stream == nullptr || stream->get_type() != kJ_MAP) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    // An element that is not an integer is refused like a pair of the wrong
    // size rather than left to throw out of the reader.
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!_T_unpack_int_pair(_T_unpack_jnode_map_jnode2(stream->asMapRef(), "wh", kJ_VECTOR), width, height)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/wh> has invalid value");
        return false;
    }
    // Any integer is taken; the stream size is narrowed without a check.
    conf.stream_width = static_cast<std::uint16_t>(width);
    conf.stream_height = static_cast<std::uint16_t>(height);
    conf.stream_format = kStreamFormat;
    return true;
}

bool _T_unpack_unit_activation(const jnode* activation, unit_conf& conf)
{
    if (activation == nullptr) {
        conf.activation = kActivationImage;
        return true;
    }
    if (activation->get_type() == kJ_STRING) {
        for (const auto& known : kActivations) {
            if (activation->asStringRef() == known.name) {
                conf.activation = known.value;
                return true;
            }
        }
    }
    TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
    return false;
}

bool Json__upackAnprConf(unit_conf& conf, const char* json)
{
    conf = unit_conf{};
    // A null text or a text that does not parse throws from here; see the
    // header for who catches it.
    const jnode root = from_string(json);
    if (root.get_type() != kJ_MAP) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    const jnode_map& top = root.asMapRef();

    if (!_T_unpack_unit_stream(_T_unpack_jnode_map_jnode2(top, "stream", kJ_MAP), conf)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/stream> has invalid value");
        return false;
    }
    if (!_T_unpack_unit_engine(_T_unpack_jnode_map_jnode2(top, "engine", kJ_MAP), conf.engine)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/engine> has invalid value");
        return false;
    }
    // Unlike the engine's numbers, a window out of range rejects the document.
    const std::int64_t postprocess = _T_unpack_jnode_map_int64(top, "postprocess", kPostprocessDefaultMs);
    if (postprocess < kPostprocessMinMs || postprocess > kPostprocessMaxMs) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/postprocess> has invalid value");
        return false;
    }
    conf.postprocess = static_cast<std::uint64_t>(postprocess) * kUsPerMs;
    if (!_T_unpack_unit_activation(_T_unpack_jnode_map_jnode(top, "activation"), conf)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/activation> has invalid value");
        return false;
    }
    return true;
}

} // namespace Tarvo::Support::AnprUnit
