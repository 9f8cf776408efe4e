// The staged plenar-host as a user runs it: the command line, the exit
// codes, errors naming the file and line, and the default pipeline's output.
#include "program_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>
#include <map>
#include <set>
#include <thread>

namespace plenar_host_program_testing {
namespace {

::testing::AssertionResult AllLinesAreJson(const std::string& out)
{
    std::vector<std::string> bad;
    // ParseJsonLines puts each line that is not a JSON object into `bad`; only the count and the
    // first such line are reported, to keep failure messages short.
    ParseJsonLines(out, &bad);
    if (bad.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad.size() << " lines are not JSON objects, first: " << bad.front();
}

std::vector<Json::Value> OfType(const std::vector<Json::Value>& lines, const std::string& type)
{
    std::vector<Json::Value> found;
    for (const Json::Value& v : lines) {
        // Lines are matched on their "type" text; a line without one reads as an empty text and
        // never matches a non-empty type.
        if (v["type"].asString() == type)
            found.push_back(v);
    }
    return found;
}

// The default pipeline with `edit` applied, written to `dir`; its detection
// script is the staged one, named by absolute path.
std::string EditedDefault(const temp_dir& dir, void (*edit)(Json::Value&))
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream text(ReadFile(SharedFile("default-pipeline.json")));
    if (!Json::parseFromStream(builder, text, &root, &errors))
        throw std::runtime_error("default pipeline: " + errors);
    // The written file lives in a temporary directory, and a relative script path would resolve
    // against that directory, so the staged script is named by its absolute path. `edit` runs
    // afterwards and may still change it.
    root["detections"] = SharedFile("default-detections.jsonl");
    edit(root);
    return dir.write("pipeline.json", Json::writeString(Json::StreamWriterBuilder(), root));
}

TEST(PlenarHostCommandLine, HelpExitsZeroAndDocumentsTheExitCodes)
{
    const process_result r = RunHost({"--help"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("usage: plenar-host [options] <pipeline.json>"), std::string::npos) << r.out;
    // The two-space-indented digits check that the codes 0, 1 and 2 appear as entries in the
    // exit-status list.
    for (const char* piece : {"--output", "--detections", "--duration", "--log-level", "--log-file", "Exit status",
                              "  0 ", "  1 ", "  2 "})
        EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
    // Help goes to standard output only.
    EXPECT_EQ(r.err, "");
}

TEST(PlenarHostCommandLine, UsageErrorsExitTwoWithTheReasonAndTheUsageLine)
{
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "no pipeline description given"},
        {{"--bogus", "p.json"}, "unknown option \"--bogus\""},
        {{"-x", "p.json"}, "unknown option \"-x\""},
        {{"--log-level", "9", "p.json"}, "--log-level must be a whole number from 0 to 5"},
        {{"--log-level=two", "p.json"}, "--log-level must be a whole number from 0 to 5"},
        {{"--duration", "0", "p.json"}, "--duration must be a number of seconds above 0"},
        {{"p.json", "--output"}, "--output needs a value (FILE)"},
        {{"--help=yes"}, "--help takes no value"},
        {{"a.json", "b.json"}, "one pipeline description only"},
    };
    // Each case covers one rule: no description, unknown long and short options, a log level
    // outside 0 to 5 in either spelling, a non-positive duration, an option with no value at the
    // end, a value on a flag, and two descriptions. Each one must print its reason after
    // "plenar-host: " on standard error, followed by the usage line, leave standard output empty
    // and exit 2.
    for (const auto& c : cases) {
        const process_result r = RunHost(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.reason;
        EXPECT_NE(r.err.find(std::string("plenar-host: ") + c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: plenar-host"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.reason;
    }
}

TEST(PlenarHostDescriptions, BadDescriptionsExitTwoNamingFileLineAndReason)
{
    temp_dir dir;
    const struct {
        const char* name;
        std::string text;
        const char* where; // ":<line>: <reason>" after the path
    } cases[] = {
        {"syntax.json", "{\n  \"units\": [\n    {\"name\": }\n  ]\n}\n", ":3: not valid JSON"},
        {"unknown-key.json",
         "{\n  \"units\": [\n    {\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\",\n"
         "     \"colour\": \"red\"}\n  ]\n}\n",
         ":4: unknown key \"colour\" in a unit"},
        {"no-units.json", "{\n  \"links\": []\n}\n", ":1: the description needs \"units\""},
        {"detections-number.json", "{\n  \"detections\": 5,\n  \"units\": []\n}\n",
         ":2: \"detections\" must be a non-empty text naming a file"},
        {"detections-twice.json", "{\n  \"detections\": \"a.jsonl\",\n  \"detections\": \"b.jsonl\"\n}\n",
         ":3: \"detections\" is given twice"},
        // The program takes "detections" out; faults after it keep their line.
        {"after-detections.json",
         "{\n  \"detections\": \"plates.jsonl\",\n  \"units\": [\n"
         "    {\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}\n  ],\n  \"outputs\": [\"car\"]\n}\n",
         ":6: \"outputs\" must name described units"},
        // A byte-order mark before the text is no part of it.
        {"byte-order-mark.json",
         "\xEF\xBB\xBF{\n  \"detections\": \"plates.jsonl\",\n  \"units\": [\n"
         "    {\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}\n  ],\n  \"outputs\": [\"car\"]\n}\n",
         ":6: \"outputs\" must name described units"},
        {"deep.json",
         "{\n  \"units\": [\n    {\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\", \"conf\": {\"x\": " +
             std::string(3000, '[') + std::string(3000, ']') + "}}\n  ]\n}\n",
         ":3: nested more than 1000 levels deep"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.text);
        const process_result r = RunHost({path});
        EXPECT_EQ(r.exit_code, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("plenar-host: " + path + c.where), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }

    const process_result missing = RunHost({dir.path() + "/absent.json"});
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.err.find(dir.path() + "/absent.json:0: cannot read"), std::string::npos) << missing.err;
}

TEST(PlenarHostDescriptions, ABadDetectionScriptExitsTwoNamingItsLine)
{
    temp_dir dir;
    dir.write("plates.jsonl", "# one good line, then a bad one\n"
                              "{\"kind\":\"clock\",\"clock\":\"relative\"}\n"
                              "{\"kind\":\"plate\",\"ts\":0,\"text\":\"A1\",\"quad\":[1,2,3]}\n");
    // Named relative to the description's directory, not the working one.
    const std::string pipeline = dir.write(
        "pipeline.json", "{\"detections\": \"plates.jsonl\",\n"
                         " \"units\": [{\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}]}\n");
    const process_result r = RunHost({pipeline});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    // The path in the message is the description's directory plus the relative name, so the script
    // was resolved against that directory.
    EXPECT_NE(r.err.find("detection script: " + dir.path() + "/plates.jsonl:3: "), std::string::npos) << r.err;

    // The option overrides the description's script.
    const process_result absent = RunHost({"--detections", dir.path() + "/none.jsonl", pipeline});
    // The option wins even though the file it names is missing: the fault names none.jsonl, not
    // the description's script, and the exit is still 2.
    EXPECT_EQ(absent.exit_code, 2) << absent.err;
    EXPECT_NE(absent.err.find("detection script: " + dir.path() + "/none.jsonl"), std::string::npos) << absent.err;
}

// Each script fails on its line 3, after lines the reader must take.
TEST(PlenarHostDescriptions, DetectionScriptFaultsNameTheirLine)
{
    temp_dir dir;
    const struct {
        const char* what;
        std::string script;
        const char* reason;
    } cases[] = {
        {"byte-order mark before a comment",
         "\xEF\xBB\xBF# plates\n{\"kind\":\"clock\",\"clock\":\"relative\"}\n{\"kind\":\"moon\"}\n", "unknown kind"},
        {"deep nesting", "# plates\n\n{\"kind\":\"plate\",\"ts\":0,\"text\":\"A1\",\"quad\":" + std::string(500, '[') +
                             std::string(500, ']') + "}\n",
         ""},
    };
    for (const auto& c : cases) {
        const std::string script = dir.write("plates.jsonl", c.script);
        const std::string pipeline = dir.write(
            "pipeline.json", "{\"units\": [{\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}]}\n");
        // The description names no script, so only --detections supplies one; both files are
        // rewritten in the same directory for each case.
        const process_result r = RunHost({"--detections", script, pipeline});
        EXPECT_EQ(r.exit_code, 2) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("plenar-host: detection script: " + script + ":3: " + c.reason), std::string::npos)
            << c.what << "\n" << r.err;
        // Exactly one newline on standard error: a script fault is reported alone, without the
        // usage line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
    }
}

// A description read from a pipe that never ends: the program is reading
// it when the signal comes, and must still stop at once.
TEST(PlenarHostDescriptions, AStopSignalWhileReadingEndsTheProgram)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        temp_dir dir;
        const std::string fifo = dir.path() + "/pipeline.json";
        // The named pipe stands where the program expects its description file.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        subprocess child({HostProgram(), fifo});
        // Opening the writing end returns once the program has opened the
        // reading end, which it does after setting up its signals.
        const int writer = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        // Only the opening of the object is written, and the writer stays open until finish() has
        // returned, so the program cannot end its read at end of file; only the signal can stop
        // it.
        const std::string start = "{\"units\": [";
        ASSERT_EQ(write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
        child.sendSignal(signal);
        const process_result r = child.finish(30s);
        close(writer);
        EXPECT_FALSE(r.timed_out) << strsignal(signal);
        // A stop during reading counts as a clean stop: exit 0, the fixed message and no output at
        // all.
        EXPECT_EQ(r.exit_code, 0) << strsignal(signal) << "\n" << r.err;
        EXPECT_EQ(r.err, "plenar-host: stopped while reading the inputs\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(PlenarHostRuns, RuntimeFailuresExitOneAndStillEndWithASummary)
{
    temp_dir dir;
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"no-bundle.json", "{\"units\": [{\"name\": \"cam\", \"bundle\": \"no_such_bundle\", \"type\": \"anpr\"}]}",
         "unit \"cam\""},
        {"refused.json", "{\"units\": [{\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}]}",
         "type \"anpr\" refused"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.text);
        // Both cases fail after the description was accepted. So they exit 1, not 2, and the
        // output still ends with a summary whose ok is false and whose error repeats the reason.
        const process_result r = RunHost({"--log-level", "0", path});
        EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << "\n" << r.err;
        ASSERT_TRUE(AllLinesAreJson(r.out)) << c.name;
        const auto lines = ParseJsonLines(r.out, nullptr);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.back()["type"], "summary");
        EXPECT_EQ(lines.back()["ok"], false);
        EXPECT_NE(lines.back()["error"].asString().find(c.error), std::string::npos) << c.name;
    }
}

// A plug-in cut short (an interrupted copy) is refused with its path and
// the reason; the system loader never gets to fault on it.
TEST(PlenarHostRuns, ATruncatedPlugInIsRefusedNotCrashedOn)
{
    temp_dir dir;
    const std::string whole = ReadFile(StageRoot() + "/lib/plenar/plenar_anpr.so");
    ASSERT_GT(whole.size(), 4096u);
    // Keeping 3/5 of the bytes cuts the library short. The program must notice this itself and
    // exit 1 with a reason naming the path, rather than end by a signal.
    const std::string plugin = dir.write("plenar_anpr.so", whole.substr(0, whole.size() * 3 / 5));
    const std::string pipeline = dir.write(
        "pipeline.json", "{\"units\": [{\"name\": \"cam\", \"bundle\": \"" + plugin + "\", \"type\": \"anpr\"}]}");
    const process_result r = RunHost({"--log-level", "0", pipeline});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(plugin + ": not a shared library for this machine: truncated"), std::string::npos) << r.err;
    const auto lines = ParseJsonLines(r.out, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["ok"], false);
}

// A recogniser that fails every time: the stream runs to its end, yet
// nothing in it worked, and the run must say so and name what failed.
TEST(PlenarHostRuns, ARunInWhichNothingWorkedFailsNamingWhatFailed)
{
    temp_dir dir;
    const std::string pipeline = EditedDefault(dir, [](Json::Value& root) {
        // 75 frames at 50 per second make one and a half seconds of video per case.
        root["source"]["fps"] = 50;
        root["source"]["frames"] = 75;
        root["source"]["ts_step"] = 40000; // the script's time, at twice the speed
    });
    const struct {
        const char* fault;
        const char* error;
        const char* failed;
    } cases[] = {
        {"RaskImageCreate", "unit \"cam\": no frame could be delivered: 75 of 75 frames could not be built", "allocBuffer"},
        {"RaskprincProcess", "unit \"cam\": no analysis gave a result: ", "RaskprincProcess"},
        {"RaskensGet", "unit \"cam\": no analysis gave a result: ", "RaskensGet"},
        {"RaskresFetchinfo", "unit \"cam\": no analysis gave a result: ", "RaskresFetchinfo"},
    };
    for (const auto& c : cases) {
        const process_result r =
            RunProcess({HostProgram(), "--log-level", "0", pipeline}, kRunTimeout, {std::string("RASK_FAIL=") + c.fault});
        // RASK_FAIL is set in the child's environment to one call name per case. In the first case
        // the failures are reported under allocBuffer rather than the call named, and all 75
        // offered frames go unbuilt. In the others the failures are counted under the named call
        // itself.
        EXPECT_EQ(r.exit_code, 1) << c.fault << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("plenar-host: ") + c.error), std::string::npos) << c.fault << "\n" << r.err;
        // Judge lists failures as "(name count, ...)", so "(" plus the name plus a space finds the
        // first entry.
        EXPECT_NE(r.err.find(std::string("(") + c.failed + " "), std::string::npos) << c.fault << "\n" << r.err;
        const auto lines = ParseJsonLines(r.out, nullptr);
        ASSERT_FALSE(lines.empty()) << c.fault;
        const Json::Value& summary = lines.back();
        EXPECT_EQ(summary["ok"], false) << c.fault;
        // The stream itself ran to its end; the failure comes only from the unit reports.
        EXPECT_EQ(summary["ended_by"], "end-of-stream") << c.fault;
        EXPECT_NE(summary["error"].asString().find(c.error), std::string::npos) << c.fault << ": " << summary;
        ASSERT_EQ(summary["units"].size(), 1u) << c.fault << ": " << summary;
        const Json::Value& unit = summary["units"][0];
        EXPECT_EQ(unit["unit"], "cam");
        EXPECT_EQ(unit["offered"], 75) << c.fault;
        EXPECT_GT(unit["failed"].asUInt64(), 0u) << c.fault;
        // Equal counts mean every failure of the unit was of that one kind.
        EXPECT_EQ(unit["failures"][c.failed], unit["failed"]) << c.fault << ": " << unit;
        EXPECT_EQ(summary["tracks"], 0) << c.fault;
    }
}

