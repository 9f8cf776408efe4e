// Table-driven checks of Json__upackAnprConf: each case is the small valid
// document kBaseDocument with a few edits, and says whether the document is
// accepted, how the record differs from the base record, and which lines the
// reader logs.
#pragma once

#include "tarvo/support/anpr_unit/anpr_json.h"
#include "tarvo/support/jnode_io.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace anpr_json_cases {

using Tarvo::Support::jnode;
using Tarvo::Support::AnprUnit::unit_conf;

// Function names under which the reader logs.
inline const char* const kTop = "Json__upackAnprConf";
// Each constant is the function name exactly as a log line carries it, and runCase compares the
// expected lines against these names.
inline const char* const kStream = "_T_unpack_unit_stream";
inline const char* const kActivation = "_T_unpack_unit_activation";
inline const char* const kEngine = "_T_unpack_unit_engine";
inline const char* const kEvents = "_T_unpack_unit_engine_events";
inline const char* const kInclude = "_T_unpack_unit_engine_plate_recognizer_include_mask";
inline const char* const kExclude = "_T_unpack_unit_engine_plate_recognizer_exclude_mask";
inline const char* const kResolution = "_T_unpack_unit_engine_plate_recognizer_mask_resolution";
inline const char* const kTemplates = "_T_unpack_unit_engine_plate_recognizer_templates";
// The lookup helpers log under their own names. So a fault in a nested key shows up first under
// one of these, then under the section's function, and last under kTop.
inline const char* const kLookup = "_T_unpack_jnode_map_jnode";
inline const char* const kLookupRequired = "_T_unpack_jnode_map_jnode2";
inline const char* const kLookupInt = "_T_unpack_jnode_map_int64";
inline const char* const kLookupBool = "_T_unpack_jnode_map_bool";

// Every object, array and required key, and nothing else: all numbers and
// flags take their defaults.
inline const char* const kBaseDocument = R"({
  "stream": {"wh": [1280, 720]},
  "engine": {
    "plate-recognizer": {
      "width": {"resolution": [1280, 720]},
      "image-azone": {"include-mask": [], "exclude-mask": [], "resolution": [1280, 720]},
      "templates": ["a"]
    },
    "plate-detector": {},
    "plate-tracker": {}
  }
})";

// What kBaseDocument reads as.
inline unit_conf baseRecord()
{
    // Every field that describe prints is set here except the two mask polygons. Those are left as
    // constructed, which matches the empty include-mask and exclude-mask arrays in kBaseDocument.
    unit_conf c;
    c.postprocess = 1000000;
    c.stream_width = 1280;
    c.stream_height = 720;
    c.stream_format = "MONO8T";
    c.activation = 0;
    auto& e = c.engine;
    // The record holds the tracker timeout as the document value times 1000: the default 3000 is
    // stored as 3000000, and the lost-tout cases read 100 as 100000.
    e.lost_tout = 3000000;
    e.mask.res_w = 1280;
    e.mask.res_h = 720;
    // The reader joins the template names with single spaces, so the base document's one-name
    // array ["a"] reads as "a".
    e.templates = "a";
    e.width_min = 40;
    e.width_max = 70;
    e.width_res_w = 1280;
    e.width_res_h = 720;
    e.image_scale = 100;
    e.validity_min = 45;
    e.star_max = 1;
    e.log_settings = false;
    e.extra_ranges_analyse = false;
    e.extra_angle_analyse = false;
    e.precise_analyse = false;
    e.image_tout = 250;
    e.size_min = 0;
    // kBaseDocument has no "events" key, and an absent events object leaves both flags on.
    e.scene_event = true;
    e.track_event = true;
    return c;
}

// All fields, one per line, for failure messages.
inline std::string describe(const unit_conf& c)
{
    const auto& e = c.engine;
    // Points are printed back to back with no separator, for example [(0,0)(10,0)], so the output
    // is only for reading a failure message.
    auto polygon = [](const std::vector<Tarvo::point2<short>>& points) {
        std::string out = "[";
        for (const auto& p : points)
            out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return out + "]";
    };
    // Exclude polygons are concatenated, so an empty exclude list prints nothing after "exclude".
    std::string excludes;
    for (const auto& p : e.mask.exclude_mask)
        excludes += polygon(p);
    // Bool fields go through std::to_string as integers and print as 0 or 1.
    return "postprocess " + std::to_string(c.postprocess) + "\nstream " + std::to_string(c.stream_width) + "x" +
           std::to_string(c.stream_height) + " " + c.stream_format + "\nactivation " +
           std::to_string(c.activation) + "\nlost_tout " + std::to_string(e.lost_tout) + "\ninclude " +
           polygon(e.mask.include_mask) + "\nexclude " + excludes + "\nmask res " + std::to_string(e.mask.res_w) +
           "x" + std::to_string(e.mask.res_h) + "\ntemplates <" + e.templates + ">\nwidth " +
           std::to_string(e.width_min) + ".." + std::to_string(e.width_max) + " at " +
           std::to_string(e.width_res_w) + "x" + std::to_string(e.width_res_h) + "\nimage_scale " +
           std::to_string(e.image_scale) + "\nvalidity_min " + std::to_string(e.validity_min) + "\nstar_max " +
           std::to_string(e.star_max) + "\nflags log " + std::to_string(e.log_settings) + " ranges " +
           std::to_string(e.extra_ranges_analyse) + " angle " + std::to_string(e.extra_angle_analyse) +
           " precise " + std::to_string(e.precise_analyse) + "\nimage_tout " + std::to_string(e.image_tout) +
           "\nsize_min " + std::to_string(e.size_min) + "\nevents scene " + std::to_string(e.scene_event) +
           " track " + std::to_string(e.track_event) + "\n";
}

