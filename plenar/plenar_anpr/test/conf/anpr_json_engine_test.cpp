// The "engine" section: numbers with their defaults and ranges, flags,
// events, templates, and the chains of lines a structural fault produces.
#include "anpr_json_cases.h"

namespace {

using namespace anpr_json_cases;

// The prefixes end in '/', so at() only has to append a key, or a key with its own sub-path such
// as "width/max".
const char* const kRec = "engine/plate-recognizer/";
const char* const kDet = "engine/plate-detector/";
const char* const kTrk = "engine/plate-tracker/";

// The line that closes every chain inside the engine section.
const line kEngineRejected{1, kTop, "fail: param <#/engine> has invalid value"};

// Expected line for a number of the right kind but out of range. The key is only the last path
// segment ("max" for width/max). The default is in document units, so lost-tout reports 3000 while
// the record holds 3000000.
line warning(const char* key, int def)
{
    return {2, kEngine, std::string("param #/") + key + " has invalid value (using default " + std::to_string(def) + ")"};
}

// A level-1 "fail" line from the integer lookup, yet in every case that uses it the document is
// still accepted and the field keeps its base value.
line intTypeFault(const char* key)
{
    return {1, kLookupInt, std::string("fail: param #/") + key + " has invalid type (using def-value)"};
}

// Same pattern as intTypeFault for flags and event keys read through the bool lookup.
line boolTypeFault(const char* key)
{
    return {1, kLookupBool, std::string("fail: param #/") + key + " has invalid type (using def-value)"};
}

// Returns a std::string by value, while an edit keeps only a const char*. Callers must hold the
// result in a named local that lives as long as the cases.
std::string at(const char* section, const char* key)
{
    return std::string(section) + key;
}

// For each number, both bounds are accepted, one past either bound gives a warning and the
// default, and a value of the wrong kind gives a type fault; every case is still accepted.
TEST(AnprJsonEngine, NumbersKeepTheirRangeOrFallBackToTheDefault)
{
    // Paths must outlive the cases: keep them in storage of their own.
    const std::string scale = at(kDet, "image-scale");
    const std::string validity = at(kRec, "validity-min");
    const std::string star = at(kRec, "star-max");
    const std::string wmax = at(kRec, "width/max");
    const std::string wmin = at(kRec, "width/min");
    const std::string lost = at(kTrk, "lost-tout");
    const std::string size = at(kTrk, "size-min");
    // image-tout sits directly under "engine", not in a sub-object. It is a string literal, so it
    // needs no storage of its own.
    const char* const imageTout = "engine/image-tout";

    // The ranges tested are image-scale 1..100, validity-min 0..255, star-max 0..18, width min and
    // max 40..65535, lost-tout 100..600000, size-min 0..65535 and image-tout 40..1000. For 356,
    // 356 − 256 = 100, so a check made after narrowing to 8 bits would see a valid value; a
    // warning is expected instead. 50.0 reads as 50, while 50.5 is refused as the wrong kind.
    runCases({
        {"image-scale 1", {{scale.c_str(), "1"}}, true, [](unit_conf& c) { c.engine.image_scale = 1; }, {}, {}},
        {"image-scale 100", {{scale.c_str(), "100"}}, true, {}, {}, {}},
        {"image-scale 50", {{scale.c_str(), "50"}}, true, [](unit_conf& c) { c.engine.image_scale = 50; }, {}, {}},
        {"image-scale 0", {{scale.c_str(), "0"}}, true, {}, {warning("image-scale", 100)}, {}},
        {"image-scale 101", {{scale.c_str(), "101"}}, true, {}, {warning("image-scale", 100)}, {}},
        {"image-scale -5", {{scale.c_str(), "-5"}}, true, {}, {warning("image-scale", 100)}, {}},
        {"image-scale 356 would wrap to 100 if narrowed first", {{scale.c_str(), "356"}}, true, {},
         {warning("image-scale", 100)}, {}},
        {"image-scale 50.5 is the wrong kind", {{scale.c_str(), "50.5"}}, true, {}, {intTypeFault("image-scale")}, {}},
        {"image-scale text is the wrong kind", {{scale.c_str(), "\"50\""}}, true, {}, {intTypeFault("image-scale")},
         {}},
        {"image-scale 50.0 reads as the integer 50", {{scale.c_str(), "50.0"}}, true,
         [](unit_conf& c) { c.engine.image_scale = 50; }, {}, {}},

        {"validity-min 0", {{validity.c_str(), "0"}}, true, [](unit_conf& c) { c.engine.validity_min = 0; }, {}, {}},
        {"validity-min 255", {{validity.c_str(), "255"}}, true, [](unit_conf& c) { c.engine.validity_min = 255; }, {},
         {}},
        {"validity-min 256", {{validity.c_str(), "256"}}, true, {}, {warning("validity-min", 45)}, {}},
        {"validity-min -1", {{validity.c_str(), "-1"}}, true, {}, {warning("validity-min", 45)}, {}},

        {"star-max 0", {{star.c_str(), "0"}}, true, [](unit_conf& c) { c.engine.star_max = 0; }, {}, {}},
        {"star-max 18", {{star.c_str(), "18"}}, true, [](unit_conf& c) { c.engine.star_max = 18; }, {}, {}},
        {"star-max 19", {{star.c_str(), "19"}}, true, {}, {warning("star-max", 1)}, {}},

        {"width max 40", {{wmax.c_str(), "40"}}, true, [](unit_conf& c) { c.engine.width_max = 40; }, {}, {}},
        {"width max 65535", {{wmax.c_str(), "65535"}}, true, [](unit_conf& c) { c.engine.width_max = 65535; }, {},
         {}},
        {"width max 39", {{wmax.c_str(), "39"}}, true, {}, {warning("max", 70)}, {}},
        {"width max 65536", {{wmax.c_str(), "65536"}}, true, {}, {warning("max", 70)}, {}},
        {"width min 39", {{wmin.c_str(), "39"}}, true, {}, {warning("min", 40)}, {}},
        {"width min 65535", {{wmin.c_str(), "65535"}}, true, [](unit_conf& c) { c.engine.width_min = 65535; }, {},
         {}},
        {"width min 65536", {{wmin.c_str(), "65536"}}, true, {}, {warning("min", 40)}, {}},
        {"min above max is not refused", {{wmin.c_str(), "100"}, {wmax.c_str(), "50"}}, true,
         [](unit_conf& c) {
             // Each bound is checked on its own, so min 100 with max 50 is stored as given with no
             // line.
             c.engine.width_min = 100;
             c.engine.width_max = 50;
         },
         {}, {}},

        {"lost-tout 100 ms", {{lost.c_str(), "100"}}, true, [](unit_conf& c) { c.engine.lost_tout = 100000; }, {},
         {}},
        {"lost-tout 600000 ms", {{lost.c_str(), "600000"}}, true,
         [](unit_conf& c) { c.engine.lost_tout = 600000000; }, {}, {}},
        {"lost-tout 99 ms", {{lost.c_str(), "99"}}, true, {}, {warning("lost-tout", 3000)}, {}},
        {"lost-tout 600001 ms", {{lost.c_str(), "600001"}}, true, {}, {warning("lost-tout", 3000)}, {}},

        {"size-min 65535", {{size.c_str(), "65535"}}, true, [](unit_conf& c) { c.engine.size_min = 65535; }, {}, {}},
        {"size-min 65536", {{size.c_str(), "65536"}}, true, {}, {warning("size-min", 0)}, {}},
        {"size-min -1", {{size.c_str(), "-1"}}, true, {}, {warning("size-min", 0)}, {}},

        {"image-tout 40 ms", {{imageTout, "40"}}, true, [](unit_conf& c) { c.engine.image_tout = 40; }, {}, {}},
        {"image-tout 1000 ms", {{imageTout, "1000"}}, true, [](unit_conf& c) { c.engine.image_tout = 1000; }, {}, {}},
        {"image-tout 39 ms", {{imageTout, "39"}}, true, {}, {warning("image-tout", 250)}, {}},
        {"image-tout 1001 ms", {{imageTout, "1001"}}, true, {}, {warning("image-tout", 250)}, {}},
        {"image-tout null is the wrong kind", {{imageTout, "null"}}, true, {}, {intTypeFault("image-tout")}, {}},
    });
}

// The expected order is fixed by the reader, not by the edit list. It runs log-settings, then
// detector, then recognizer (validity-min, star-max, width max before min), then tracker, then
// image-tout, which is nearly the reverse of the edits.
TEST(AnprJsonEngine, WarningsFollowTheReadingOrder)
{
    // Every fault here is a warning or a type fault, so the document is accepted and the record
    // equals the base record.
    runCase({"every number out of range",
             {
                 {"engine/image-tout", "1"},
                 {"engine/plate-tracker/size-min", "-1"},
                 {"engine/plate-tracker/lost-tout", "1"},
                 {"engine/plate-recognizer/width/min", "1"},
                 {"engine/plate-recognizer/width/max", "1"},
                 {"engine/plate-recognizer/star-max", "19"},
                 {"engine/plate-recognizer/validity-min", "300"},
                 {"engine/plate-detector/image-scale", "0"},
                 {"engine/log-settings", "0"},
             },
             true,
             {},
             {boolTypeFault("log-settings"), warning("image-scale", 100), warning("validity-min", 45),
              warning("star-max", 1), warning("max", 70), warning("min", 40), warning("lost-tout", 3000),
              warning("size-min", 0), warning("image-tout", 250)},
             {}});
}

// Only JSON true and false set a flag. 1 and "true" log a type fault and leave the flag false.
TEST(AnprJsonEngine, FlagsTakeBoolsOnly)
{
    const std::string ranges = at(kDet, "extra-ranges-analyse");
    const std::string angle = at(kDet, "extra-angle-analyse");
    const std::string precise = at(kDet, "precise-analyse");
    runCases({
        {"log-settings true", {{"engine/log-settings", "true"}}, true,
         [](unit_conf& c) { c.engine.log_settings = true; }, {}, {}},
        {"log-settings 1 is the wrong kind", {{"engine/log-settings", "1"}}, true, {},
         {boolTypeFault("log-settings")}, {}},
        {"extra-ranges-analyse true", {{ranges.c_str(), "true"}}, true,
         [](unit_conf& c) { c.engine.extra_ranges_analyse = true; }, {}, {}},
        {"extra-angle-analyse true", {{angle.c_str(), "true"}}, true,
         [](unit_conf& c) { c.engine.extra_angle_analyse = true; }, {}, {}},
        {"precise-analyse true", {{precise.c_str(), "true"}}, true,
         [](unit_conf& c) { c.engine.precise_analyse = true; }, {}, {}},
        {"precise-analyse \"true\" is the wrong kind", {{precise.c_str(), "\"true\""}}, true, {},
         {boolTypeFault("precise-analyse")}, {}},
    });
}

TEST(AnprJsonEngine, Events)
{
    // A level-3 note logged when the events object is missing or null, and both flags are turned
    // on.
    const line turnedOn{3, kEvents, "done: turn on scene- and track-event"};
    // An empty object falls back per key, which gives level-4 notes. A key of the wrong kind keeps
    // its default of true. Any non-null, non-object value rejects with a three-line chain ending
    // in kEngineRejected.
    runCases({
        {"absent turns both on", {}, true, {}, {}, {{4, kLookup, "done: param #/events is absent"}, turnedOn}},
        {"null turns both on", {{"engine/events", "null"}}, true, {}, {}, {turnedOn}},
        {"empty object: both on by default", {{"engine/events", "{}"}}, true, {}, {},
         {{4, kLookupBool, "done: param #/scene is absent (using def-value)"},
          {4, kLookupBool, "done: param #/track is absent (using def-value)"}}},
        {"scene off", {{"engine/events", R"({"scene": false})"}}, true,
         [](unit_conf& c) { c.engine.scene_event = false; }, {}, {}},
        {"both off", {{"engine/events", R"({"scene": false, "track": false})"}}, true,
         [](unit_conf& c) {
             c.engine.scene_event = false;
             c.engine.track_event = false;
         },
         {}, {}},
        {"track of the wrong kind stays on", {{"engine/events", R"({"track": "off"})"}}, true, {},
         {boolTypeFault("track")}, {}},
        {"true rejects", {{"engine/events", "true"}}, false, {},
         {{1, kEvents, "fail: param <#/events> has invalid value"},
          {1, kEngine, "fail: param <#/> has invalid value"},
          kEngineRejected},
         {}},
        {"an array rejects", {{"engine/events", "[]"}}, false, {},
         {{1, kEvents, "fail: param <#/events> has invalid value"},
          {1, kEngine, "fail: param <#/> has invalid value"},
          kEngineRejected},
         {}},
    });

    // The message belongs to the defaulting of both events only.
    plenar_testing::log_capture log;
    // Notes can only require a line, not forbid one, so the absence of the turn-on note for "{}"
    // is checked outside runCase.
    unit_conf conf;
    const std::string text = documentText({{"engine/events", "{}"}});
    ASSERT_TRUE(Tarvo::Support::AnprUnit::Json__upackAnprConf(conf, text.c_str()));
    // count() matches the message text, so any function logging this exact message would fail the
    // check.
    EXPECT_EQ(log.count("done: turn on scene- and track-event"), 0u) << log.dump();
}

TEST(AnprJsonEngine, Templates)
{
    const std::string templates = at(kRec, "templates");
    const line templatesRejected{1, kTemplates, "fail: param <#/> has invalid value"};
    // Names are joined with one space and not trimmed, so ["rus", "", "ukr"] gives "rus  ukr" with
    // two spaces. An absent array, a string, or a non-string name rejects, and a bad name first
    // logs its index (#/1).
    runCases({
        {"joined with single spaces", {{templates.c_str(), R"(["a", "b", "c"])"}}, true,
         [](unit_conf& c) { c.engine.templates = "a b c"; }, {}, {}},
        {"empty array gives empty text", {{templates.c_str(), "[]"}}, true,
         [](unit_conf& c) { c.engine.templates.clear(); }, {}, {}},
        {"names are taken as written", {{templates.c_str(), R"(["rus", "", "ukr"])"}}, true,
         [](unit_conf& c) { c.engine.templates = "rus  ukr"; }, {}, {}},
        {"absent rejects", {{templates.c_str(), nullptr}}, false, {}, {templatesRejected, kEngineRejected},
         {{4, kLookup, "done: param #/templates is absent"}}},
        {"a string rejects", {{templates.c_str(), "\"a b\""}}, false, {}, {templatesRejected, kEngineRejected}, {}},
        {"a name that is not a string rejects", {{templates.c_str(), R"(["a", 7])"}}, false, {},
         {{1, kTemplates, "fail: param #/1 has invalid type"}, templatesRejected, kEngineRejected}, {}},
    });
}

TEST(AnprJsonEngine, MissingOrMalformedObjectsRejectWithTheirChain)
{
    // Absence of a required object is only a level-4 note from the lookup, so it goes in notes.
    // The failure itself is logged by the section.
    auto absent = [](const char* key) {
        return line{4, kLookupRequired, std::string("done: param #/") + key + " is absent"};
    };
    // A value of the wrong kind is a level-1 line. Unlike absence, it appears among the problems,
    // before the section's line.
    auto wrongKind = [](const char* key) {
        return line{1, kLookupRequired, std::string("fail: param #/") + key + " has invalid type"};
    };
    // The engine-level line naming the sub-object that could not be read.
    auto named = [](const char* key) {
        return line{1, kEngine, std::string("fail: param <#/") + key + "> has invalid value"};
    };
    // When "engine" itself is missing, the engine line names "<#/>". Faults in width/resolution
    // name the full path and log no lookup line of their own. The last case shows the resolution
    // is stored as unsigned 16 bits with no range check.
    runCases({
        {"engine absent", {{"engine", nullptr}}, false, {},
         {{1, kEngine, "fail: param <#/> has invalid value"}, kEngineRejected}, {absent("engine")}},
        {"engine an array", {{"engine", "[]"}}, false, {},
         {wrongKind("engine"), {1, kEngine, "fail: param <#/> has invalid value"}, kEngineRejected}, {}},
        {"plate-recognizer absent", {{"engine/plate-recognizer", nullptr}}, false, {},
         {named("plate-recognizer"), kEngineRejected}, {absent("plate-recognizer")}},
        {"plate-recognizer null", {{"engine/plate-recognizer", "null"}}, false, {},
         {wrongKind("plate-recognizer"), named("plate-recognizer"), kEngineRejected}, {}},
        {"plate-detector absent", {{"engine/plate-detector", nullptr}}, false, {},
         {named("plate-detector"), kEngineRejected}, {absent("plate-detector")}},
        {"plate-detector a number", {{"engine/plate-detector", "1"}}, false, {},
         {wrongKind("plate-detector"), named("plate-detector"), kEngineRejected}, {}},
        {"plate-tracker absent", {{"engine/plate-tracker", nullptr}}, false, {},
         {named("plate-tracker"), kEngineRejected}, {absent("plate-tracker")}},
        {"plate-tracker an array", {{"engine/plate-tracker", "[]"}}, false, {},
         {wrongKind("plate-tracker"), named("plate-tracker"), kEngineRejected}, {}},
        {"width absent", {{"engine/plate-recognizer/width", nullptr}}, false, {}, {named("width"), kEngineRejected},
         {absent("width")}},
        {"width a number", {{"engine/plate-recognizer/width", "60"}}, false, {},
         {wrongKind("width"), named("width"), kEngineRejected}, {}},
        {"image-azone absent", {{"engine/plate-recognizer/image-azone", nullptr}}, false, {},
         {named("image-azone"), kEngineRejected}, {absent("image-azone")}},
        {"image-azone an array", {{"engine/plate-recognizer/image-azone", "[]"}}, false, {},
         {wrongKind("image-azone"), named("image-azone"), kEngineRejected}, {}},
        {"width resolution absent", {{"engine/plate-recognizer/width/resolution", nullptr}}, false, {},
         {named("plate-recognizer/width/resolution"), kEngineRejected}, {}},
        {"width resolution of one element", {{"engine/plate-recognizer/width/resolution", "[1280]"}}, false, {},
         {named("plate-recognizer/width/resolution"), kEngineRejected}, {}},
        {"width resolution of three elements", {{"engine/plate-recognizer/width/resolution", "[1, 2, 3]"}}, false,
         {}, {named("plate-recognizer/width/resolution"), kEngineRejected}, {}},
        {"width resolution of reals", {{"engine/plate-recognizer/width/resolution", "[1280.5, 720]"}}, false, {},
         {named("plate-recognizer/width/resolution"), kEngineRejected}, {}},
        {"width resolution an object", {{"engine/plate-recognizer/width/resolution", "{}"}}, false, {},
         {named("plate-recognizer/width/resolution"), kEngineRejected}, {}},
        {"width resolution is narrowed, not checked",
         {{"engine/plate-recognizer/width/resolution", "[70000, -1]"}}, true,
         [](unit_conf& c) {
             // 70000 − 65536 = 4464, and −1 wraps to 65535.
             c.engine.width_res_w = 4464;
             c.engine.width_res_h = 65535;
         },
         {}, {}},
    });
}

// A warning logged earlier does not stop a later structural fault from rejecting. The warning
// stays in the problem list, ahead of the failure chain.
TEST(AnprJsonEngine, AStructuralFaultAfterAWarningStillRejects)
{
    runCase({"image-scale warning, then templates missing",
             {{"engine/plate-detector/image-scale", "0"}, {"engine/plate-recognizer/templates", nullptr}},
             false,
             {},
             {warning("image-scale", 100), {1, kTemplates, "fail: param <#/> has invalid value"}, kEngineRejected},
             {}});
}

} // namespace
