/*
 * Tests the VSR/TRACK blob made by Blob__CreateVsrTrack: its texts, the reader's interface
 * lookups, how the seat enumerator walks, ends and restarts, the largest seat count a track
 * accepts, and seats as plain copyable values. Each test adopts a new track into a blob_ptr and
 * reaches the typed reader through readerOf. The fixture takes the live blob count when it is
 * built and compares it again when it ends, so every test has to give back every reference it
 * takes.
 */
#include "blob/vsr_seat_enumerator.h"
#include "blob/vsr_track_blob.h"

#include "tarvo/support/blob/blob_ptr.h"
#include "tarvo/support/blob/destroyable_ptr.h"

#include <plenar_testing/log_capture.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tarvo::rect2_i16;
using Tarvo::vsr_belt_status;
using Tarvo::vsr_seat_enumerator_like;
using Tarvo::vsr_track_reader_like;
using Tarvo::Support::Blob__CreateVsrTrack;
using Tarvo::Support::blob_ptr;
using Tarvo::Support::destroyable_ptr;
using Tarvo::Support::vsr_seat;
using Tarvo::Support::Internal::BlobLiveCount;

class VsrTrack : public ::testing::Test {
protected:
    // A count that differs from the one taken at construction means the test kept a blob alive or
    // released one too many.
    ~VsrTrack() override { EXPECT_EQ(BlobLiveCount(), mLiveAtStart) << "a blob reference leaked or was lost"; }

    // The reader is embedded in the blob (see the first test), so it needs no release here. There
    // is no null check, so this is only used on tracks the test has just made.
    static vsr_track_reader_like* readerOf(Tarvo::blob_like* track)
    {
        return static_cast<vsr_track_reader_like*>(track->createReader()->queryLike("vsr_track_reader_like"));
    }

    // Initialised before the test body runs, so it counts only the blobs that were alive before
    // the test.
    long mLiveAtStart = BlobLiveCount();
};

TEST_F(VsrTrack, BlobTextsAndReaderNames)
{
    // Timestamp 123456 and an empty seat list.
    blob_ptr track = blob_ptr::adopt(Blob__CreateVsrTrack(123456, {}));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->getTs(), 123456u);
    EXPECT_STREQ(track->getFormat(), "VSR/TRACK");
    EXPECT_STREQ(track->getRef(), "");

    Tarvo::blob_reader_like* reader = track->createReader();
    ASSERT_NE(reader, nullptr);
    // A second call returns the same pointer because the reader lives inside the blob. For the
    // same reason its destroy releases nothing.
    EXPECT_EQ(track->createReader(), reader); // embedded: no allocation
    reader->destroy();                        // does nothing
    // The lookup is by exact name: the typed name and "like" give the typed interface, and the
    // base names give the reader itself. Null and a name with different case give null.
    void* typed = reader->queryLike("vsr_track_reader_like");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(reader->queryLike("like"), typed);
    EXPECT_EQ(reader->queryConstLike("blob_reader_like"), static_cast<const void*>(reader));
    EXPECT_EQ(reader->queryLike("destroyable_like"), static_cast<void*>(reader));
    EXPECT_EQ(reader->queryLike(nullptr), nullptr);
    EXPECT_EQ(reader->queryLike("Vsr_track_reader_like"), nullptr);
    // From the typed interface, a lookup of the base name leads back to the same reader.
    EXPECT_EQ(static_cast<Tarvo::like*>(typed)->queryLike("blob_reader_like"), static_cast<void*>(reader));
}

