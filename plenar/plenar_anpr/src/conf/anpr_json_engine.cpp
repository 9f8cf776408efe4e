// The "engine" section of the ANPR configuration: the plate engine's
// settings, read into an engine_conf.
//
// Objects, arrays and required keys are structural: a fault there rejects
// the document. Numbers are not: one outside its range takes its default
// with a level 2 warning, so a typo in a tuning value never stops a unit.
#include "anpr_json_steps.h"

#include "tarvo/support/log.h"

#include <string>
#include <utility>

namespace Tarvo::Support::AnprUnit {

namespace {

// Range warnings from the helper are tagged with this name, so they read as coming from
// _T_unpack_unit_engine.
constexpr const char* kEngineFunction = "_T_unpack_unit_engine";
constexpr std::uint64_t kUsPerMs = 1000;

// One integer key with its default and inclusive range. Ranges are tested on
// the 64-bit value before it is narrowed to its field, so a negative value or
// one past the field's width is out of range, never wrapped.
struct ranged_key {
    // JSON key, looked up in whichever map the caller passes.
    const char* key;
    std::int64_t def;
    std::int64_t min;
    std::int64_t max;
};

// Only the lost-tout and image-tout entries are in milliseconds. The other entries are plain
// counts or sizes.
constexpr ranged_key kImageScale{"image-scale", 100, 1, 100};
constexpr ranged_key kValidityMin{"validity-min", 45, 0, 255};
constexpr ranged_key kStarMax{"star-max", 1, 0, 18};
constexpr ranged_key kWidthMax{"max", 70, 40, 65535};
constexpr ranged_key kWidthMin{"min", 40, 40, 65535};
constexpr ranged_key kLostToutMs{"lost-tout", 3000, 100, 600000};
constexpr ranged_key kSizeMin{"size-min", 0, 0, 65535};
constexpr ranged_key kImageToutMs{"image-tout", 250, 40, 1000};

// The value is read with spec.def as the fallback and then range-tested. Outside [min, max] it is
// replaced by the default with a warning; e.g. image-scale 150 or 0 both give 100. The default is
// printed through an int cast, and every default here fits in an int.
std::int64_t _T_unpack_ranged(const jnode_map& map, const ranged_key& spec)
{
    const std::int64_t value = _T_unpack_jnode_map_int64(map, spec.key, spec.def);
    if (value < spec.min || value > spec.max) {
        TARVO_LOG_AS(kEngineFunction, kLOG_WARNING, "param #/%s has invalid value (using default %d)", spec.key,
                     static_cast<int>(spec.def));
        return spec.def;
    }
    return value;
}

} // namespace

bool _T_unpack_unit_engine_events(const jnode* events, engine_conf& conf)
{
    // A missing or null "events" turns both events on and logs that. A value that is present but
    // is not an object rejects the document.
    if (events == nullptr || events->get_type() == kJ_NULL) {
        conf.scene_event = true;
        conf.track_event = true;
        TARVO_LOG(kLOG_INFO, "done: turn on scene- and track-event");
        return true;
    }
    if (events->get_type() != kJ_MAP) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/events> has invalid value");
        return false;
    }
    // Inside the object, each of "scene" and "track" defaults to true.
    conf.scene_event = _T_unpack_jnode_map_bool(events->asMapRef(), "scene", true);
    conf.track_event = _T_unpack_jnode_map_bool(events->asMapRef(), "track", true);
    return true;
}

bool _T_unpack_unit_engine_plate_recognizer_templates(const jnode* names, std::string& out)
{
    // The array is required. Its strings are joined with single spaces, so ["a","b"] gives "a b"
    // and an empty array gives an empty string.
    if (names == nullptr || names->get_type() != kJ_VECTOR) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    std::string joined;
    const jnode_vector& items = names->asVectorRef();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Refused here rather than left to throw out of the reader.
        if (items[i].get_type() != kJ_STRING) {
            TARVO_LOG(kLOG_ERROR, "fail: param #/%zu has invalid type", i);
            TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
            return false;
        }
        if (i != 0)
            joined += ' ';
        joined += items[i].asStringRef();
    }
    // out is written only on success, so on any failure it keeps its previous contents.
    out = std::move(joined);
    return true;
}