TEST(PlenarHostRuns, LogLinesGoToTheLogFileUpToTheLevel)
{
    temp_dir dir;
    const std::string pipeline =
        dir.write("refused.json", "{\"units\": [{\"name\": \"cam\", \"bundle\": \"plenar_anpr\", \"type\": \"anpr\"}]}");
    const std::string log = dir.path() + "/host.log";
    // At level 1 the unit's refusal must reach the log file but its "done" lines must not, and
    // with a log file given nothing of it goes to standard error.
    const process_result r = RunHost({"--log-level", "1", "--log-file", log, pipeline});
    EXPECT_EQ(r.exit_code, 1);
    const std::string logged = ReadFile(log);
    // The unit's reason for refusing its configuration, at level 1 ...
    EXPECT_NE(logged.find("fail: param <#/stream> has invalid value"), std::string::npos) << logged;
    // ... and nothing above it.
    EXPECT_EQ(logged.find("done: param"), std::string::npos) << logged;
    EXPECT_EQ(r.err.find("fail: param"), std::string::npos) << r.err;

    // A log file that cannot be opened is a run failure, exit 1, not a usage error.
    const process_result unwritable = RunHost({"--log-file", "/nonexistent/dir/host.log", pipeline});
    EXPECT_EQ(unwritable.exit_code, 1);
    EXPECT_NE(unwritable.err.find("cannot write log file /nonexistent/dir/host.log"), std::string::npos) << unwritable.err;
}

