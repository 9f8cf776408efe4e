// Detection scripts: the JSON Lines format with its three kinds of line,
// the control calls that build a script, refusal of every malformed entry
// with the line and the reason (the old script staying in force), and the
// script file named in RASK_SCRIPT, read when the first recogniser opens.
#include "child_process.h"
#include "tracking_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace {

using namespace tracking_testing;

// RASK_SCRIPT, read at the first open: children of the test
// ScriptFileNamedInTheEnvironment run with this variable set.
constexpr char kChildVariable[] = "RASK_TEST_SCRIPT_CHILD";

// Each test starts with the three modules freshly loaded and an empty script. TearDown fails any
// test that leaves probe data, held frames or kovens objects alive.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forgetting modules first makes every test load the same three from scratch.
        RaskControlForgetModules();
        LoadModules({"kov", "kov-eu", "kov-cis"});
        // A child leaves the script alone: setting it would make the library
        // ignore RASK_SCRIPT.
        if (std::getenv(kChildVariable) == nullptr)
            RaskControlScriptClear();
    }
    void TearDown() override
    {
        RaskControlScriptClear();
        RaskControlForgetModules();
        EXPECT_EQ(probe.liveUdata, 0);
        EXPECT_EQ(probe.framesHeld(), 0);
        EXPECT_EQ(RaskControlLiveObjects("kovens"), 0);
    }

    // Plates the recogniser reads at each of `times` with the script as it is.
    std::vector<std::vector<result_view>> run(std::initializer_list<uint64_t> times)
    {
        // The session ends when run returns, so TearDown's checks on live objects see it closed.
        plate_session session(probe);
        std::vector<std::vector<result_view>> out;
        for (uint64_t ts : times)
            out.push_back(session.process(ts));
        return out;
    }

    tracking_probe probe;
    error_record error;
};

TEST_F(ScriptTest, TextWithEveryKindOfLineIsRead)
{
    // Covers a comment line, an empty line, a CRLF ending, a whitespace-only line and a final line
    // with no newline; none of these may count as an entry.
    const char* text =
        "# plates for the tests\n"
        "\n"
        "{\"kind\":\"clock\",\"clock\":\"absolute\"}\n"
        "{\"kind\":\"plate\",\"ts\":0,\"text\":\"Х 123 АВ\",\"quad\":[610,353,670,353,670,366,610,366],"
        "\"vehicle\":[500,200,800,400],\"confidence\":[0.9,0.9,0.9,0.9,0.9,0.9,0.9,0.9],\"template\":\"ru\"}\r\n"
        "   \t\n"
        "{\"kind\":\"vehicle\",\"from\":40000,\"start\":[100,500],\"end\":[1100,500],\"speed\":500,"
        "\"text\":\"B AB 123\",\"width\":[50,60],\"template\":289406976}\n"
        "{\"kind\":\"plate\",\"ts\":1040000,\"text\":\"P 1\",\"quad\":[100,100,160,100,160,113,100,113]}";
    ASSERT_EQ(RaskControlScriptLoadText(text, &error.record), 0) << error.str();

    std::vector<std::vector<result_view>> frames;
    {
        plate_session session(probe);
        // frames[0] to frames[4] hold the results at 0, 40 ms, 1.04 s, 2.04 s and 2.08 s.
        for (uint64_t ts = 0; ts <= 2080000; ts += kFrameUs) {
            std::vector<result_view> results = session.process(ts);
            if (ts == 0 || ts == 40000 || ts == 1040000 || ts == 2040000 || ts == 2080000)
                frames.push_back(std::move(results));
        }
    }
    ASSERT_EQ(frames[0].size(), 1u);
    const result_view& plate = frames[0][0];
    EXPECT_EQ(plate.text, L"Х 123 АВ");
    EXPECT_EQ(plate.templateCode, RaskControlTemplateCode("ru"));
    EXPECT_FLOAT_EQ(plate.firstCharConfidence, 0.9f);
    EXPECT_EQ(plate.vehicle[0], 500);
    EXPECT_EQ(plate.vehicle[3], 400);
    // quad[4] is the x of the third corner, as given in the plate line.
    EXPECT_EQ(plate.quad[4], 670.0);

    // The parked plate is still open; the vehicle set off at 40 ms.
    ASSERT_EQ(frames[1].size(), 2u);
    EXPECT_EQ(frames[1][1].text, L"B AB 123");
    // The script's numeric template 289406976 equals 276 << 20, so a code passes through
    // unchanged.
    EXPECT_EQ(frames[1][1].templateCode, 276u << 20);
    EXPECT_FLOAT_EQ(frames[1][1].firstCharConfidence, 0.99f); // the default
    // The vehicle's width is [50, 60], so it starts 50 wide.
    EXPECT_EQ(frames[1][1].quad[0], 75.0);                     // centre 100, width 50

    // Halfway (1000 pixels at 500 per second: 2 s), width halfway too.
    const result_view* moving = nullptr;
    for (const result_view& r : frames[2])
        moving = r.text == L"B AB 123" ? &r : moving;
    ASSERT_NE(moving, nullptr);
    // One second into a 2 s way, the centre is at 100 + 500 = 600, and the width is (50 + 60) / 2
    // = 55, giving corners at 600 ± 27.5.
    EXPECT_NEAR(moving->quad[0], 600 - 27.5, 1e-9);
    EXPECT_NEAR(moving->quad[2], 600 + 27.5, 1e-9);
    // One observation per 40 ms from 40 ms through 1.04 s: (1040000 - 40000) / 40000 + 1 = 26.
    EXPECT_EQ(moving->observations.size(), 26u);

    // Arrived at 2.04 s, not seen after.
    bool seenAtArrival = false;
    for (const result_view& r : frames[3])
        seenAtArrival = seenAtArrival || (r.text == L"B AB 123" && r.observations.back().ts == 2040000);
    EXPECT_TRUE(seenAtArrival);
    for (const result_view& r : frames[4])
        EXPECT_NE(r.observations.back().ts, 2080000u) << "nothing was scripted for 2.08 s";
}