bool _T_unpack_unit_engine(const jnode* engine, engine_conf& conf)
{
    if (engine == nullptr || engine->get_type() != kJ_MAP) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }
    const jnode_map& section = engine->asMapRef();

    // Events are written into conf before any later check can fail, so a rejected section can
    // leave conf partly filled.
    if (!_T_unpack_unit_engine_events(_T_unpack_jnode_map_jnode(section, "events"), conf)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/> has invalid value");
        return false;
    }

    // All three sub-objects are required objects and are checked before any of their keys are
    // read.
    const jnode* recognizer = _T_unpack_jnode_map_jnode2(section, "plate-recognizer", kJ_MAP);
    if (recognizer == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/plate-recognizer> has invalid value");
        return false;
    }
    const jnode* detector = _T_unpack_jnode_map_jnode2(section, "plate-detector", kJ_MAP);
    if (detector == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/plate-detector> has invalid value");
        return false;
    }
    const jnode* tracker = _T_unpack_jnode_map_jnode2(section, "plate-tracker", kJ_MAP);
    if (tracker == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/plate-tracker> has invalid value");
        return false;
    }
    const jnode_map& recognizerMap = recognizer->asMapRef();
    const jnode_map& detectorMap = detector->asMapRef();
    const jnode_map& trackerMap = tracker->asMapRef();

    // "width" and "image-azone" are required objects inside "plate-recognizer".
    const jnode* width = _T_unpack_jnode_map_jnode2(recognizerMap, "width", kJ_MAP);
    if (width == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/width> has invalid value");
        return false;
    }
    const jnode_map& widthMap = width->asMapRef();

    const jnode* azone = _T_unpack_jnode_map_jnode2(recognizerMap, "image-azone", kJ_MAP);
    if (azone == nullptr) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/image-azone> has invalid value");
        return false;
    }
    const jnode_map& azoneMap = azone->asMapRef();
    // Each mask helper receives the possibly null node for its key, and any failure rejects the
    // whole section.
    if (!_T_unpack_unit_engine_plate_recognizer_include_mask(_T_unpack_jnode_map_jnode(azoneMap, "include-mask"),
                                                             conf.mask.include_mask)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/plate-recognizer/image-azone/include-mask> has invalid value");
        return false;
    }
    if (!_T_unpack_unit_engine_plate_recognizer_exclude_mask(_T_unpack_jnode_map_jnode(azoneMap, "exclude-mask"),
                                                             conf.mask.exclude_mask)) {
        TARVO_LOG(kLOG_ERROR, "fail: unpack the exclude mask");
        return false;
    }
    if (!_T_unpack_unit_engine_plate_recognizer_mask_resolution(_T_unpack_jnode_map_jnode(azoneMap, "resolution"),
                                                                conf.mask)) {
        TARVO_LOG(kLOG_ERROR, "fail: unpack the resolution");
        return false;
    }

    // "log-settings" is read from the engine section itself, not from a sub-object.
    conf.log_settings = _T_unpack_jnode_map_bool(section, "log-settings", false);

    // Each ranged value is narrowed only after its range test, and every range fits its field;
    // image-scale 1..100, for example, fits in 8 bits.
    conf.image_scale = static_cast<std::uint8_t>(_T_unpack_ranged(detectorMap, kImageScale));
    conf.extra_ranges_analyse = _T_unpack_jnode_map_bool(detectorMap, "extra-ranges-analyse", false);
    conf.extra_angle_analyse = _T_unpack_jnode_map_bool(detectorMap, "extra-angle-analyse", false);
    conf.precise_analyse = _T_unpack_jnode_map_bool(detectorMap, "precise-analyse", false);

    conf.validity_min = static_cast<std::uint8_t>(_T_unpack_ranged(recognizerMap, kValidityMin));
    conf.star_max = static_cast<std::uint8_t>(_T_unpack_ranged(recognizerMap, kStarMax));

    // "min" and "max" have a range each and no relation to one another.
    conf.width_max = static_cast<std::uint16_t>(_T_unpack_ranged(widthMap, kWidthMax));
    // "min" and "max" are each checked only against their own range, so min 50 with max 45 is
    // accepted.
    conf.width_min = static_cast<std::uint16_t>(_T_unpack_ranged(widthMap, kWidthMin));
    std::int64_t resW = 0;
    std::int64_t resH = 0;
    // The resolution pair is required. It has no range test and each value is narrowed straight to
    // 16 bits.
    if (!_T_unpack_int_pair(_T_unpack_jnode_map_jnode(widthMap, "resolution"), resW, resH)) {
        TARVO_LOG(kLOG_ERROR, "fail: param <#/plate-recognizer/width/resolution> has invalid value");
        return false;
    }
    conf.width_res_w = static_cast<std::uint16_t>(resW);
    conf.width_res_h = static_cast<std::uint16_t>(resH);

    // lost-tout is converted from ms to µs: 3000 gives 3,000,000.
    conf.lost_tout = static_cast<std::uint64_t>(_T_unpack_ranged(trackerMap, kLostToutMs)) * kUsPerMs;
    conf.size_min = static_cast<std::uint16_t>(_T_unpack_ranged(trackerMap, kSizeMin));

    // image-tout is read from the engine section and stays in milliseconds. Its range of 40..1000
    // fits in 16 bits.
    conf.image_tout = static_cast<std::uint16_t>(_T_unpack_ranged(section, kImageToutMs));

    // The templates are read last. If they fail, false is returned after every numeric field has
    // already been written.
    return _T_unpack_unit_engine_plate_recognizer_templates(_T_unpack_jnode_map_jnode(recognizerMap, "templates"),
                                                           conf.templates);
}

} // namespace Tarvo::Support::AnprUnit
