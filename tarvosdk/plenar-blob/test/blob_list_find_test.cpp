/*
 * Tests the two lookups over a blob list. BlobListFindFirst writes the first item whose format
 * starts with the prefix, or the first item when the prefix is null, and returns whether it found
 * one. BlobListFindLast takes up to four prefix/out pairs and gives each item to the first
 * non-null prefix it matches; each out receives the last item given to it. Both functions leave
 * unmatched outs untouched, hand back borrowed pointers and log nothing on a plain miss. They
 * refuse null arguments and non-list blobs with a log line.
 */
#include "blob_probe.h"

#include "tarvo/support/blob/blob_list_builder.h"
#include "tarvo/support/blob/blob_list_find.h"

#include <plenar_testing/log_capture.h>

#include <initializer_list>

namespace {

using namespace blob_testing;
using Tarvo::blob_like;
using Tarvo::Support::BlobListFindFirst;
using Tarvo::Support::BlobListFindLast;

class BlobListFind : public BlobTest {
protected:
    blob_ptr makeList(std::initializer_list<blob_like*> items)
    {
        // Every list built here has ts 77 and an empty reference.
        destroyable_ptr<Tarvo::Support::blob_list_builder> builder(new Tarvo::Support::blob_list_builder(77, "", "LIST"));
        for (auto* item : items)
            builder->pushBlob(item);
        return own(builder->build());
    }