TEST_F(ScriptTest, MalformedLinesAreRefusedWithLineAndReason)
{
    struct bad_line {
        std::string text;
        // A prefix is enough for parse errors, whose detail after "(" comes from the JSON parser.
        std::string error; // exact; a prefix when it ends in "("
    };
    const std::string quad = "\"quad\":[610,353,670,353,670,366,610,366]";
    // Both stems are left open, so each case appends its own fields and the closing brace.
    const std::string plate = "{\"kind\":\"plate\",\"ts\":0,\"text\":\"AB 123\"," + quad;
    const std::string vehicle = "{\"kind\":\"vehicle\",\"start\":[100,500],\"end\":[1100,500],\"text\":\"AB\",\"width\":50";
    // A duplicate key is refused as a parse error. "0123456789ABCDEF" has 16 characters. "AB 123"
    // counts as 6 characters, space included. The "from" value is the largest uint64_t, so the way
    // cannot end within range. The explicit length keeps the NUL bytes that a C-string constructor
    // would stop at.
    const bad_line cases[] = {
        {"{\"kind\":\"plate\"", "<text>:1: not a JSON object ("},
        {plate + ",\"ts\":1}", "<text>:1: not a JSON object ("}, // duplicate key
        {"[1,2]", "<text>:1: not a JSON object"},
        {"{\"ts\":0}", "<text>:1: \"kind\" is missing"},
        {"{\"kind\":7}", "<text>:1: \"kind\" must be a text"},
        {"{\"kind\":\"car\"}", "<text>:1: unknown kind \"car\" (plate, vehicle or clock)"},
        {"{\"kind\":\"plate\",\"text\":\"AB\"," + quad + "}", "<text>:1: \"ts\" is missing"},
        {"{\"kind\":\"plate\",\"ts\":-1,\"text\":\"AB\"," + quad + "}",
         "<text>:1: \"ts\" must be a whole number of microseconds, 0 or more"},
        {"{\"kind\":\"plate\",\"ts\":1.5,\"text\":\"AB\"," + quad + "}",
         "<text>:1: \"ts\" must be a whole number of microseconds, 0 or more"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"\"," + quad + "}", "<text>:1: \"text\": text is empty"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"0123456789ABCDEF\"," + quad + "}",
         "<text>:1: \"text\": text is longer than 15 characters"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"A\\u0007B\"," + quad + "}",
         "<text>:1: \"text\": text holds a control character (byte 1)"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"AB\",\"quad\":[1,2,3,4,5,6,7]}",
         "<text>:1: \"quad\" must be a list of 8 numbers"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"AB\",\"quad\":[1,2,3,4,5,6,7,\"8\"]}",
         "<text>:1: \"quad\" must hold numbers"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"AB\",\"quad\":[1,2,3,4,5,6,7,40000]}",
         "<text>:1: corner coordinate 40000 outside -32767..32767"},
        {plate + ",\"vehicle\":[1,2,3,4.5]}", "<text>:1: \"vehicle\" must hold whole numbers within -32767..32767"},
        {plate + ",\"confidence\":1.5}", "<text>:1: \"confidence\": confidence 1.500000 outside 0..1"},
        {plate + ",\"confidence\":[0.9,0.9]}", "<text>:1: \"confidence\": 2 confidences for 6 characters"},
        {plate + ",\"template\":\"xx\"}", "<text>:1: \"template\": unknown plate template <xx>"},
        {plate + ",\"template\":-1}",
         "<text>:1: \"template\" must be a template name or a code (0..4294967295)"},
        {plate + ",\"colour\":\"red\"}", "<text>:1: unknown key \"colour\""},
        {vehicle + "}", "<text>:1: give \"speed\" (pixels per second) or \"duration\" (microseconds)"},
        {vehicle + ",\"speed\":10,\"duration\":5}",
         "<text>:1: give \"speed\" (pixels per second) or \"duration\" (microseconds)"},
        {vehicle + ",\"speed\":0}", "<text>:1: \"speed\" must be above 0"},
        {vehicle + ",\"duration\":0}", "<text>:1: \"duration\" must be above 0"},
        {"{\"kind\":\"vehicle\",\"start\":[100,500],\"end\":[100,500],\"text\":\"AB\",\"width\":50,\"speed\":10}",
         "<text>:1: start and end are the same point: give a duration instead of a speed"},
        {"{\"kind\":\"vehicle\",\"start\":[100,500],\"end\":[1100,500],\"text\":\"AB\",\"width\":0,\"speed\":10}",
         "<text>:1: plate width 0 outside 0..32767 (exclusive of 0)"},
        {vehicle + ",\"speed\":10,\"aspect\":-1}", "<text>:1: \"aspect\" must be above 0"},
        {vehicle + ",\"speed\":10,\"start\":[1]}", "<text>:1: not a JSON object ("},
        {"{\"kind\":\"vehicle\",\"start\":[100],\"end\":[1100,500],\"text\":\"AB\",\"width\":50,\"speed\":10}",
         "<text>:1: \"start\" must be a list of 2 numbers"},
        {"{\"kind\":\"vehicle\",\"from\":18446744073709551615,\"start\":[100,500],\"end\":[1100,500],"
         "\"text\":\"AB\",\"width\":50,\"speed\":10}",
         "<text>:1: the way ends after the largest time-stamp"},
        {"{\"kind\":\"clock\",\"clock\":\"sideways\"}",
         "<text>:1: \"clock\" must be \"absolute\" or \"relative\", not \"sideways\""},
        {"# fine\n\n{\"kind\":\"clock\",\"clock\":\"relative\"}\n{\"kind\":\"clock\"}",
         "<text>:4: \"clock\" is missing"},
        {std::string("{\"kind\":\"clock\",\"clock\":\"absolute\"}\x00", 37), "<text>:1: line holds a NUL byte"},
        {"{\"kind\":\"plate\",\"ts\":0,\"text\":\"A\xff\"," + quad + "}",
         "<text>:1: \"text\": text is not valid UTF-8 (byte 1)"},
    };
    for (const bad_line& c : cases) {
        SCOPED_TRACE(c.text);
        // Through a file, as the NUL case cannot pass as a C string.
        temp_dir dir;
        // The file is created empty first, then overwritten in binary mode so every byte, NUL
        // included, reaches it unchanged.
        dir.write("s.jsonl", "");
        {
            std::FILE* f = std::fopen((dir.path() + "/s.jsonl").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.text.data(), 1, c.text.size(), f);
            std::fclose(f);
        }
        error.reset();
        EXPECT_EQ(RaskControlScriptLoad((dir.path() + "/s.jsonl").c_str(), &error.record), -1);
        std::string expected = c.error;
        // The first 6 characters are "<text>"; a file load names the file's path there instead.
        expected.replace(0, 6, dir.path() + "/s.jsonl");
        if (!expected.empty() && expected.back() == '(')
            EXPECT_EQ(error.str().substr(0, expected.size()), expected) << error.str();
        else
            EXPECT_EQ(error.str(), expected);
    }
    // The same through the text call names the text.
    EXPECT_EQ(RaskControlScriptLoadText("\n{\"kind\":\"car\"}", &error.record), -1);
    EXPECT_EQ(error.str(), "<text>:2: unknown kind \"car\" (plate, vehicle or clock)");
}