TEST(PlenarHostRuns, AnOutputThatCannotBeWrittenFailsTheRun)
{
    // /dev/full opens but fails every write, so the run must fail with exit 1 and say which file.
    const process_result r = RunHost({"--output", "/dev/full", SharedFile("default-pipeline.json")});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write /dev/full"), std::string::npos) << r.err;
}

TEST(PlenarHostRuns, TheDefaultPipelineListsTheScriptedVehicles)
{
    const process_result r = RunHost({SharedFile("default-pipeline.json")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(AllLinesAreJson(r.out));
    const auto lines = ParseJsonLines(r.out, nullptr);
    ASSERT_FALSE(lines.empty());

    const Json::Value& summary = lines.back();
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["ok"], true);
    EXPECT_EQ(summary["ended_by"], "end-of-stream");
    // The default pipeline's source gives 200 frames. Every frame must be offered and delivered,
    // with nothing failed. So no warning appears in the summary or on standard error, and
    // "failures" is an empty object.
    EXPECT_EQ(summary["frames"], 200);
    const auto tracks = OfType(lines, "track");
    const auto scenes = OfType(lines, "scene");
    // The summary's counts must equal the number of lines of each type written before it.
    EXPECT_EQ(summary["tracks"].asUInt64(), tracks.size());
    EXPECT_EQ(summary["scenes"].asUInt64(), scenes.size());
    EXPECT_EQ(summary["stats"].asUInt64(), OfType(lines, "stats").size());
    EXPECT_EQ(OfType(lines, "summary").size(), 1u);
    EXPECT_FALSE(summary.isMember("warning")) << summary;
    ASSERT_EQ(summary["units"].size(), 1u) << summary;
    EXPECT_EQ(summary["units"][0]["unit"], "cam");
    EXPECT_EQ(summary["units"][0]["offered"], 200);
    EXPECT_EQ(summary["units"][0]["delivered"], 200);
    EXPECT_GT(summary["units"][0]["analysed"].asUInt64(), 0u);
    EXPECT_EQ(summary["units"][0]["failed"], 0);
    EXPECT_EQ(summary["units"][0]["failures"], Json::Value(Json::objectValue));
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

    // Each vehicle: one report when its track starts, one when it ends.
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"Х123АВ77", {"RU", "down"}}, {"B AB 1234", {"DE", "up"}}, {"AB-123-CD", {"FR", "none"}}};
    std::map<std::string, Json::Value> finals;
    std::multiset<std::string> started;
    // Non-final track lines are the reports when a track starts; the multiset counts them, so a
    // second start for the same plate is caught.
    for (const Json::Value& t : tracks) {
        EXPECT_EQ(t["unit"], "cam");
        if (t["final"].asBool())
            finals[t["text"].asString()] = t;
        else
            started.insert(t["text"].asString());
    }
    ASSERT_EQ(finals.size(), 3u) << r.out;
    for (const auto& [text, want] : expected) {
        ASSERT_EQ(finals.count(text), 1u) << text;
        const Json::Value& t = finals[text];
        EXPECT_EQ(started.count(text), 1u) << text;
        EXPECT_EQ(t["country2"], want.first) << text;
        EXPECT_EQ(t["heading"], want.second) << text;
        // More than 20 observations, and first_ts before last_ts, show that each track spans many
        // frames.
        EXPECT_GT(t["observations"].asUInt(), 20u) << text;
        EXPECT_LT(t["first_ts"].asUInt64(), t["last_ts"].asUInt64()) << text;
        EXPECT_EQ(t["blobs"][0], "ANPR/TRACK") << text;
    }
    // The alarm raised a second in lies within the first vehicle's crossing.
    const Json::Value& alarms = finals["Х123АВ77"]["alarms"];
    // Exactly one alarm, "gate-1", on the first vehicle's final track.
    ASSERT_EQ(alarms.size(), 1u) << alarms;
    EXPECT_EQ(alarms[0], "gate-1");

    bool sawPlate = false;
    for (const Json::Value& s : scenes)
        sawPlate = sawPlate || (s["plates"].size() > 0 && expected.count(s["plates"][0]["text"].asString()) == 1);
    EXPECT_TRUE(sawPlate);
    const auto stats = OfType(lines, "stats");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back()["line"]["name"], "cam");
}

