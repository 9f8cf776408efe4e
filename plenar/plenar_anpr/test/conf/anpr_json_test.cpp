// Json__upackAnprConf as a whole: defaults, a fully specified document, the
// top-level keys, reading order and what a rejected or unreadable text does.
#include "anpr_json_cases.h"

#include <stdexcept>

namespace {

using namespace anpr_json_cases;
using Tarvo::Support::AnprUnit::Json__upackAnprConf;

// Final level-1 line the top-level reader logs whenever the stream section is refused. Stream
// cases and the fault-order case add it after the stream reader's own failure line.
const line kStreamRejected{1, kTop, "fail: param <#/stream> has invalid value"};

// Optional keys that are missing are filled from defaults without failing. Each scalar key's
// lookup logs a level-4 "absent (using def-value)" line. A missing events object logs that both
// events are turned on.
TEST(AnprJson, EveryAbsentKeyTakesItsDefault)
{
    // Builds the level-4 line an optional lookup logs for a missing key. For example,
    // byDefault(kLookupInt, "max") gives "done: param #/max is absent (using def-value)". The path
    // is relative to the object being read, so nested keys such as the width bounds show only
    // their last name.
    auto byDefault = [](const char* lookup, const char* key) {
        return line{4, lookup, std::string("done: param #/") + key + " is absent (using def-value)"};
    };
    runCase({"base document",
             {},
             true,
             {},
             {},
             {byDefault(kLookupBool, "log-settings"), byDefault(kLookupInt, "image-scale"),
              byDefault(kLookupBool, "extra-ranges-analyse"), byDefault(kLookupBool, "extra-angle-analyse"),
              byDefault(kLookupBool, "precise-analyse"), byDefault(kLookupInt, "validity-min"),
              byDefault(kLookupInt, "star-max"), byDefault(kLookupInt, "max"), byDefault(kLookupInt, "min"),
              byDefault(kLookupInt, "lost-tout"), byDefault(kLookupInt, "size-min"),
              byDefault(kLookupInt, "image-tout"), byDefault(kLookupInt, "postprocess"),
              {4, kLookup, "done: param #/events is absent"},
              {3, kEvents, "done: turn on scene- and track-event"},
              {4, kLookup, "done: param #/activation is absent"}}});

    // The defaults spelled out, not only compared with a helper record.
    unit_conf conf;
    // An empty override list gives the base document, which holds only the required keys.
    const std::string text = documentText({});
    ASSERT_TRUE(Json__upackAnprConf(conf, text.c_str()));
    // The document's millisecond value is stored times 1000, so the default 1000 ms becomes
    // 1000000. lost_tout follows the same rule, while image_tout is kept as written.
    EXPECT_EQ(conf.postprocess, 1000000u);
    // No document here has a key for the format, so it is MONO8T in both the default and the fully
    // specified reading.
    EXPECT_EQ(conf.stream_format, "MONO8T");
    EXPECT_EQ(conf.activation, 0);
    EXPECT_EQ(conf.engine.lost_tout, 3000000u);
    EXPECT_EQ(conf.engine.width_min, 40);
    EXPECT_EQ(conf.engine.width_max, 70);
    EXPECT_EQ(conf.engine.image_scale, 100);
    EXPECT_EQ(conf.engine.validity_min, 45);
    EXPECT_EQ(conf.engine.star_max, 1);
    EXPECT_EQ(conf.engine.image_tout, 250);
    EXPECT_EQ(conf.engine.size_min, 0);
    EXPECT_FALSE(conf.engine.log_settings);
    EXPECT_FALSE(conf.engine.extra_ranges_analyse);
    EXPECT_FALSE(conf.engine.extra_angle_analyse);
    EXPECT_FALSE(conf.engine.precise_analyse);
    // Both events are on when the events object is missing, matching the level-3 line expected
    // above.
    EXPECT_TRUE(conf.engine.scene_event);
    EXPECT_TRUE(conf.engine.track_event);
}

// Every key is set away from its default, the text contains a comment, and it has an unknown
// top-level key. The reading must still succeed and match the hand-built record.
TEST(AnprJson, FullySpecifiedDocument)
{
    // "not-a-key" must be skipped silently. The comment line must not break parsing.
    const char* const text = R"({
      // comments are allowed
      "stream": {"wh": [1920, 1080], "fps": 25},
      "engine": {
        "events": {"scene": false, "track": true},
        "log-settings": true,
        "image-tout": 500,
        "plate-recognizer": {
          "width": {"min": 60, "max": 200, "resolution": [1920, 1080]},
          "image-azone": {
            "include-mask": [[10, 20], [1900, 20], [1900, 1000], [10, 1000]],
            "exclude-mask": [[[100, 100], [200, 100], [200, 200]],
                             [[300, 300], [400, 300], [400, 400], [300, 400]]],
            "resolution": [1920, 1080]
          },
          "validity-min": 60,
          "star-max": 3,
          "templates": ["rus", "ukr", "blr"]
        },
        "plate-detector": {"image-scale": 50, "extra-ranges-analyse": true, "extra-angle-analyse": true,
                           "precise-analyse": true},
        "plate-tracker": {"lost-tout": 5000, "size-min": 3}
      },
      "postprocess": 2500,
      "activation": "alarm",
      "not-a-key": {"ignored": [1, 2]}
    })";

    unit_conf expected;
    // postprocess of 2500 ms is stored as 2500000.
    expected.postprocess = 2500000;
    expected.stream_width = 1920;
    expected.stream_height = 1080;
    expected.stream_format = "MONO8T";
    // "alarm" is read as 1; "image", or no key, gives 0.
    expected.activation = 1;
    auto& e = expected.engine;
    e.lost_tout = 5000000;
    e.mask.include_mask = {{10, 20}, {1900, 20}, {1900, 1000}, {10, 1000}};
    // The exclude mask is a list of polygons, here one of three points and one of four. Each
    // polygon is kept as its own list.
    e.mask.exclude_mask = {{{100, 100}, {200, 100}, {200, 200}}, {{300, 300}, {400, 300}, {400, 400}, {300, 400}}};
    e.mask.res_w = 1920;
    e.mask.res_h = 1080;
    // The templates array is joined with single spaces, so ["rus", "ukr", "blr"] becomes "rus ukr
    // blr".
    e.templates = "rus ukr blr";
    e.width_min = 60;
    e.width_max = 200;
    // The width resolution is kept apart from the mask resolution, although both are 1920 x 1080
    // here.
    e.width_res_w = 1920;
    e.width_res_h = 1080;
    e.image_scale = 50;
    e.validity_min = 60;
    e.star_max = 3;
    e.log_settings = true;
    e.extra_ranges_analyse = true;
    e.extra_angle_analyse = true;
    e.precise_analyse = true;
    e.image_tout = 500;
    e.size_min = 3;
    e.scene_event = false;
    e.track_event = true;

    // The capture is created before the call so that every line the reader logs is collected.
    plenar_testing::log_capture log;
    unit_conf conf;
    ASSERT_TRUE(Json__upackAnprConf(conf, text)) << log.dump();
    EXPECT_TRUE(conf == expected) << "read:\n" << describe(conf) << "expected:\n" << describe(expected);
    // Level 1 marks failures and level 2 warnings, so a complete, valid document must log neither.
    for (const auto& l : log.lines())
        EXPECT_GT(l.level, 2) << l.function << ": " << l.message;
    // With every optional key present, no lookup should fall back to a default.
    EXPECT_EQ(log.countContaining("is absent"), 0u) << log.dump();
}

