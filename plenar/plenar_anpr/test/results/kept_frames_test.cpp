// When a kept frame leaves the adapter, and in which scene: reached by the
// results (stat 3 without plates), expired (stat 2), or joining the scene
// built for it (stat 1).
#include "../../src/engine/kept_frames.h"

#include "results_kit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace results_testing;
using Tarvo::Support::AnprUnit::_T_settle_kept_frames;
using Tarvo::Support::AnprUnit::kept_frame_list;
using Tarvo::Support::AnprUnit::kept_frame_rules;

// A scene as "ts:stat" with "+frame" when it holds its frame.
std::vector<std::string> Describe(const engine_scenes& scenes)
{
    std::vector<std::string> out;
    for (const auto& [ts, scene] : scenes) {
        // Each entry reads "ts:stat", and "+frame" is added only when the scene holds a frame. The
        // map's key order makes the list come out oldest scene first.
        out.push_back(std::to_string(ts) + ":" + std::to_string(scene.stat) + (scene.frame ? "+frame" : ""));
        if (scene.frame) {
            // A frame that joins a scene must be the kept frame with that scene's own time stamp,
            // never a neighbour's.
            EXPECT_EQ(scene.frame->getTs(), ts);
        }
    }
    return out;
}

// Judging by the cases below, the four rule values are: the time stamp the results have reached,
// the newest time stamp handed to the recogniser, keep_us, and the number copied into every
// scene's engine_ref.
struct settle_case {
    const char* name;
    std::vector<std::uint64_t> frames;     // kept, oldest first
    std::vector<std::uint64_t> built;      // scenes the results built
    kept_frame_rules rules;
    std::vector<std::string> scenes;       // afterwards
    std::vector<std::uint64_t> still_kept; // afterwards
};

// Lets gtest print the case name instead of raw bytes when a check fails.
std::ostream& operator<<(std::ostream& os, const settle_case& c)
{
    return os << c.name;
}

class SettleKeptFrames : public ResultsTest, public ::testing::WithParamInterface<settle_case> {};

TEST_P(SettleKeptFrames, FramesLeaveInOrderAsTheResultsAndTheTimeAllow)
{
    const settle_case& c = GetParam();
    kept_frame_list frames;
    for (std::uint64_t ts : c.frames)
        frames.push_back(bare_frame::make(ts));
    engine_scenes scenes;
    // One default item per built time stamp is enough to make the scene count as holding plates.
    for (std::uint64_t ts : c.built)
        scenes[ts].items.emplace_back();

    _T_settle_kept_frames(frames, scenes, c.rules);

    EXPECT_EQ(Describe(scenes), c.scenes);
    std::vector<std::uint64_t> kept;
    for (const blob_ptr& f : frames)
        kept.push_back(f->getTs());
    EXPECT_EQ(kept, c.still_kept);
    // The rules' last value reaches every scene, whether the results built it or a frame left into
    // it.
    for (const auto& [ts, scene] : scenes)
        EXPECT_EQ(scene.engine_ref, 9) << ts;
}