TEST_F(ScriptTest, RefusedLoadKeepsTheScriptInForce)
{
    // Puts one plate in force, so the refused loads below have something to disturb.
    Script(0, Plate("AB 123", 640, 360));
    EXPECT_EQ(RaskControlScriptLoadText("{\"kind\":\"plate\"}", &error.record), -1);
    EXPECT_EQ(RaskControlScriptLoad("/nonexistent/plates.jsonl", &error.record), -1);
    EXPECT_EQ(error.str(), "cannot open /nonexistent/plates.jsonl: No such file or directory");
    temp_dir dir;
    EXPECT_EQ(RaskControlScriptLoad(dir.path().c_str(), &error.record), -1);
    EXPECT_EQ(error.str(), dir.path() + " is not a regular file");
    // Three refused loads later, the plate is still read.
    EXPECT_EQ(run({0})[0].size(), 1u);

    // A good load replaces the script whole.
    EXPECT_EQ(RaskControlScriptLoadText("", &error.record), 0);
    EXPECT_TRUE(run({0})[0].empty());
}

TEST_F(ScriptTest, ControlCallsRefuseMalformedEntries)
{
    // The fourth value, 1.5, is the one out of range.
    const float sixConfidences[] = {0.5f, 0.5f, 0.5f, 1.5f, 0.5f, 0.5f};
    struct bad_plate {
        const char* name;
        // A plain function pointer admits only captureless lambdas, which is why the confidences
        // come in as an argument.
        void (*change)(rask_script_plate&, const float*);
        const char* error;
    };
    // "AB\xc3" ends inside a two-byte sequence. "\xc0\xaf" is an overlong encoding. "\xed\xa0\x80"
    // encodes a UTF-16 surrogate, which UTF-8 forbids.
    const bad_plate plates[] = {
        {"null text", [](rask_script_plate& p, const float*) { p.text = nullptr; }, "null text"},
        {"bad UTF-8", [](rask_script_plate& p, const float*) { p.text = "AB\xc3"; },
         "text is not valid UTF-8 (byte 2)"},
        {"overlong UTF-8", [](rask_script_plate& p, const float*) { p.text = "\xc0\xaf"; },
         "text is not valid UTF-8 (byte 0)"},
        {"surrogate", [](rask_script_plate& p, const float*) { p.text = "\xed\xa0\x80"; },
         "text is not valid UTF-8 (byte 0)"},
        {"confidence", [](rask_script_plate& p, const float*) { p.confidence = -0.1f; },
         "confidence -0.100000 outside 0..1"},
        {"one of the confidences", [](rask_script_plate& p, const float* c) { p.confidences = c; },
         "confidence 1.500000 outside 0..1"},
        {"corner", [](rask_script_plate& p, const float*) { p.quad[3] = -40000; },
         "corner coordinate -40000 outside -32767..32767"},
        {"vehicle", [](rask_script_plate& p, const float*) { p.vehicle[2] = 40000; },
         "vehicle coordinate 40000 outside 16 bits"},
    };
    for (const bad_plate& c : plates) {
        SCOPED_TRACE(c.name);
        // Each case starts from a valid plate and breaks one field, so the error can come only
        // from that field.
        rask_script_plate p = Plate("AB 123", 640, 360);
        c.change(p, sixConfidences);
        error.reset();
        EXPECT_EQ(RaskControlScriptAdd(0, &p, &error.record), -1);
        EXPECT_EQ(error.str(), c.error);
    }
    EXPECT_EQ(RaskControlScriptAdd(0, nullptr, &error.record), -1);
    EXPECT_EQ(error.str(), "null plate");

    struct bad_vehicle {
        const char* name;
        void (*change)(rask_script_vehicle&);
        const char* error;
    };
    // At 1e-9 pixels per second, the 1000-pixel way takes 1e12 s. 24ull * 3600 * 1000000 + 1 is
    // 86400000001 us, one microsecond over 24 hours. In "long", the comma sets both fields.
    const bad_vehicle vehicles[] = {
        {"speed and duration", [](rask_script_vehicle& v) { v.duration = 5; }, "give a speed or a duration, not both"},
        {"neither", [](rask_script_vehicle& v) { v.speed = 0; }, "give a speed or a duration"},
        {"negative speed", [](rask_script_vehicle& v) { v.speed = -1; }, "speed -1 is not a positive number"},
        {"slow", [](rask_script_vehicle& v) { v.speed = 1e-9; }, "speed 1e-09 makes the way longer than 24 hours"},
        {"long", [](rask_script_vehicle& v) { v.speed = 0, v.duration = 24ull * 3600 * 1000000 + 1; },
         "duration 86400000001 us is longer than 24 hours"},
        {"width", [](rask_script_vehicle& v) { v.width[1] = -3; }, "plate width -3 outside 0..32767 (exclusive of 0)"},
        {"aspect", [](rask_script_vehicle& v) { v.aspect = 11; }, "aspect 11 outside 0..10 (exclusive of 0)"},
        {"position", [](rask_script_vehicle& v) { v.end[1] = std::numeric_limits<double>::infinity(); },
         "position inf outside -32767..32767"},
        {"text", [](rask_script_vehicle& v) { v.text = ""; }, "text is empty"},
    };
    for (const bad_vehicle& c : vehicles) {
        SCOPED_TRACE(c.name);
        // Zero-initialised, then given a valid speed-only vehicle, so each change below is the
        // only fault.
        rask_script_vehicle v{};
        v.text = "AB 123";
        v.start[0] = 100;
        v.end[0] = 1100;
        v.speed = 500;
        v.width[0] = 50;
        v.confidence = 0.9f;
        c.change(v);
        error.reset();
        EXPECT_EQ(RaskControlScriptAddVehicle(&v, &error.record), -1);
        EXPECT_EQ(error.str(), c.error);
    }
    EXPECT_EQ(RaskControlScriptAddVehicle(nullptr, &error.record), -1);
    // Nothing refused reached the script.
    EXPECT_TRUE(run({0})[0].empty());
}