TEST(AnprJson, TopValueMustBeAnObject)
{
    // Each text is valid JSON but not an object. Each must give false and exactly one level-1 line
    // at the top.
    for (const char* text : {"[]", "5", "\"stream\"", "null", "true"}) {
        SCOPED_TRACE(text);
        plenar_testing::log_capture log;
        unit_conf conf;
        EXPECT_FALSE(Json__upackAnprConf(conf, text));
        ASSERT_EQ(log.lines().size(), 1u) << log.dump();
        EXPECT_TRUE(log.has(1, kTop, "fail: param <#/> has invalid value")) << log.dump();
    }

    plenar_testing::log_capture log;
    unit_conf conf;
    // An empty object is an object but lacks the required stream section.
    EXPECT_FALSE(Json__upackAnprConf(conf, "{}"));
    // The required lookup logs a missing key at level 4. The failure itself comes from the stream
    // reader and then from the top level.
    EXPECT_TRUE(log.has(4, kLookupRequired, "done: param #/stream is absent")) << log.dump();
    EXPECT_TRUE(log.has(1, kStream, "fail: param <#/> has invalid value")) << log.dump();
    EXPECT_TRUE(log.has(1, kTop, "fail: param <#/stream> has invalid value")) << log.dump();
    // Stream is read first, so no line may mention the engine once the stream is refused.
    EXPECT_EQ(log.countContaining("engine"), 0u) << "reading stops at the first fault\n" << log.dump();
}

