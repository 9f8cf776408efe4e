// The seat-belt unit's results through the real deliverable: the seats the
// recogniser reports for a frame (scripted for the frame's plate), which of
// them reach the configured minimum, where their boxes land in the frame
// and the list they are published in.
#include "sbr_plugin_kit.h"

#include "rask/rask_control.h"
#include "tarvo/rask_image_reader_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob.h"
#include "tarvo/support/blob/destroyable_ptr.h"
#include "tarvo/vsr_track_like.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sbr_testing {
namespace {

using Tarvo::Support::destroyable_ptr;

struct seat_result {
    rask_rect rect;
    int status;
    double confidence;
};

struct seen_seat {
    Tarvo::rect2_i16 box;
    int status;
    float weight;
    int roleStatus, phoneStatus;
    float roleWeight, phoneWeight;
};

class SbrSeats : public SbrPluginTest {
protected:
    // Clears the recogniser script, so plates scripted in one test do not give seats in the next.
    ~SbrSeats() override { RaskControlScriptClear(); }

    // A frame at `ts` whose plate `quad` the script gives these seats,
    // marked as the plate recogniser would mark it.
    blob_ptr scriptedFrame(std::uint64_t ts, const Tarvo::quad2_i16& quad, const seat_result& left,
                           const seat_result& right)
    {
        const auto& p = quad.points;
        // One line of script: the plate at `ts` with its text and corners, a windscreen, and the
        // two seats. The seat rectangles are in the coordinates of the vehicle region, as
        // BoxesAreMovedFromTheVehicleRegionIntoTheFrame shows.
        char line[1024];
        std::snprintf(line, sizeof line,
                      R"({"kind":"plate","ts":%llu,"text":"A 123 BC","quad":[%d,%d,%d,%d,%d,%d,%d,%d],)"
                      R"("seatbelt":{"windscreen":true,)"
                      R"("left":{"rect":[%d,%d,%d,%d],"status":%d,"confidence":%g},)"
                      R"("right":{"rect":[%d,%d,%d,%d],"status":%d,"confidence":%g}}})",
                      static_cast<unsigned long long>(ts), p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x,
                      p[3].y, left.rect.left, left.rect.top, left.rect.right, left.rect.bottom, left.status,
                      left.confidence, right.rect.left, right.rect.top, right.rect.right, right.rect.bottom,
                      right.status, right.confidence);
        char text[OBEL_ERROR_TEXT_SIZE] = {};
        obel_error error{0, 0, sizeof text, text};
        EXPECT_EQ(RaskControlScriptLoadText(line, &error), 0) << text;
        blob_ptr frame = MakeFrame(ts);
        destroyable_ptr<Tarvo::blob_reader_like> reader(frame->createReader());
        auto* image = static_cast<Tarvo::rask_image_reader_like*>(reader->queryLike("rask_image_reader_like"));
        EXPECT_NE(image, nullptr);
        if (image != nullptr) {
            EXPECT_EQ(RaskControlScriptMarkImage(image->getRaskImage(), ts, &error), 1) << text;
        }
        return frame;
    }

    // Offers a final track of a plate moving down with those seats.
    blob_ptr analyse(const seat_result& left, const seat_result& right, const Tarvo::quad2_i16& quad = kPlate)
    {
        track_spec spec;
        // The time stamp goes up by 40000 before each use, giving 40000 on the first call and
        // 80000 on the second. Afterwards mNextTs holds the stamp of the last track offered.
        spec.ts = mNextTs += 40000;
        spec.quad = quad;
        const blob_ptr frame = scriptedFrame(spec.ts, quad, left, right);
        return offerTrack(spec, frame.get());
    }

    static std::vector<seen_seat> Seats(Tarvo::blob_like* list)
    {
        std::vector<seen_seat> seats;
        Tarvo::blob_like* result = Find(list, "VSR/TRACK");
        // A list without a VSR/TRACK blob gives no seats.
        if (result == nullptr)
            return seats;
        destroyable_ptr<Tarvo::blob_reader_like> reader(result->createReader());
        auto* track = static_cast<Tarvo::vsr_track_reader_like*>(reader->queryLike("vsr_track_reader_like"));
        destroyable_ptr<Tarvo::vsr_seat_enumerator_like> it(track->getSeats());
        // Seats keep the order of the enumerator; the tests expect the left seat first.
        while (it->moveNext()) {
            const Tarvo::vsr_seat_like* s = it->getCurrent();
            seats.push_back({*s->getBbox(), s->getBeltStatus(), s->getBeltWeight(), s->getRoleStatus(),
                             s->getPhoneStatus(), s->getRoleWeight(), s->getPhoneWeight()});
        }
        return seats;
    }

