// Pipelines run against the fake deliverable: a camera (an ANPR-like
// producer fed by the host's media source) and relays (track consumers, one
// made through the "hub" node), checking the host's order of calls and what
// reaches the host's services.
#include "plenar_host/pipeline.h"

#include "plenar_testing/log_capture.h"
#include "tarvo/status.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using plenar_host::event_kind;
using plenar_host::pipeline;
using plenar_host::pipeline_error;
using plenar_host::unit_notice_kind;

std::string Chain(const std::string& cameraConf = "{}")
{
    const std::string bundle = PLENAR_HOST_FAKE_BUNDLE;
    return R"({
  "units": [
    {"name": "cam", "bundle": ")" + bundle + R"(", "type": "camera", "conf": )" + cameraConf + R"(},
    {"name": "hub", "bundle": ")" + bundle + R"(", "type": "hub"},
    {"name": "first", "node": "hub", "type": "hub~relay"},
    {"name": "last", "bundle": ")" + bundle + R"(", "type": "relay"}
  ],
  "links": [{"from": "first", "to": "last"}, {"from": "cam", "to": "first"}],
  "source": {"width": 32, "height": 16, "format": "grey", "fps": 0, "frames": 6, "start_ts": 100},
  "alarms": [{"text": "gate-1", "at_ms": 0}],
  "stats": {"period_ms": 5},
  "outputs": ["last"]
})";
}

bool Loaded(const char* path)
{
    // RTLD_NOLOAD never loads the library; it returns a handle, and takes a reference, only when
    // the library is already loaded, so the dlclose below gives that reference back.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

// Position of the first notice of `kind` for `unit`, or notices.size() when there is none, which
// compares greater than every real position.
std::size_t IndexOf(const std::vector<plenar_host::unit_notice>& notices, unit_notice_kind kind, Tarvo::like* unit)
{
    for (std::size_t i = 0; i < notices.size(); ++i) {
        if (notices[i].kind == kind && notices[i].unit == unit)
            return i;
    }
    return notices.size();
}

// The index of the first log line with `message`, or the number of lines.
std::size_t LineIndex(const std::vector<plenar_testing::log_line>& lines, const std::string& message)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].message == message)
            return i;
    }
    return lines.size();
}

TEST(Pipeline, RunsAChainAndTearsItDownInOrder)
{
    // The capture is created outside the pipeline's scope so it still records the destroy lines
    // written while the pipeline is destructed.
    plenar_testing::log_capture log;
    {
        pipeline p(plenar_host::ParsePipeline(Chain(), "chain.json"));
        p.build();
        ASSERT_NE(p.unit("cam"), nullptr);
        ASSERT_NE(p.output("last"), nullptr);
        // cam is a unit but is not listed under outputs, so it has no output.
        EXPECT_EQ(p.output("cam"), nullptr);
        p.start();
        ASSERT_TRUE(p.waitSourceEnded(10s));
        // Every frame went camera -> first -> last -> the host's recorder.
        ASSERT_TRUE(p.output("last")->waitCount(event_kind::track, 6, 10s));
        EXPECT_EQ(p.output("last")->timestamps(event_kind::track).front(), 100u);
        ASSERT_TRUE(p.alarmLog().waitOpened("gate-1", 10s));
        // Waits for at least three stats lines from the 5 ms periodic collection.
        ASSERT_TRUE(p.stats().waitLines(3, 10s));
        // Notices are read only after stop, once every stop notice exists.
        p.stop();

        auto* first = plenar_host::Identity(p.unit("first"));
        auto* last = plenar_host::Identity(p.unit("last"));
        auto* hub = plenar_host::Identity(p.unit("hub"));
        const auto notices = p.units().notices();
        // Consumers start before their producers; producers stop first.
        for (auto [producer, consumer] : {std::pair{plenar_host::Identity(p.unit("cam")), first}, std::pair{first, last}}) {
            EXPECT_LT(IndexOf(notices, unit_notice_kind::started, consumer), IndexOf(notices, unit_notice_kind::started, producer));
            EXPECT_LT(IndexOf(notices, unit_notice_kind::stopped, producer), IndexOf(notices, unit_notice_kind::stopped, consumer));
        }
        // hub also serves as the node first was made through, yet it is stopped once.
        EXPECT_EQ(p.units().count(unit_notice_kind::stopped, hub), 1u);
        for (const char* name : {"cam", "hub", "first", "last"})
            EXPECT_EQ(p.actions().results(p.unit(name)), std::vector<int>{0}) << name;
        // A zero wait: stop must already have closed the alarm opened at 0 ms.
        EXPECT_TRUE(p.alarmLog().waitClosed("gate-1", 0ms));
        const auto lines = p.stats().lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l == "{\"type\":\"camera\",\"name\":\"cam\",\"frames\":6}";
        }));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l == "{\"type\":\"relay\",\"name\":\"last\",\"tracks\":6}";
        }));
        // One media source served all 6 frames and was shut down and destroyed once each.
        const auto media = p.media().counters();
        EXPECT_EQ(media.created, 1u);
        EXPECT_EQ(media.delivered, 6u);
        EXPECT_EQ(media.shut_down, 1u);
        EXPECT_EQ(media.destroyed, 1u);
        EXPECT_TRUE(p.stuck().empty());
        // The bundle stays loaded while the pipeline exists and is gone once it is destroyed.
        EXPECT_TRUE(Loaded(PLENAR_HOST_FAKE_BUNDLE));
    }
    EXPECT_FALSE(Loaded(PLENAR_HOST_FAKE_BUNDLE));
    // Producers are destroyed before their consumers: a consumer never
    // unsubscribes, so no producer may outlive it.
    const auto lines = log.lines();
    const std::size_t cam = LineIndex(lines, "done: destroy <cam>");
    const std::size_t first = LineIndex(lines, "done: destroy <first>");
    const std::size_t last = LineIndex(lines, "done: destroy <last>");
    // ASSERT on last, so a missing line stops the test and dumps the whole log.
    ASSERT_LT(last, lines.size()) << log.dump();
    EXPECT_LT(cam, first);
    EXPECT_LT(first, last);
}