TEST_F(VsrTrack, SeatsEnumerateInCreationOrder)
{
    const rect2_i16 left{10, 20, 60, 90};
    const rect2_i16 right{70, 20, 120, 90};
    // Two seats with different boxes, weights and belt statuses, so the order of enumeration can
    // be seen.
    std::vector<vsr_seat> seats{vsr_seat(left, 0.75f, vsr_belt_status{1}), vsr_seat(right, 0.5f, vsr_belt_status{2})};
    blob_ptr track = blob_ptr::adopt(Blob__CreateVsrTrack(5, std::move(seats)));
    auto* reader = readerOf(track.get());
    EXPECT_EQ(reader->getSeatCount(), 2u);

    destroyable_ptr<vsr_seat_enumerator_like> e(reader->getSeats());
    ASSERT_TRUE(e);
    // Every interface name the enumerator answers to resolves to the same object.
    for (const char* name : {"vsr_seat_enumerator_like", "enumerator_like", "destroyable_like", "like"})
        EXPECT_EQ(e->queryLike(name), static_cast<void*>(e.get())) << name;
    // Until the first moveNext, current is null.
    EXPECT_EQ(e->getCurrent(), nullptr); // before the first seat

    struct row {
        rect2_i16 bbox;
        float beltWeight;
        std::uint8_t beltStatus;
    };
    // Two passes: after the enumerator runs off the end, reset must put it back before the first
    // seat so the second pass sees the same rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (const row r : {row{left, 0.75f, 1}, row{right, 0.5f, 2}}) {
            ASSERT_TRUE(e->moveNext());
            Tarvo::vsr_seat_like* seat = e->getCurrent();
            ASSERT_NE(seat, nullptr);
            EXPECT_EQ(*seat->getBbox(), r.bbox);
            EXPECT_EQ(seat->getBeltWeight(), r.beltWeight);
            EXPECT_EQ(seat->getBeltStatus(), r.beltStatus);
            // Role and phone are not evaluated.
            EXPECT_EQ(seat->getRoleStatus(), 0);
            EXPECT_EQ(seat->getRoleWeight(), -1.0f);
            EXPECT_EQ(seat->getPhoneStatus(), 0);
            EXPECT_EQ(seat->getPhoneWeight(), -1.0f);
            EXPECT_EQ(seat->queryLike("vsr_seat_like"), seat);
            EXPECT_EQ(seat->queryLike("like"), seat);
        }
        // Past the last seat, moveNext stays false and current is null again.
        EXPECT_FALSE(e->moveNext());
        EXPECT_EQ(e->getCurrent(), nullptr);
        e->reset(); // and again from the first seat
    }

    // Each getSeats call makes a separate enumerator with its own position.
    destroyable_ptr<vsr_seat_enumerator_like> other(reader->getSeats());
    EXPECT_NE(other.get(), e.get());
}

TEST_F(VsrTrack, NoSeats)
{
    blob_ptr track = blob_ptr::adopt(Blob__CreateVsrTrack(5, {}));
    auto* reader = readerOf(track.get());
    // With an empty list the count is 0, and the enumerator ends at its first step.
    EXPECT_EQ(reader->getSeatCount(), 0u);
    destroyable_ptr<vsr_seat_enumerator_like> e(reader->getSeats());
    EXPECT_FALSE(e->moveNext());
    EXPECT_EQ(e->getCurrent(), nullptr);
}

// The enumerator's 16-bit position stands before the first seat at 0xFFFF;
// with 65535 seats it could not tell "past the end" from "before the first"
// and would start over. Such a track is refused.
TEST_F(VsrTrack, SeatLimitOfTheSixteenBitPosition)
{
    // This is one less than 0xFFFF, the value that stands for "before the first".
    EXPECT_EQ(Tarvo::Support::vsr_track_blob::kMaxSeats, 65534u);
    struct row {
        std::size_t seats;
        bool made;
    };
    // 65534 is the largest accepted count. 65535 and 65536 are refused with a level 1 line that
    // names the count.
    for (const row r : {row{65534, true}, row{65535, false}, row{65536, false}}) {
        std::vector<vsr_seat> seats(r.seats, vsr_seat(rect2_i16{}, 0.1f, vsr_belt_status{0}));
        // The capture is per row, so each refusal is looked for only among the lines written for
        // that row.
        plenar_testing::log_capture log;
        blob_ptr track = blob_ptr::adopt(Blob__CreateVsrTrack(1, std::move(seats)));
        EXPECT_EQ(static_cast<bool>(track), r.made) << r.seats;
        if (!track) {
            EXPECT_TRUE(log.has(1, "Blob__CreateVsrTrack", "fail: kS_INVALID_PARAMS (seats:" + std::to_string(r.seats) + ")"))
                << log.dump();
            continue;
        }
        auto* reader = readerOf(track.get());
        destroyable_ptr<vsr_seat_enumerator_like> e(reader->getSeats());
        std::size_t seen = 0;
        // The bound seen <= r.seats ends the loop if the enumerator starts over instead of
        // stopping. A wrap then shows as seen == r.seats + 1 rather than as an endless loop.
        while (seen <= r.seats && e->moveNext())
            ++seen;
        EXPECT_EQ(seen, r.seats);
        EXPECT_FALSE(e->moveNext());
    }
}

TEST_F(VsrTrack, SeatsAreValuesCopiedFreely)
{
    vsr_seat a(rect2_i16{1, 2, 3, 4}, 0.9f, vsr_belt_status{2});
    // Copies are independent: changing b's box leaves a untouched.
    vsr_seat b = a;
    b.bbox.left = 100;
    EXPECT_EQ(a.getBbox()->left, 1);
    EXPECT_EQ(b.getBbox()->left, 100);
    EXPECT_EQ(b.getBeltWeight(), 0.9f);
    // The copy answers queries with its own address, not the original's.
    EXPECT_EQ(b.queryLike("vsr_seat_like"), static_cast<Tarvo::vsr_seat_like*>(&b));
}

} // namespace
