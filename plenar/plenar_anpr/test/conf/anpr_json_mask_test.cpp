// The recognition area: include polygon, exclude polygons and resolution.
// A bad point never rejects the document; only a missing or non-array value
// does.
#include "anpr_json_cases.h"

namespace {

using namespace anpr_json_cases;
using polygon = std::vector<Tarvo::point2<short>>;

// All three keys sit under image-azone. In kBaseDocument these are empty include and exclude
// arrays and [1280, 720].
const char* const kIncludePath = "engine/plate-recognizer/image-azone/include-mask";
const char* const kExcludePath = "engine/plate-recognizer/image-azone/exclude-mask";
const char* const kResolutionPath = "engine/plate-recognizer/image-azone/resolution";

// Same closing line as in the engine tests, defined again here because each file keeps its helpers
// in an anonymous namespace.
const line kEngineRejected{1, kTop, "fail: param <#/engine> has invalid value"};
// Logged once for each exclude polygon that is dropped, including after a bad point.
const line kTooFewPoints{1, kExclude, "fail: param #/ has invalid value <expected at least 3 points>"};

// Any bad point empties the whole include polygon, yet the document is still accepted and only the
// first bad point is reported. There is no minimum point count, and coordinates must be integers
// from 0 to 32767.
TEST(AnprJsonMask, IncludePolygon)
{
    // Messages carry the literal text "<index>", not the position of the point. Index 0 marks x
    // and index 1 marks y.
    const line badElement{1, kInclude, "fail: param <#/<index>> has invalid value"};
    const line badX{1, kInclude, "fail: param <#/<index>/0> has invalid value"};
    const line badY{1, kInclude, "fail: param <#/<index>/1> has invalid value"};
    // A missing include-mask, or one that is not an array, produces three lines: the include
    // reader, this engine line, and the top-level line.
    const line includeRejected{1, kEngine, "fail: param <#/plate-recognizer/image-azone/include-mask> has invalid value"};
    runCases({
        {"three points in order", {{kIncludePath, "[[0,0],[100,0],[100,50]]"}}, true,
         [](unit_conf& c) { c.engine.mask.include_mask = polygon{{0, 0}, {100, 0}, {100, 50}}; }, {}, {}},
        {"two points are kept (no lower bound)", {{kIncludePath, "[[1,2],[3,4]]"}}, true,
         [](unit_conf& c) { c.engine.mask.include_mask = polygon{{1, 2}, {3, 4}}; }, {}, {}},
        {"coordinates up to 32767", {{kIncludePath, "[[32767,32767],[0,32767],[32767,0]]"}}, true,
         [](unit_conf& c) { c.engine.mask.include_mask = polygon{{32767, 32767}, {0, 32767}, {32767, 0}}; }, {}, {}},
        {"empty array", {{kIncludePath, "[]"}}, true, {}, {}, {}},
        {"negative y empties the polygon", {{kIncludePath, "[[0,0],[100,-1],[5,5]]"}}, true, {}, {badY}, {}},
        {"x past 32767 empties the polygon", {{kIncludePath, "[[0,0],[32768,5],[5,5]]"}}, true, {}, {badX}, {}},
        {"negative x", {{kIncludePath, "[[-1,0],[1,1],[2,2]]"}}, true, {}, {badX}, {}},
        {"real x", {{kIncludePath, "[[0,0],[1.5,1],[2,2]]"}}, true, {}, {badX}, {}},
        {"y past 32767", {{kIncludePath, "[[0,0],[1,32768],[2,2]]"}}, true, {}, {badY}, {}},
        {"point of three values", {{kIncludePath, "[[0,0],[1,2,3],[2,2]]"}}, true, {}, {badElement}, {}},
        {"point of one value", {{kIncludePath, "[[0,0],[1],[2,2]]"}}, true, {}, {badElement}, {}},
        {"point that is not an array", {{kIncludePath, "[[0,0],{\"x\":1,\"y\":2},[2,2]]"}}, true, {},
         {badElement}, {}},
        {"only the first bad point is reported", {{kIncludePath, "[[0,0],[-1,0],[1,-1]]"}}, true, {}, {badX}, {}},
        {"absent rejects", {{kIncludePath, nullptr}}, false, {},
         {{1, kInclude, "fail: param <#/> has invalid value"}, includeRejected, kEngineRejected}, {}},
        {"an object rejects", {{kIncludePath, "{}"}}, false, {},
         {{1, kInclude, "fail: param <#/> has invalid value"}, includeRejected, kEngineRejected}, {}},
    });
}

// Each exclude polygon is judged on its own. A bad point drops only its polygon, logging badPoint
// then kTooFewPoints, even when three good points remain, as in the fourth case.
TEST(AnprJsonMask, ExcludePolygons)
{
    // A non-array element inside the list is skipped with this line. The same text for a non-array
    // exclude-mask itself is followed by the engine and top lines, and the document is rejected.
    const line notAnArray{1, kExclude, "fail: param <#/> has invalid value"};
    const line badPoint{1, kExclude, "fail: param <#/:x> has invalid value"};
    runCases({
        {"polygons keep document order",
         {{kExcludePath, "[[[0,0],[10,0],[10,10]], [[5,5],[6,5],[6,6],[5,6]]]"}}, true,
         [](unit_conf& c) {
             // Polygons and their points keep document order.
             c.engine.mask.exclude_mask = {polygon{{0, 0}, {10, 0}, {10, 10}},
                                           polygon{{5, 5}, {6, 5}, {6, 6}, {5, 6}}};
         },
         {}, {}},
        {"a polygon of two points is dropped", {{kExcludePath, "[[[0,0],[10,0]], [[0,0],[10,0],[10,10]]]"}}, true,
         [](unit_conf& c) { c.engine.mask.exclude_mask = {polygon{{0, 0}, {10, 0}, {10, 10}}}; }, {kTooFewPoints},
         {}},
        {"an empty polygon is dropped", {{kExcludePath, "[[]]"}}, true, {}, {kTooFewPoints}, {}},
        {"an element that is not an array is skipped", {{kExcludePath, "[5, [[0,0],[10,0],[10,10]]]"}}, true,
         [](unit_conf& c) { c.engine.mask.exclude_mask = {polygon{{0, 0}, {10, 0}, {10, 10}}}; }, {notAnArray}, {}},
        {"a bad point drops its polygon only",
         {{kExcludePath, "[[[0,0],[-1,0],[10,10],[5,5]], [[1,1],[2,1],[2,2]]]"}}, true,
         [](unit_conf& c) { c.engine.mask.exclude_mask = {polygon{{1, 1}, {2, 1}, {2, 2}}}; },
         {badPoint, kTooFewPoints}, {}},
        {"a point past 32767", {{kExcludePath, "[[[0,0],[10,0],[10,32768]]]"}}, true, {}, {badPoint, kTooFewPoints},
         {}},
        {"a point of the wrong shape", {{kExcludePath, "[[[0,0],[10,0],[10]]]"}}, true, {},
         {badPoint, kTooFewPoints}, {}},
        {"empty array", {{kExcludePath, "[]"}}, true, {}, {}, {}},
        {"absent rejects", {{kExcludePath, nullptr}}, false, {},
         {notAnArray, {1, kEngine, "fail: unpack the exclude mask"}, kEngineRejected}, {}},
        {"an object rejects", {{kExcludePath, "{}"}}, false, {},
         {notAnArray, {1, kEngine, "fail: unpack the exclude mask"}, kEngineRejected}, {}},
    });
}

// The resolution needs exactly two integers and is stored as signed 16 bits with no range check:
// 40000 − 65536 = −25536, 70000 − 65536 = 4464, and zero is kept. Any other shape rejects.
TEST(AnprJsonMask, Resolution)
{
    // Every rejected resolution case shares this three-line chain.
    const std::vector<line> rejected{{1, kResolution, "fail: param <#/> has invalid value"},
                                     {1, kEngine, "fail: unpack the resolution"},
                                     kEngineRejected};
    runCases({
        {"taken as given", {{kResolutionPath, "[640, 360]"}}, true,
         [](unit_conf& c) {
             c.engine.mask.res_w = 640;
             c.engine.mask.res_h = 360;
         },
         {}, {}},
        {"narrowed to signed 16 bits without a message", {{kResolutionPath, "[40000, 70000]"}}, true,
         [](unit_conf& c) {
             c.engine.mask.res_w = -25536;
             c.engine.mask.res_h = 4464;
         },
         {}, {}},
        {"zero is not refused", {{kResolutionPath, "[0, 0]"}}, true,
         [](unit_conf& c) {
             c.engine.mask.res_w = 0;
             c.engine.mask.res_h = 0;
         },
         {}, {}},
        {"absent rejects", {{kResolutionPath, nullptr}}, false, {}, rejected, {}},
        {"not an array rejects", {{kResolutionPath, "\"640x360\""}}, false, {}, rejected, {}},
        {"one element rejects", {{kResolutionPath, "[640]"}}, false, {}, rejected, {}},
        {"three elements reject", {{kResolutionPath, "[640, 360, 1]"}}, false, {}, rejected, {}},
        {"a real rejects", {{kResolutionPath, "[640, 360.5]"}}, false, {}, rejected, {}},
        {"a string rejects", {{kResolutionPath, "[\"640\", 360]"}}, false, {}, rejected, {}},
    });
}

// The include fault is logged and reading goes on to the exclude mask. The include fault alone
// would not reject; the missing exclude mask does, so both faults appear.
TEST(AnprJsonMask, IncludeFaultDoesNotHideAnExcludeFault)
{
    // The second include point has y = −1, which gives the index-1 line.
    runCase({"bad include point, exclude missing",
             {{kIncludePath, "[[0,0],[1,-1]]"}, {kExcludePath, nullptr}},
             false,
             {},
             {{1, kInclude, "fail: param <#/<index>/1> has invalid value"},
              {1, kExclude, "fail: param <#/> has invalid value"},
              {1, kEngine, "fail: unpack the exclude mask"},
              kEngineRejected},
             {}});
}

} // namespace