TEST(Pipeline, RunWaitsForTheEndOfTheStream)
{
    pipeline p(plenar_host::ParsePipeline(Chain(), "chain.json"));
    // run alone carries the pipeline from start through stop within 10 s.
    p.run(10s);
    EXPECT_EQ(p.media().counters().delivered, 6u);
    EXPECT_EQ(p.units().count(unit_notice_kind::stopped, p.unit("last")), 1u);
}

TEST(Pipeline, FailuresNameTheUnitAndTheStepAndLeaveNothingBehind)
{
    struct row {
        std::string text;
        std::string fragment;
    };
    const std::string bundle = PLENAR_HOST_FAKE_BUNDLE;
    const row rows[] = {
        {Chain(R"({"fail": true})"), "unit \"cam\" (bad.json:3): setup answered kS_FAILED"},
        {R"({"units": [{"name": "x", "bundle": "/nonexistent/none.so", "type": "camera"}]})",
         "unit \"x\" (bad.json:1): /nonexistent/none.so: dlopen failed"},
        {R"({"units": [{"name": "x", "bundle": ")" + bundle + R"(", "type": "lens"}]})",
         "unit \"x\" (bad.json:1): type \"lens\" refused"},
        {R"({"units": [{"name": "x", "bundle": ")" + bundle + R"(", "type": "relay"},
                       {"name": "y", "node": "x", "type": "hub~relay"}]})",
         "\"x\" is not a unit factory"},
        {R"({"units": [{"name": "x", "bundle": ")" + bundle + R"(", "type": "hub"}], "outputs": ["x"]})",
         "an output produces neither tracks nor scenes"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fragment);
        plenar_testing::log_capture log;
        try {
            // Construction sits inside the try, so a failure there is checked like one from start.
            pipeline p(plenar_host::ParsePipeline(r.text, "bad.json"));
            p.start();
            ADD_FAILURE() << "started";
        } catch (const pipeline_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.fragment), std::string::npos) << e.what();
        }
        // Whatever step failed, the bundle must be unloaded once the pipeline is gone.
        EXPECT_FALSE(Loaded(PLENAR_HOST_FAKE_BUNDLE));
    }
}

// The media server refusing a source: the camera reports the failure and
// the pipeline still stops and unloads cleanly.
TEST(Pipeline, RefusedSourceIsReportedAndTornDown)
{
    pipeline p(plenar_host::ParsePipeline(Chain(), "chain.json"));
    // Every source creation is refused, so cam fails when it asks for its source.
    p.media().refuseCreate(plenar_host::media_server::kAlways);
    try {
        p.start();
    } catch (const pipeline_error&) {
        // The failure may come before or after the started notice.
    }
    // cam's failure arrives as a notice with kS_FAILED, whether or not start threw.
    EXPECT_EQ(p.units().waitFailed(p.unit("cam"), 10s), Tarvo::kS_FAILED);
    // stop is still called on the failed pipeline, and no media source was ever created.
    p.stop();
    EXPECT_EQ(p.media().counters().created, 0u);
}

} // namespace