    // mmr is left out of most lists so it can serve as a sentinel value. bareFrame is a blob that
    // is not a list.
    blob_ptr frameA = own(probe_blob::make(1, "FRAME/I420"));
    blob_ptr track = own(probe_blob::make(2, "ANPR/TRACK"));
    blob_ptr frameB = own(probe_blob::make(3, "FRAME/BGR"));
    blob_ptr mmr = own(probe_blob::make(4, "MMR/TRACK"));
    blob_ptr bareFrame = own(probe_blob::make(9, "FRAME"));
};

TEST_F(BlobListFind, FirstByPrefix)
{
    blob_ptr list = makeList({frameA.get(), track.get(), frameB.get()});
    struct row {
        const char* format;
        bool found;
        blob_like* expected;
    };
    // Matching is a plain string-prefix test. "FRAME" also matches frameB, but frameA comes first,
    // so frameA is the result.
    const row rows[] = {
        {"FRAME", true, frameA.get()},
        {"FRAME/BGR", true, frameB.get()},
        {"ANPR", true, track.get()},
        {"ANPR/TRACK", true, track.get()},
        {"", true, frameA.get()},       // the empty prefix matches every blob
        {nullptr, true, frameA.get()},  // no prefix: the first item
        {"FRAME/I420/X", false, nullptr}, // longer than every format
        {"frame", false, nullptr},      // case counts
        {"MMR/TRACK", false, nullptr},
    };
    plenar_testing::log_capture log;
    for (const auto& r : rows) {
        // out starts at mmr, so a miss that leaves out alone can be told apart from one that
        // writes null.
        blob_like* sentinel = mmr.get();
        blob_like* out = sentinel;
        EXPECT_EQ(BlobListFindFirst(list.get(), r.format, &out), r.found) << (r.format ? r.format : "(null)");
        EXPECT_EQ(out, r.found ? r.expected : sentinel) << (r.format ? r.format : "(null)");
    }
    // Neither finds nor misses write any log line.
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(BlobListFind, EmptyListFindsNothingAndLogsNothing)
{
    blob_ptr list = makeList({});
    plenar_testing::log_capture log;
    blob_like* out = mmr.get();
    EXPECT_FALSE(BlobListFindFirst(list.get(), nullptr, &out));
    EXPECT_EQ(out, mmr.get());
    EXPECT_FALSE(BlobListFindLast(list.get(), "FRAME", &out));
    EXPECT_EQ(out, mmr.get());
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(BlobListFind, NotAListIsRefusedWithAWarning)
{
    blob_ptr unreadable = own(probe_blob::make(11, "ODD", /*readable=*/false));
    struct row {
        blob_like* subject;
        const char* message;
    };
    const row rows[] = {
        {bareFrame.get(), "fail: kS_UNSUPPORTED (blob_list_reader_like, ts:9, format:FRAME)"},
        {unreadable.get(), "fail: kS_UNSUPPORTED (blob_list_reader_like, ts:11, format:ODD)"},
    };
    for (const auto& r : rows) {
        plenar_testing::log_capture log;
        blob_like* out = nullptr;
        EXPECT_FALSE(BlobListFindFirst(r.subject, "FRAME", &out));
        // Both pairs write to the same out, which must stay null because the subject is refused.
        EXPECT_FALSE(BlobListFindLast(r.subject, "FRAME", &out, "ANPR/TRACK", &out));
        EXPECT_EQ(out, nullptr);
        // Each function logs the refusal once, naming the blob by its ts and format.
        EXPECT_TRUE(log.has(2, "BlobListFindFirst", r.message)) << log.dump();
        EXPECT_TRUE(log.has(2, "BlobListFindLast", r.message)) << log.dump();
    }
}

TEST_F(BlobListFind, NullArgumentsAreRefused)
{
    blob_ptr list = makeList({frameA.get()});
    plenar_testing::log_capture log;
    blob_like* out = nullptr;
    EXPECT_FALSE(BlobListFindFirst(nullptr, "FRAME", &out));
    EXPECT_FALSE(BlobListFindLast(nullptr, "FRAME", &out));
    // A null out pointer is refused just like a null list.
    EXPECT_FALSE(BlobListFindFirst(list.get(), "FRAME", nullptr));
    EXPECT_EQ(log.count(2, "BlobListFindFirst", "fail: kS_INVALID_PARAMS (aList)"), 1u) << log.dump();
    EXPECT_EQ(log.count(2, "BlobListFindLast", "fail: kS_INVALID_PARAMS (aList)"), 1u) << log.dump();
    EXPECT_EQ(log.count(2, "BlobListFindFirst", "fail: kS_INVALID_PARAMS (aOut)"), 1u) << log.dump();
}

TEST_F(BlobListFind, LastTakesTheLastMatchOfTheFirstMatchingPrefix)
{
    struct row {
        const char* name;
        std::initializer_list<blob_like*> items;
        const char* f1;
        const char* f2;
        const char* f3;
        const char* f4;
        bool found;
        blob_like* expected[4]; // null: the out pointer keeps its null
    };
    blob_like* const A = frameA.get();
    blob_like* const T = track.get();
    blob_like* const B = frameB.get();
    blob_like* const M = mmr.get();
    // In "broader prefix first", A (FRAME/I420) and B (FRAME/BGR) both match "FRAME", so both go
    // to out1 and the last one, B, remains. Nothing reaches "FRAME/I420". In "empty prefix takes
    // all", the "" prefix claims A, T and M, so out1 ends as M.
    const row rows[] = {
        {"track and last frame", {A, T, B}, "ANPR/TRACK", "FRAME", nullptr, nullptr, true, {T, B, nullptr, nullptr}},
        {"frame only", {A, B}, "ANPR/TRACK", "FRAME", nullptr, nullptr, true, {nullptr, B, nullptr, nullptr}},
        {"nothing matches", {M}, "ANPR/TRACK", "FRAME", nullptr, nullptr, false, {nullptr, nullptr, nullptr, nullptr}},
        // An item matching two prefixes lands only in the first.
        {"first prefix wins", {A, B}, "FRAME/I420", "FRAME", nullptr, nullptr, true, {A, B, nullptr, nullptr}},
        {"broader prefix first", {A, B}, "FRAME", "FRAME/I420", nullptr, nullptr, true, {B, nullptr, nullptr, nullptr}},
        // Null prefixes are skipped wherever they stand.
        {"null prefix between", {A, T, M}, nullptr, "MMR", nullptr, "ANPR", true, {nullptr, M, nullptr, T}},
        {"all four", {M, T, A, B}, "MMR", "ANPR", "FRAME/I420", "FRAME", true, {M, T, A, B}},
        {"empty prefix takes all", {A, T, M}, "", "FRAME", nullptr, nullptr, true, {M, nullptr, nullptr, nullptr}},
    };
    plenar_testing::log_capture log;
    for (const auto& r : rows) {
        blob_ptr list = makeList(r.items);
        // The outs start null, so a null entry in expected means that out was never written.
        blob_like* out[4] = {nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(BlobListFindLast(list.get(), r.f1, &out[0], r.f2, &out[1], r.f3, &out[2], r.f4, &out[3]), r.found)
            << r.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], r.expected[i]) << r.name << " out" << i + 1;
    }
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
}

TEST_F(BlobListFind, LastLeavesUnmatchedOutPointersAlone)
{
    blob_ptr list = makeList({frameA.get()});
    blob_like* track = mmr.get(); // stale value the caller forgot to clear
    blob_like* frame = nullptr;
    // The call returns true because "FRAME" matched, even though "ANPR/TRACK" matched nothing.
    EXPECT_TRUE(BlobListFindLast(list.get(), "ANPR/TRACK", &track, "FRAME", &frame));
    EXPECT_EQ(track, mmr.get());
    EXPECT_EQ(frame, frameA.get());
}

TEST_F(BlobListFind, ResultsAreBorrowed)
{
    bool dead = false;
    blob_like* item = probe_blob::make(1, "FRAME", true, &dead);
    blob_ptr list = makeList({item});
    // From here on, only the list keeps item alive.
    item->release();
    blob_like* out = nullptr;
    ASSERT_TRUE(BlobListFindFirst(list.get(), "FRAME", &out));
    EXPECT_EQ(out, item);
    list.reset(); // no reference was taken for the result
    EXPECT_TRUE(dead);
}

} // namespace