// Worked example for "expired exactly after keep_us": 390 − 100 = 290 and 390 − 140 = 250 both
// reach 250, so those frames leave with stat 2. Frame 180 has only 210 and stays. In "reached
// first, then expired", 100 is reached and leaves with stat 3. Frames 140 and 180 then expire,
// while 220 stays.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettleKeptFrames,
    ::testing::Values(
        settle_case{"nothing reported yet", {100, 140}, {}, {0, 140, 250, 9}, {}, {100, 140}},
        settle_case{"plates in the newest frame",
                    {100, 140},
                    {140},
                    {140, 140, 250, 9},
                    {"100:3+frame", "140:1+frame"},
                    {}},
        settle_case{"results up to an older frame",
                    {100, 140, 180},
                    {100},
                    {140, 180, 250, 9},
                    {"100:1+frame", "140:3+frame"},
                    {180}},
        settle_case{"a scene built for a frame no longer kept",
                    {140},
                    {100, 140},
                    {140, 140, 250, 9},
                    {"100:1", "140:1+frame"},
                    {}},
        settle_case{"expired exactly after keep_us",
                    {100, 140, 180},
                    {},
                    {0, 390, 250, 9},
                    {"100:2+frame", "140:2+frame"},
                    {180}},
        settle_case{"reached first, then expired",
                    {100, 140, 180, 220},
                    {},
                    {100, 430, 250, 9},
                    {"100:3+frame", "140:2+frame", "180:2+frame"},
                    {220}},
        settle_case{"keep_us longer than the whole stream", {100}, {}, {0, 100, 250, 9}, {}, {100}},
        settle_case{"keep_us 0 lets every handed frame go",
                    {100, 140},
                    {},
                    {0, 140, 0, 9},
                    {"100:2+frame", "140:2+frame"},
                    {}}),
    [](const ::testing::TestParamInfo<settle_case>& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_'.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

class KeptFrames : public ResultsTest {};

TEST_F(KeptFrames, EveryBuiltSceneHasPlatesAndTheAdaptersNumber)
{
    kept_frame_list frames;
    engine_scenes scenes;
    // The scenes start with stat 0 and stat 3, yet both must end with stat 1, even though no frame
    // is kept.
    scenes[500].stat = 0;
    scenes[600].stat = 3;
    _T_settle_kept_frames(frames, scenes, {0, 0, 250, 4});
    for (const auto& [ts, scene] : scenes) {
        EXPECT_EQ(scene.stat, 1) << ts;
        EXPECT_EQ(scene.engine_ref, 4) << ts;
    }
}

TEST_F(KeptFrames, AKeptFrameReplacesTheFrameAScenesHeld)
{
    // The check compares pointers, so the scene must end up holding this very frame and not its
    // own equal-stamped one.
    const blob_ptr kept = bare_frame::make(100);
    kept_frame_list frames{kept};
    engine_scenes scenes;
    scenes[100].frame = bare_frame::make(100);
    _T_settle_kept_frames(frames, scenes, {100, 100, 250, 0});
    EXPECT_EQ(scenes.at(100).frame.get(), kept.get());
}

TEST_F(KeptFrames, FramesEvery40msWithoutResultsExpireOnce250msNewerOnesCame)
{
    // The default image_tout: each kept frame leaves as a scene with stat 2
    // once a frame at least 250 ms newer was handed to the recogniser.
    kept_frame_list frames;
    // Zero marks a frame that has not left yet. Otherwise the slot holds the time stamp handed in
    // when frame k left.
    std::vector<std::uint64_t> leftAt(10, 0);
    for (std::uint64_t i = 0; i < 10; ++i) {
        const std::uint64_t ts = kT0 + i * kPeriod;
        frames.push_back(bare_frame::make(ts));
        engine_scenes scenes;
        // Each call gets a fresh map, so only the frames leaving in this call show up. keep_us is
        // given in µs, so 250000 is 250 ms.
        _T_settle_kept_frames(frames, scenes, {0, ts, 250000, 0});
        for (const auto& [key, scene] : scenes) {
            EXPECT_EQ(scene.stat, 2);
            // Recovers frame k from its time stamp, for example (kT0 + 3 × kPeriod − kT0) /
            // kPeriod = 3.
            leftAt[(key - kT0) / kPeriod] = ts;
        }
    }
    // Frame k leaves with frame k + 7 (7 x 40 ms = 280 ms >= 250 ms).
    for (std::uint64_t k = 0; k < 3; ++k)
        EXPECT_EQ(leftAt[k], kT0 + (k + 7) * kPeriod) << k;
    // Frames 0 to 2 left with frames 7 to 9. Frames 3 to 9 are only 240 ms or less older than the
    // newest, so seven remain.
    EXPECT_EQ(frames.size(), 7u);
}

} // namespace
