// Tracking by the principal plate recogniser, driven by scripted detections
// and read back through ensembles as the plate engine reads them: one track
// per vehicle with every observation and its best frame, tracks that end
// once after the lost timeout or on flush, the limits the recogniser was
// opened with, the text consensus of a track, and user-data references that
// all come back.
#include "tracking_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace tracking_testing;

// Each test scripts plates or moving vehicles through the control layer, opens a plate_session
// against a tracking_probe and feeds it image timestamps kFrameUs apart. It then inspects the
// result_view list returned per image, with flush ending whatever is still open. SetUp starts from
// the three kov modules and an empty script and records baselines. TearDown empties the script,
// clears faults and forgets the modules. It then checks that the probe got every user-data
// reference, frame and init back and that no "kov", "kovens", "kovres" or result-info object
// beyond the baseline remains. The Vehicle helper builds a 2 s crossing under the "de" template.
class KovTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"kov", "kov-eu", "kov-cis"});
        RaskControlScriptClear();
        mLive = RaskControlLiveObjects("kov");
        mStale = RaskControlStaleObjectUses();
    }
    void TearDown() override
    {
        RaskControlScriptClear();
        RaskControlClearFaults();
        RaskControlForgetModules();
        // Every reference the library took on user data and frames is back.
        EXPECT_EQ(probe.liveUdata, 0);
        EXPECT_EQ(probe.framesHeld(), 0);
        EXPECT_EQ(probe.inits, probe.finis);
        EXPECT_EQ(RaskControlLiveObjects("kov"), mLive);
        EXPECT_EQ(RaskControlLiveObjects("kovens"), 0);
        EXPECT_EQ(RaskControlLiveObjects("kovres"), 0);
        EXPECT_EQ(RaskControlResultInfosHeld(), 0);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStale);
    }

    static rask_script_vehicle Vehicle(const char* text, uint64_t from, double x0, double y0, double x1, double y1)
    {
        rask_script_vehicle v{};
        v.text = text;
        v.from_ts = from;
        v.start[0] = x0;
        v.start[1] = y0;
        v.end[0] = x1;
        v.end[1] = y1;
        // The plate moves from start to end over 2 s while its width grows from 50 to 70.
        v.duration = 2000000;
        v.width[0] = 50;
        v.width[1] = 70;
        v.confidence = 0.98f;
        v.template_code = RaskControlTemplateCode("de");
        return v;
    }
    static void AddVehicle(const rask_script_vehicle& v)
    {
        error_record error;
        ASSERT_EQ(RaskControlScriptAddVehicle(&v, &error.record), 0) << error.str();
    }

    tracking_probe probe;
    int64_t mLive = 0;
    uint64_t mStale = 0;
};

TEST_F(KovTrackingTest, VehicleCrossingTheFrameIsOneTrackEndedOnce)
{
    AddVehicle(Vehicle("B AB 123", 0, 100, 500, 1180, 500));
    plate_session session(probe);

    // 0 means no track id seen yet.
    uint64_t id = 0;
    int ended = 0;
    result_view last;
    for (uint64_t ts = 0; ts <= 3200000; ts += kFrameUs) {
        const std::vector<result_view> results = session.process(ts);
        if (ts < 3000000) {
            // Seen until 2 s; still open until unseen for the lost timeout (1 s).
            ASSERT_EQ(results.size(), 1u) << ts;
            EXPECT_FALSE(results[0].ended()) << ts;
        } else if (ts == 3000000) {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_TRUE(results[0].ended());
        } else {
            EXPECT_TRUE(results.empty()) << ts;
        }
        for (const result_view& r : results) {
            if (id == 0)
                id = r.id;
            EXPECT_EQ(r.id, id);
            ended += r.ended() ? 1 : 0;
            last = r;
        }
    }
    EXPECT_EQ(ended, 1);

    // Every image from 0 to 2 s gave one observation of the one track.
    ASSERT_EQ(last.observations.size(), 51u);
    for (size_t i = 0; i < last.observations.size(); ++i) {
        EXPECT_EQ(last.observations[i].ts, i * kFrameUs);
        EXPECT_EQ(last.observations[i].id, id);
        EXPECT_EQ(last.observations[i].text, L"B AB 123");
    }
    // First left x: centre 100 minus half of width 50 is 75; last right x: 1180 plus half of 70 is
    // 1215.
    EXPECT_NEAR(last.observations.front().quad[0], 75.0, 1e-9);
    EXPECT_NEAR(last.observations.back().quad[2], 1215.0, 1e-9);
    // The plate grows as it comes: the last sighting is the best one.
    EXPECT_EQ(last.frameTs, 2000000u);
    EXPECT_EQ(last.bestTs, 2000000u);
    EXPECT_EQ(last.text, L"B AB 123");
    EXPECT_EQ(last.charCount, 8u);
    EXPECT_NEAR(last.confidence, 98.0f, 1e-3);
    EXPECT_EQ(last.templateCode, RaskControlTemplateCode("de"));
    // 3.5 plate widths around the plate (1180 -/+ 122.5, rounded away from 0),
    // from 2.5 widths above its centre to half a width below.
    EXPECT_EQ(last.vehicle[0], 1058);
    EXPECT_EQ(last.vehicle[1], 500 - 175);
    EXPECT_EQ(last.vehicle[2], 1303);
    EXPECT_EQ(last.vehicle[3], 500 + 35);

    // One duplicate and one init per sighting; each of the 50 sightings after the first merges
    // into the track and gives a better frame.
    EXPECT_EQ(probe.duplicates, 51);
    EXPECT_EQ(probe.inits, 51);
    EXPECT_EQ(probe.superpositions, 50);
    EXPECT_EQ(probe.bestframes, 50);
    // Every init is matched by a fini, the last one when the track ended.
    EXPECT_EQ(probe.finis, 51);
    // A new sighting: init, merge into the track, better frame, discarded.
    const std::vector<std::string> second(probe.events.begin() + 1, probe.events.begin() + 5);
    const std::string n = std::to_string(id);
    EXPECT_EQ(second, (std::vector<std::string>{"init:" + n, "superposition:" + n, "bestframe:" + n, "fini:" + n}));
    EXPECT_EQ(probe.events.back(), "fini:" + n);
    // No track stays open once it has ended.
    EXPECT_EQ(RaskControlPlateOpenTracks(session.handle), 0);
}