TEST(AnprJson, Stream)
{
    const line streamValue{1, kStream, "fail: param <#/> has invalid value"};
    const line whValue{1, kStream, "fail: param <#/wh> has invalid value"};
    // Any integer is accepted for the width and height, but it is cut to 16 bits without a
    // message. wh must be an array of exactly two integers; strings or reals are refused.
    runCases({
        {"narrowed to 16 bits without a message", {{"stream/wh", "[70000, 480]"}}, true,
         [](unit_conf& c) {
             // 70000 - 65536 = 4464.
             c.stream_width = 4464;
             c.stream_height = 480;
         },
         {}, {}},
        {"any integer is taken", {{"stream/wh", "[-1, 0]"}}, true,
         [](unit_conf& c) {
             // -1 narrowed to 16 unsigned bits gives 65535.
             c.stream_width = 65535;
             c.stream_height = 0;
         },
         {}, {}},
        {"stream absent", {{"stream", nullptr}}, false, {}, {streamValue, kStreamRejected},
         {{4, kLookupRequired, "done: param #/stream is absent"}}},
        {"stream an array", {{"stream", "[640, 480]"}}, false, {},
         {{1, kLookupRequired, "fail: param #/stream has invalid type"}, streamValue, kStreamRejected}, {}},
        {"wh absent", {{"stream/wh", nullptr}}, false, {}, {whValue, kStreamRejected},
         {{4, kLookupRequired, "done: param #/wh is absent"}}},
        {"wh an object", {{"stream/wh", R"({"w": 640, "h": 480})"}}, false, {},
         {{1, kLookupRequired, "fail: param #/wh has invalid type"}, whValue, kStreamRejected}, {}},
        {"wh of one element", {{"stream/wh", "[640]"}}, false, {}, {whValue, kStreamRejected}, {}},
        {"wh of three elements", {{"stream/wh", "[640, 480, 3]"}}, false, {}, {whValue, kStreamRejected}, {}},
        // Refused with a message instead of an exception from the value layer.
        {"wh of strings", {{"stream/wh", R"(["640", "480"])"}}, false, {}, {whValue, kStreamRejected}, {}},
        {"wh of reals", {{"stream/wh", "[640.5, 480]"}}, false, {}, {whValue, kStreamRejected}, {}},
    });
}