// One change to the base document: `path` is a chain of keys joined by '/';
// `value` is JSON text, or null to remove the key.
struct edit {
    // Every segment before the last names a map that is walked, or created if needed. The last
    // segment is the key that is set or removed.
    const char* path;
    // The value is parsed as JSON, so a string value must carry its own quotes, as in "\"50\"".
    const char* value;
};

// The edits are applied in order to a fresh parse of kBaseDocument, so a later edit sees the
// result of earlier ones. The tree is then written back to text, because the reader takes text.
inline std::string documentText(const std::vector<edit>& edits)
{
    jnode root = Tarvo::Support::from_string(kBaseDocument);
    for (const auto& e : edits) {
        jnode* node = &root;
        std::string path = e.path;
        std::size_t slash;
        while ((slash = path.find('/')) != std::string::npos) {
            // operator[] creates a missing key. A key holding anything but a map is replaced by an
            // empty map, so a path through an array or number overwrites that value.
            jnode& child = node->asMapRef()[path.substr(0, slash)];
            if (child.get_type() != Tarvo::Support::kJ_MAP)
                child = jnode(Tarvo::Support::jnode_map{});
            node = &child;
            path.erase(0, slash + 1);
        }
        // A null value removes the last key; the "absent" cases are built this way.
        if (e.value == nullptr)
            node->asMapRef().erase(path);
        else
            node->asMapRef()[path] = Tarvo::Support::from_string(e.value);
    }
    return Tarvo::Support::to_string(root, false);
}

// One expected log line. In these tests level 1 is a "fail:" line, level 2 a warning with a
// default, and levels 3 and 4 are "done:" notes.
struct line {
    int level;
    const char* function;
    std::string message;
};

// Produces the same one-line-per-entry form as the expected side of a failure message, for example
// "2 _T_unpack_unit_engine: param ...".
inline std::string show(const std::vector<line>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += std::to_string(l.level) + " " + l.function + ": " + l.message + "\n";
    return out;
}

// One table row. `what` labels the trace, `edits` build the document, and `accepted` is the
// expected return value of the reader.
struct doc_case {
    const char* what;
    std::vector<edit> edits;
    bool accepted;
    // Applied to baseRecord() to give the expected record (accepted cases).
    std::function<void(unit_conf&)> change;
    // Every error and warning line (levels 1 and 2), in this order.
    std::vector<line> problems;
    // Further lines that must be among those logged.
    std::vector<line> notes;
};

inline void runCase(const doc_case& c)
{
    SCOPED_TRACE(c.what);
    // The full document text is traced, so a failure shows exactly what the reader was given.
    const std::string text = documentText(c.edits);
    SCOPED_TRACE(text);
    // The capture is created before the reader is called; its lines are inspected only after the
    // call returns.
    plenar_testing::log_capture log;
    unit_conf conf;
    const bool accepted = Tarvo::Support::AnprUnit::Json__upackAnprConf(conf, text.c_str());
    // ASSERT_EQ returns from runCase only. A wrong verdict skips the record and line checks for
    // this case, and runCases still goes on with the next case.
    ASSERT_EQ(accepted, c.accepted) << log.dump();
    // The record is compared only for accepted documents; for a rejected case `change` is ignored.
    if (c.accepted) {
        unit_conf expected = baseRecord();
        if (c.change)
            c.change(expected);
        EXPECT_TRUE(conf == expected) << "read:\n" << describe(conf) << "expected:\n" << describe(expected);
    }
    std::vector<plenar_testing::log_line> problems;
    for (const auto& l : log.lines()) {
        // Only levels 1 and 2 are collected. These must match the expected problems exactly in
        // count and order, while levels 3 and above are checked only through notes.
        if (l.level <= 2)
            problems.push_back(l);
    }
    bool same = problems.size() == c.problems.size();
    for (std::size_t i = 0; same && i < problems.size(); ++i) {
        same = problems[i].level == c.problems[i].level && problems[i].function == c.problems[i].function &&
               problems[i].message == c.problems[i].message;
    }
    EXPECT_TRUE(same) << "expected:\n" << show(c.problems) << "logged:\n" << log.dump();
    // Notes are checked for presence anywhere in the log, not for order or count, so extra
    // note-level lines never fail a case.
    for (const auto& n : c.notes)
        EXPECT_TRUE(log.has(n.level, n.function, n.message)) << n.function << ": " << n.message << "\n" << log.dump();
}

// Each case gets its own document, capture and record, so one case's lines cannot leak into
// another's.
inline void runCases(const std::vector<doc_case>& cases)
{
    for (const auto& c : cases)
        runCase(c);
}

} // namespace anpr_json_cases