TEST_F(KovTrackingTest, VehiclesAtTheSameTimeInDifferentPlacesStayTwoTracks)
{
    AddVehicle(Vehicle("AAA111", 0, 100, 300, 1180, 300));
    AddVehicle(Vehicle("BBB222", 400000, 1180, 380, 100, 380)); // the other way, on the next lane
    plate_session session(probe);

    std::map<std::wstring, std::set<uint64_t>> idsByText;
    std::map<std::wstring, result_view> endedByText;
    for (uint64_t ts = 0; ts <= 3600000; ts += kFrameUs) {
        const std::vector<result_view> results = session.process(ts);
        // Between 0.4 s, when the second vehicle starts, and 2 s, when the first is last seen,
        // both tracks are reported.
        if (ts >= 400000 && ts <= 2000000) {
            ASSERT_EQ(results.size(), 2u) << ts;
            EXPECT_EQ(RaskControlPlateOpenTracks(session.handle), 2);
        }
        for (const result_view& r : results) {
            idsByText[r.text].insert(r.id);
            if (r.ended()) {
                // A text ending a second time would mean its vehicle was split into two tracks.
                EXPECT_EQ(endedByText.count(r.text), 0u) << "ended twice";
                endedByText[r.text] = r;
            }
        }
    }
    ASSERT_EQ(idsByText.size(), 2u);
    EXPECT_EQ(idsByText[L"AAA111"].size(), 1u);
    EXPECT_EQ(idsByText[L"BBB222"].size(), 1u);
    EXPECT_NE(*idsByText[L"AAA111"].begin(), *idsByText[L"BBB222"].begin());
    ASSERT_EQ(endedByText.size(), 2u);
    for (const auto& [text, r] : endedByText) {
        // Each vehicle keeps all 51 sightings, all with its own text, so no sighting crossed to
        // the other track.
        EXPECT_EQ(r.observations.size(), 51u);
        for (const observation& o : r.observations)
            EXPECT_EQ(o.text, text);
    }
    EXPECT_EQ(endedByText[L"AAA111"].observations.front().ts, 0u);
    EXPECT_EQ(endedByText[L"BBB222"].observations.front().ts, 400000u);
}