bool IsChild(const char* which)
{
    // Each child test runs only in the process spawned for its role.
    const char* value = std::getenv(kChildVariable);
    return value != nullptr && std::string(value) == which;
}

TEST_F(ScriptTest, ChildReadsTheScriptFile)
{
    if (!IsChild("good"))
        GTEST_SKIP() << "runs inside ScriptTest.ScriptFileNamedInTheEnvironment";
    // Nothing was set through the control calls in this process.
    const auto frames = run({0, 40000});
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_EQ(frames[0][0].text, L"E 77");
    EXPECT_EQ(frames[1].size(), 1u);
}

TEST_F(ScriptTest, ChildCannotOpenWithABadScriptFile)
{
    if (!IsChild("bad"))
        GTEST_SKIP() << "runs inside ScriptTest.ScriptFileNamedInTheEnvironment";
    const char* path = std::getenv("RASK_SCRIPT");
    ASSERT_NE(path, nullptr);
    // Every open fails while the file cannot be read.
    for (int i = 0; i < 2; ++i) {
        error.reset();
        EXPECT_EQ(Open(ValidOpenParams(), &error.record), nullptr);
        EXPECT_EQ(error.str(), std::string("RASK_SCRIPT: ") + path + ":2: \"ts\" is missing");
    }
    // A script the program sets itself takes over.
    RaskControlScriptClear();
    obel_object_s* handle = Open(ValidOpenParams(), &error.record);
    EXPECT_NE(handle, nullptr) << error.str();
    ObelRls(handle);
}