TEST(AnprJson, PostprocessIsMillisecondsAndItsRangeIsStrict)
{
    const line rejected{1, kTop, "fail: param <#/postprocess> has invalid value"};
    // The range is inclusive at both ends, 1000 to 10000 ms. Values outside it fail the whole
    // reading. A string or a real is a wrong type instead: the lookup logs a level-1 line, keeps
    // the default, and the result stays true.
    runCases({
        {"1000 ms", {{"postprocess", "1000"}}, true, [](unit_conf& c) { c.postprocess = 1000000; }, {}, {}},
        {"10000 ms", {{"postprocess", "10000"}}, true, [](unit_conf& c) { c.postprocess = 10000000; }, {}, {}},
        {"2500 ms", {{"postprocess", "2500"}}, true, [](unit_conf& c) { c.postprocess = 2500000; }, {}, {}},
        {"999 rejects", {{"postprocess", "999"}}, false, {}, {rejected}, {}},
        {"10001 rejects", {{"postprocess", "10001"}}, false, {}, {rejected}, {}},
        {"negative rejects", {{"postprocess", "-2000"}}, false, {}, {rejected}, {}},
        {"a string gives the default", {{"postprocess", "\"5000\""}}, true, {},
         {{1, kLookupInt, "fail: param #/postprocess has invalid type (using def-value)"}}, {}},
        {"a real gives the default", {{"postprocess", "2500.5"}}, true, {},
         {{1, kLookupInt, "fail: param #/postprocess has invalid type (using def-value)"}}, {}},
    });
}

TEST(AnprJson, Activation)
{
    // A refused activation logs two lines: one from the activation reader for its own value, then
    // one from the top naming the key.
    const std::vector<line> rejected{{1, kActivation, "fail: param <#/> has invalid value"},
                                     {1, kTop, "fail: param <#/activation> has invalid value"}};
    // Only the exact lower-case words match, so a capital letter or a trailing blank is refused.
    // Empty text, a number and null are refused too.
    runCases({
        {"image", {{"activation", "\"image\""}}, true, {}, {}, {}},
        {"alarm", {{"activation", "\"alarm\""}}, true, [](unit_conf& c) { c.activation = 1; }, {}, {}},
        {"absent is image", {}, true, {}, {}, {{4, kLookup, "done: param #/activation is absent"}}},
        {"capitalised word rejects", {{"activation", "\"Alarm\""}}, false, {}, rejected, {}},
        {"word with a blank rejects", {{"activation", "\"alarm \""}}, false, {}, rejected, {}},
        {"empty text rejects", {{"activation", "\"\""}}, false, {}, rejected, {}},
        {"a number rejects", {{"activation", "1"}}, false, {}, rejected, {}},
        {"null rejects", {{"activation", "null"}}, false, {}, rejected, {}},
    });
}

TEST(AnprJson, TheFirstFaultInReadingOrderEndsTheReading)
{
    // Each case breaks two keys, and only the one read first may appear in the log. The order is
    // stream, engine, postprocess, activation. Inside the engine it is events, then
    // plate-recognizer, plate-detector, plate-tracker; inside the recognizer, width comes before
    // image-azone. A failing events object makes the engine reader report "#/" rather than a key.
    runCases({
        {"stream before engine", {{"stream", nullptr}, {"engine", nullptr}}, false, {},
         {{1, kStream, "fail: param <#/> has invalid value"}, kStreamRejected}, {}},
        {"engine before postprocess", {{"engine/plate-tracker", nullptr}, {"postprocess", "1"}}, false, {},
         {{1, kEngine, "fail: param <#/plate-tracker> has invalid value"},
          {1, kTop, "fail: param <#/engine> has invalid value"}},
         {}},
        {"postprocess before activation", {{"postprocess", "1"}, {"activation", "\"x\""}}, false, {},
         {{1, kTop, "fail: param <#/postprocess> has invalid value"}}, {}},
        {"events before the engine's objects", {{"engine/events", "1"}, {"engine/plate-recognizer", nullptr}}, false,
         {},
         {{1, kEvents, "fail: param <#/events> has invalid value"},
          {1, kEngine, "fail: param <#/> has invalid value"},
          {1, kTop, "fail: param <#/engine> has invalid value"}},
         {}},
        {"recognizer, detector, tracker in this order",
         {{"engine/plate-detector", nullptr}, {"engine/plate-tracker", nullptr}}, false, {},
         {{1, kEngine, "fail: param <#/plate-detector> has invalid value"},
          {1, kTop, "fail: param <#/engine> has invalid value"}},
         {}},
        {"width before image-azone",
         {{"engine/plate-recognizer/width", nullptr}, {"engine/plate-recognizer/image-azone", nullptr}}, false, {},
         {{1, kEngine, "fail: param <#/width> has invalid value"},
          {1, kTop, "fail: param <#/engine> has invalid value"}},
         {}},
    });
}