    static inline const Tarvo::quad2_i16 kPlate = Quad(600, 500, 679, 517);
    std::uint64_t mNextTs = 0;
};

// The unit equalises a copy of the vehicle region, never the shared frame;
// the recogniser reads that copy as the region of the frame it came from.
const std::string kContrast = R"({"clahe": {"clip-limit": 2.0, "grid-size": [8, 8]}})";

class SbrSeatsWithContrast : public SbrSeats, public ::testing::WithParamInterface<bool> {};

TEST_P(SbrSeatsWithContrast, BothSeatsAboveTheMinimumLeftFirst)
{
    // The parameter decides whether the unit is created with equalisation.
    start(SbrConf(50, GetParam() ? kContrast : ""));
    // Both confidences are exactly 0.5 against a minimum of 50, so a seat that only equals the
    // minimum is still kept.
    const blob_ptr out = analyse({{10, 20, 110, 120}, 1, 0.5}, {{150, 20, 250, 120}, 2, 0.5});
    ASSERT_TRUE(out) << log.dump();
    EXPECT_EQ(Formats(out.get()), (std::vector<std::string>{"ANPR/TRACK", "FRAME/GREY", "VSR/TRACK"}));
    const auto seats = Seats(out.get());
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_EQ(seats[0].status, 1);
    EXPECT_FLOAT_EQ(seats[0].weight, 0.5f);
    EXPECT_EQ(seats[1].status, 2);
    for (const auto& seat : seats) {
        // The script gives no role or phone result, so those fields read status 0 and weight -1.
        EXPECT_EQ(seat.roleStatus, 0);
        EXPECT_EQ(seat.phoneStatus, 0);
        EXPECT_FLOAT_EQ(seat.roleWeight, -1.0f);
        EXPECT_FLOAT_EQ(seat.phoneWeight, -1.0f);
    }
    EXPECT_TRUE(log.has(4, "doDataWork2", "done: sbr-left:(1, 0.500000), sbr-right:(2, 0.500000)")) << log.dump();
    // The new list carries the input list's time stamp, the result the frame's.
    EXPECT_EQ(out->getTs(), mNextTs);
    EXPECT_EQ(Find(out.get(), "VSR/TRACK")->getTs(), mNextTs);
}

INSTANTIATE_TEST_SUITE_P(Equalisation, SbrSeatsWithContrast, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

TEST_F(SbrSeats, OnlyTheSeatsReachingTheMinimum)
{
    start(SbrConf(50));
    // With a minimum of 50, only the seat at 0.7 passes; the one at 0.3 is left out.
    const blob_ptr one = analyse({{10, 20, 110, 120}, 1, 0.7}, {{150, 20, 250, 120}, 2, 0.3});
    const auto seats = Seats(one.get());
    ASSERT_EQ(seats.size(), 1u) << log.dump();
    EXPECT_FLOAT_EQ(seats[0].weight, 0.7f);
    EXPECT_EQ(seats[0].status, 1);

    // The log keeps lines from the first track, so the check compares counts taken before and
    // after.
    const std::size_t zeroBefore = log.count(2, "doDataWork2", "fail: zero valid results");
    const blob_ptr none = analyse({{10, 20, 110, 120}, 1, 0.3}, {{150, 20, 250, 120}, 2, 0.3});
    ASSERT_TRUE(none);
    // When no seat passes, the list is still published but carries no VSR/TRACK blob.
    EXPECT_EQ(Find(none.get(), "VSR/TRACK"), nullptr);
    EXPECT_EQ(Formats(none.get()), (std::vector<std::string>{"ANPR/TRACK", "FRAME/GREY"}));
    EXPECT_EQ(log.count(2, "doDataWork2", "fail: zero valid results"), zeroBefore + 1) << log.dump();
}

TEST_F(SbrSeats, BoxesAreMovedFromTheVehicleRegionIntoTheFrame)
{
    // A plate whose vehicle rectangle starts at (400, 300) in a 1280x720 frame.
    const rask_size frameSize{1280, 720};
    Tarvo::quad2_i16 plate{};
    bool found = false;
    // Searches plate positions from 420 to 619 for one whose vehicle rectangle, as the library
    // derives it, starts at (400, 300). The plate's size stays fixed at the same offsets as the
    // corners that are passed in.
    for (short top = 420; top < 620 && !found; ++top) {
        for (short left = 420; left < 620 && !found; ++left) {
            const rask_rect plateRect{left, top, static_cast<short>(left + 79), static_cast<short>(top + 17)};
            rask_rect vehicle{};
            if (RaskVehicleRectFromPlate(&vehicle, &plateRect, 0, 0, &frameSize) == 0 && vehicle.left == 400 &&
                vehicle.top == 300) {
                plate = Quad(left, top, static_cast<short>(left + 79), static_cast<short>(top + 17));
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    start(SbrConf(50, kContrast));
    // The right seat has status 0 but confidence 0.9, so it is still kept.
    const blob_ptr out = analyse({{100, 50, 300, 200}, 1, 0.9}, {{310, 50, 500, 200}, 0, 0.9}, plate);
    const auto seats = Seats(out.get());
    ASSERT_EQ(seats.size(), 2u) << log.dump();
    // Each box is shifted by the vehicle origin: {100, 50, 300, 200} plus (400, 300) gives {500,
    // 350, 700, 500}, and {310, 50, 500, 200} gives {710, 350, 900, 500}.
    EXPECT_EQ(seats[0].box, (Tarvo::rect2_i16{500, 350, 700, 500}));
    EXPECT_EQ(seats[1].box, (Tarvo::rect2_i16{710, 350, 900, 500}));
}

TEST_F(SbrSeats, SetupChangesTheMinimumForTheNextTrack)
{
    start(SbrConf(50, kContrast));
    const seat_result left{{10, 20, 110, 120}, 1, 0.85};
    const seat_result right{{150, 20, 250, 120}, 2, 0.95};
    EXPECT_EQ(Seats(analyse(left, right).get()).size(), 2u) << log.dump();

    // Raising the minimum to 90 keeps the seat at 0.95 and drops the one at 0.85.
    EXPECT_EQ(setup(SbrConf(90, kContrast)), Tarvo::kS_OK);
    auto seats = Seats(analyse(left, right).get());
    ASSERT_EQ(seats.size(), 1u) << log.dump();
    EXPECT_FLOAT_EQ(seats[0].weight, 0.95f);

    // A minimum of 120 is refused, so the minimum stays at 90 and the next track still gives one
    // seat.
    EXPECT_EQ(setup(SbrConf(120)), Tarvo::kS_INVALID_PARAMS);
    seats = Seats(analyse(left, right).get());
    ASSERT_EQ(seats.size(), 1u) << "the rejected setup changed the minimum";
    EXPECT_FLOAT_EQ(seats[0].weight, 0.95f);
}

TEST_F(SbrSeats, EveryBlobAndImageIsGivenBack)
{
    // The counts are taken before anything is made, so any blob, image or equalised copy left
    // alive afterwards shows up as a difference.
    const long blobsBefore = Tarvo::Support::Internal::BlobLiveCount();
    const auto imagesBefore = RaskControlLiveImages();
    const auto copiesBefore = RaskControlDerivedPlanes();
    start(SbrConf(50, kContrast));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(analyse({{10, 20, 110, 120}, 1, 0.9}, {{150, 20, 250, 120}, 2, 0.9})) << log.dump();
    stopAndDestroy();
    // The recorder still holds the published lists, so it is cleared before counting.
    recorder.clear();
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), blobsBefore);
    EXPECT_EQ(RaskControlLiveImages(), imagesBefore);
    EXPECT_EQ(RaskControlDerivedPlanes(), copiesBefore) << "an equalised copy outlived its frame";
}

} // namespace
} // namespace sbr_testing