TEST_F(ScriptTest, ScriptFileNamedInTheEnvironment)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP() << "the parent side";
    temp_dir dir;
    dir.write("good.jsonl", "{\"kind\":\"plate\",\"ts\":0,\"text\":\"E 77\",\"quad\":[610,353,670,353,670,366,610,366]}\n"
                            "{\"kind\":\"plate\",\"ts\":40000,\"text\":\"E 77\",\"quad\":[612,353,672,353,672,366,612,366]}\n");
    dir.write("bad.jsonl", "{\"kind\":\"clock\",\"clock\":\"relative\"}\n{\"kind\":\"plate\",\"text\":\"E\"}\n");
    // Each child gets its role and its file through the environment; the parent only collects
    // their results.
    EXPECT_TRUE(child_testing::RunChildTest("ScriptTest.ChildReadsTheScriptFile",
                                            {std::string(kChildVariable) + "=good",
                                             "RASK_SCRIPT=" + dir.path() + "/good.jsonl"}))
        << "the child's checks failed (its output is above)";
    EXPECT_TRUE(child_testing::RunChildTest("ScriptTest.ChildCannotOpenWithABadScriptFile",
                                            {std::string(kChildVariable) + "=bad",
                                             "RASK_SCRIPT=" + dir.path() + "/bad.jsonl"}))
        << "the child's checks failed (its output is above)";
}

} // namespace