// A parked plate seen for the first 10 images, then once more after a gap:
// within the lost timeout it continues its track, after it a new one starts,
// the old one having ended at the first image the timeout had passed.
TEST_F(KovTrackingTest, TrackUnseenForTheLostTimeoutEnds)
{
    struct lost_case {
        uint64_t lostUs;
        uint64_t gapUs;
        bool sameTrack;
    };
    // A gap equal to the timeout already starts a new track, so a track ends when its unseen time
    // reaches the timeout, not only when it exceeds it.
    const lost_case cases[] = {
        {1000000, 960000, true},
        {1000000, 1000000, false},
        {500000, 480000, true},
        {500000, 520000, false},
    };
    // The tenth image, index 9, is the last of the first run of sightings.
    const uint64_t lastSeen = 9 * kFrameUs;
    for (const lost_case& c : cases) {
        SCOPED_TRACE("lost " + std::to_string(c.lostUs) + " gap " + std::to_string(c.gapUs));
        RaskControlScriptClear();
        for (uint64_t ts = 0; ts <= lastSeen; ts += kFrameUs)
            Script(ts, Plate("K 123", 640, 360));
        // One more sighting, gapUs after the last one.
        Script(lastSeen + c.gapUs, Plate("K 123", 640, 360));
        session_options options;
        options.lostUs = c.lostUs;
        plate_session session(probe, options);

        std::set<uint64_t> ids;
        uint64_t endedAt = 0;
        for (uint64_t ts = 0; ts <= lastSeen + c.gapUs; ts += kFrameUs) {
            for (const result_view& r : session.process(ts)) {
                ids.insert(r.id);
                if (r.ended()) {
                    EXPECT_EQ(endedAt, 0u);
                    endedAt = ts;
                }
            }
        }
        if (c.sameTrack) {
            EXPECT_EQ(ids.size(), 1u);
            EXPECT_EQ(endedAt, 0u);
        } else {
            EXPECT_EQ(ids.size(), 2u);
            // The first image at least the timeout after the last sighting.
            EXPECT_EQ(endedAt, (lastSeen + c.lostUs + kFrameUs - 1) / kFrameUs * kFrameUs);
        }
    }
}