TEST(PlenarHostRuns, DurationStopsAnEndlessSourceIntoTheOutputFile)
{
    temp_dir dir;
    // With frames set to 0 the source never ends, so only --duration can end the run.
    const std::string pipeline = EditedDefault(dir, [](Json::Value& root) { root["source"]["frames"] = 0; });
    const std::string out = dir.path() + "/events.jsonl";
    const process_result r = RunHost({"--duration", "1.5", "--output", out, pipeline});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // With --output the lines go to the file and standard output stays empty.
    EXPECT_EQ(r.out, "");
    const std::string written = ReadFile(out);
    ASSERT_TRUE(AllLinesAreJson(written));
    const auto lines = ParseJsonLines(written, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["ended_by"], "duration");
    EXPECT_GT(lines.back()["frames"].asUInt64(), 0u);
    // duration_s is at least the 1.5 s asked for, so the run did not stop early.
    EXPECT_GE(lines.back()["duration_s"].asDouble(), 1.5);
}

// The unit replaces a source that hung up with a new one; the run still
// ends with the stream it was given.
TEST(PlenarHostRuns, AStreamThatHangsUpEndsTheRun)
{
    temp_dir dir;
    const std::string pipeline = EditedDefault(dir, [](Json::Value& root) {
        root["source"]["frames"] = 25;
        root["source"]["at_end"] = "hang_up";
    });
    // The explicit 30 s limit turns a run that keeps going with its replaced source into a timeout
    // failure rather than a hang.
    const process_result r = RunHost({pipeline}, 30s);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto lines = ParseJsonLines(r.out, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["ended_by"], "end-of-stream");
    EXPECT_GE(lines.back()["frames"].asUInt64(), 25u);
}

TEST(PlenarHostRuns, SigtermStopsTheRunCleanly)
{
    temp_dir dir;
    const std::string pipeline = EditedDefault(dir, [](Json::Value& root) { root["source"]["frames"] = 0; });
    const std::string out = dir.path() + "/events.jsonl";
    subprocess child({HostProgram(), "--output", out, pipeline});
    // Running once the first events are written.
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    // Polls the output every 50 ms until a first full line appears, so that the signal arrives
    // while the run is producing events; once the deadline passes the signal is sent anyway.
    while (ReadFile(out).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    child.sendSignal(SIGTERM);
    const process_result r = child.finish(kRunTimeout);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto lines = ParseJsonLines(ReadFile(out), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "summary");
    // A SIGTERM during a run ends it like a normal stop: exit 0, ok true, and a summary that gives
    // "signal" as the way it ended.
    EXPECT_EQ(lines.back()["ended_by"], "signal");
    EXPECT_EQ(lines.back()["ok"], true);
}

} // namespace
} // namespace plenar_host_program_testing