TEST(AnprJson, RejectedDocumentLeavesAPartialRecordBehindAFalseResult)
{
    // Everything but the last key is valid: the record is filled almost
    // completely, yet the result is what callers must go by.
    const std::string text = documentText({{"activation", "\"ALARM\""}, {"stream/wh", "[640, 480]"}});
    unit_conf conf;
    // Only "ALARM" is wrong, and it fails the whole reading.
    EXPECT_FALSE(Json__upackAnprConf(conf, text.c_str()));
    // Sections read before the activation key are already stored despite the false result.
    EXPECT_EQ(conf.stream_width, 640);
    EXPECT_EQ(conf.engine.templates, "a");
    // Postprocess is absent from the base document, so its default of 1000 ms is stored.
    EXPECT_EQ(conf.postprocess, 1000000u);

    // A rejection in the middle of the engine section leaves defaults in
    // what was not read yet, which must not pass for a reading either.
    const std::string late = documentText({{"engine/plate-recognizer/templates", "{}"},
                                           {"engine/plate-tracker/lost-tout", "5000"}});
    // The same record is reused, and templates given as an object are refused inside the
    // recognizer.
    EXPECT_FALSE(Json__upackAnprConf(conf, late.c_str()));
    // lost-tout of 5000 ms from this document has reached the record although the reading failed.
    EXPECT_EQ(conf.engine.lost_tout, 5000000u);
    // Postprocess held 1000000 from the previous call but is now 0. The record was reset before
    // this reading, and the reading stopped before postprocess.
    EXPECT_EQ(conf.postprocess, 0u);
}

TEST(AnprJson, AReusedRecordHoldsOnlyTheNewDocument)
{
    // Every field set below, masks and templates included, is away from the base values. Any field
    // the reader failed to reset would show in the comparison.
    unit_conf conf;
    conf.engine.width_min = 99;
    conf.engine.image_scale = 7;
    conf.engine.precise_analyse = true;
    conf.engine.templates = "old";
    conf.engine.mask.include_mask = {{1, 1}, {2, 2}, {3, 3}};
    conf.engine.mask.exclude_mask = {{{1, 1}, {2, 2}, {3, 3}}};
    conf.activation = 1;
    const std::string text = documentText({});
    ASSERT_TRUE(Json__upackAnprConf(conf, text.c_str()));
    // The whole record must equal the base one. Mask lists must be replaced, not appended to.
    EXPECT_TRUE(conf == baseRecord()) << describe(conf);
}

TEST(AnprJson, TextsThatAreNotJsonThrowToTheCaller)
{
    unit_conf conf;
    // A null text escapes as std::logic_error rather than a false result.
    EXPECT_THROW(Json__upackAnprConf(conf, nullptr), std::logic_error);
    // Empty, truncated, or followed by stray characters, the text is not JSON. The parser's
    // std::runtime_error reaches the caller.
    EXPECT_THROW(Json__upackAnprConf(conf, ""), std::runtime_error);
    EXPECT_THROW(Json__upackAnprConf(conf, "{"), std::runtime_error);
    EXPECT_THROW(Json__upackAnprConf(conf, "{\"stream\": {\"wh\": [1, 2]},}x"), std::runtime_error);
    // Past 64 signed bits: the JSON library's own error.
    EXPECT_THROW(Json__upackAnprConf(conf, "{\"postprocess\": 18446744073709551615}"), std::exception);
}

} // namespace