TEST_F(KovTrackingTest, FlushEndsEveryTrack)
{
    for (uint64_t ts = 0; ts < 5 * kFrameUs; ts += kFrameUs) {
        Script(ts, Plate("ONE 1", 200, 200));
        Script(ts, Plate("TWO 2", 640, 360));
        Script(ts, Plate("THREE 3", 1000, 600));
    }
    // A later sighting of ONE 1 at image 6, used after the flush.
    Script(6 * kFrameUs, Plate("ONE 1", 200, 200));
    plate_session session(probe);
    for (uint64_t ts = 0; ts < 5 * kFrameUs; ts += kFrameUs)
        EXPECT_EQ(session.process(ts).size(), 3u);
    EXPECT_EQ(RaskControlPlateOpenTracks(session.handle), 3);

    // Flush returns each open track once, ended, with its five observations.
    const std::vector<result_view> flushed = session.flush();
    ASSERT_EQ(flushed.size(), 3u);
    std::set<uint64_t> ids;
    for (const result_view& r : flushed) {
        EXPECT_TRUE(r.ended());
        EXPECT_EQ(r.observations.size(), 5u);
        ids.insert(r.id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(RaskControlPlateOpenTracks(session.handle), 0);
    // A second flush has nothing left to end.
    EXPECT_TRUE(session.flush().empty());

    // The plate seen again after the flush starts a track of its own.
    const std::vector<result_view> after = session.process(6 * kFrameUs);
    ASSERT_EQ(after.size(), 1u);
    // The new track's id differs from every flushed one.
    EXPECT_EQ(ids.count(after[0].id), 0u);
    EXPECT_EQ(after[0].observations.size(), 1u);
}

TEST_F(KovTrackingTest, RecogniserReleasedWithOpenTracksGivesTheirUserDataBack)
{
    Script(0, Plate("ONE 1", 200, 200));
    Script(0, Plate("TWO 2", 640, 360));
    {
        plate_session session(probe);
        EXPECT_EQ(session.process(0).size(), 2u);
        // Both sightings are still held by open tracks when the session leaves scope.
        EXPECT_EQ(probe.liveUdata, 2);
    }
    // Leaving the scope with both tracks open still ends in two finis.
    EXPECT_EQ(probe.finis, 2);
}

// An 8-bit raster in a caller's record, left half searched.
struct half_mask {
    half_mask()
        : pixels(1280 * 720, 0)
    {
        // The left 640 columns of each row are 255 and the right 640 are 0.
        for (size_t row = 0; row < 720; ++row)
            std::memset(&pixels[row * 1280], 255, 640);
        image.width = 1280;
        image.height = 720;
        image.depth = 8;
        image.data = pixels.data();
    }
    std::vector<uint8_t> pixels;
    rask_image image{};
};

TEST_F(KovTrackingTest, OnlyPlatesWithinTheRecognisersLimitsAreRead)
{
    half_mask mask;
    struct filter_case {
        const char* name;
        rask_script_plate plate;
        void (*setup)(session_options&, const rask_image* mask);
        size_t expected;
    };
    const auto none = [](session_options&, const rask_image*) {};
    const auto leftRegion = [](session_options& o, const rask_image*) { o.open.roi[2] = 639; };
    const auto masked = [](session_options& o, const rask_image* m) { o.mask = m; };
    const auto validity45 = [](session_options& o, const rask_image*) { o.open.validity_min = 45; };
    // Each case opens a new session with one option changed; a plate centred at 630 inside the
    // left region is still refused, so the whole plate must fit; validity 45 passes 0.46 and
    // refuses 0.44; one * is tolerated and two are not.
    const filter_case cases[] = {
        {"inside everything", Plate("AB 123", 640, 360), none, 1},
        {"inside the region", Plate("AB 123", 300, 360), leftRegion, 1},
        {"outside the region", Plate("AB 123", 900, 360), leftRegion, 0},
        {"across the region's edge", Plate("AB 123", 630, 360), leftRegion, 0},
        {"across the image's edge", Plate("AB 123", 1260, 360), none, 0},
        {"centre searched", Plate("AB 123", 300, 360), masked, 1},
        {"centre not searched", Plate("AB 123", 900, 360), masked, 0},
        {"narrower than the smallest width", Plate("AB 123", 640, 360, 39), none, 0},
        {"the smallest width", Plate("AB 123", 640, 360, 40), none, 1},
        {"the largest width", Plate("AB 123", 640, 360, 70), none, 1},
        {"wider than the largest width", Plate("AB 123", 640, 360, 71), none, 0},
        {"confident enough", Plate("AB 123", 640, 360, 60, 13, 0.46f), validity45, 1},
        {"not confident enough", Plate("AB 123", 640, 360, 60, 13, 0.44f), validity45, 0},
        {"one unread character", Plate("AB *23", 640, 360), none, 1},
        {"two unread characters", Plate("AB **3", 640, 360), none, 0},
    };
    uint64_t ts = 0;
    for (const filter_case& c : cases) {
        SCOPED_TRACE(c.name);
        RaskControlScriptClear();
        Script(ts, c.plate);
        session_options options;
        c.setup(options, &mask.image);
        plate_session session(probe, options);
        EXPECT_EQ(session.process(ts).size(), c.expected);
        // Each case uses the next image timestamp.
        ts += kFrameUs;
    }
}

TEST_F(KovTrackingTest, TrackTextFollowsTheMajorityOfItsReadings)
{
    const char* readings[] = {"AB123", "A8123", "AB123", "AB123"};
    for (uint64_t i = 0; i < 4; ++i)
        Script(i * kFrameUs, Plate(readings[i], 640, 360, 60, 13, 0.9f));
    plate_session session(probe);
    std::vector<result_view> results;
    for (uint64_t i = 0; i < 4; ++i) {
        results = session.process(i * kFrameUs);
        ASSERT_EQ(results.size(), 1u);
        if (i == 1) { // one vote each for the second character: the smaller code wins the tie
            EXPECT_EQ(results[0].text, L"A8123");
        }
    }
    // With 3 of 4 readings, B wins the second character.
    EXPECT_EQ(results[0].text, L"AB123");
    // The second character has 3 of 4 votes: 0.9 x 3 / 4; the rest 0.9.
    EXPECT_NEAR(results[0].confidence, 100.0 * (4 * 0.9 + 0.675) / 5, 1e-3);
    // Each observation keeps what its own image read.
    ASSERT_EQ(results[0].observations.size(), 4u);
    EXPECT_EQ(results[0].observations[1].text, L"A8123");
}

TEST_F(KovTrackingTest, WithoutDuplicateResultsShareTheImagesUserData)
{
    for (uint64_t ts = 0; ts < 3 * kFrameUs; ts += kFrameUs)
        Script(ts, Plate("AB 123", 640, 360));
    session_options options;
    // With duplication off, no duplicates are made; the probe counts retains instead, checked
    // below.
    options.withDuplicate = 0;
    plate_session session(probe, options);
    for (uint64_t ts = 0; ts < 3 * kFrameUs; ts += kFrameUs)
        EXPECT_EQ(session.process(ts).size(), 1u);
    // The one track comes out on flush.
    EXPECT_EQ(session.flush().size(), 1u);
    EXPECT_EQ(probe.duplicates, 0);
    EXPECT_GT(probe.retains, 0);
}

TEST_F(KovTrackingTest, RelativeClockCountsFromTheFirstImage)
{
    // Script timestamps become offsets from the first processed image.
    ASSERT_EQ(RaskControlScriptSetClock(RASK_SCRIPT_CLOCK_RELATIVE), 0);
    // An unknown clock mode is refused.
    EXPECT_EQ(RaskControlScriptSetClock(7), -1);
    Script(0, Plate("AB 123", 640, 360));
    Script(kFrameUs, Plate("AB 123", 640, 360));
    // A large absolute start, so script times 0 and kFrameUs match images start and start +
    // kFrameUs.
    const uint64_t start = 1700000000000000ull;
    plate_session session(probe);
    EXPECT_EQ(session.process(start).size(), 1u);
    const std::vector<result_view> second = session.process(start + kFrameUs);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(second[0].observations.size(), 2u);
    // Observations carry the image's absolute timestamp, not the script offset.
    EXPECT_EQ(second[0].observations[1].ts, start + kFrameUs);
}

} // namespace
