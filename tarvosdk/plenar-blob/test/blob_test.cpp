/*
 * Tests the reference-counted blob base through probe_blob: its stored fields and the names it
 * answers, deletion on the last release, the blob_ptr ownership operations, the format text
 * constants, and retain and release from many threads at once. Each TEST_F runs in the BlobTest
 * fixture, whose destructor compares the library's live-blob count with the count taken when the
 * fixture was built, so every test must give back each reference it takes. The raw-pointer tests
 * balance make's reference by hand; the others hand it to own() so a blob_ptr releases it.
 */
#include "blob_probe.h"

#include "tarvo/support/blob/blob_formats.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::Support::Internal::BlobLiveCount;

using BlobBase = BlobTest;

TEST_F(BlobBase, FieldsAndNames)
{
    blob_ptr b = own(probe_blob::make(42, "FRAME/I420", true, nullptr, "cam-1"));
    EXPECT_EQ(b->getTs(), 42u);
    EXPECT_STREQ(b->getFormat(), "FRAME/I420");
    EXPECT_STREQ(b->getRef(), "cam-1");

    // The blob answers its own names with its own address, so the table compares raw pointers. A
    // null name gives null, names are case-sensitive ("Like" is refused), and the blob itself
    // answers neither the reader nor the destroyable name.
    void* self = static_cast<void*>(b.get());
    struct row {
        const char* name;
        void* expected;
    };
    const row rows[] = {
        {"blob_like", self},      {"shareable_like", self}, {"like", self},
        {nullptr, nullptr},       {"Like", nullptr},        {"blob_reader_like", nullptr},
        {"destroyable_like", nullptr},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(b->queryLike(r.name), r.expected) << (r.name ? r.name : "(null)");
        // Both query forms must agree for every row; the null row is labelled "(null)" because a
        // null const char* cannot be streamed.
        EXPECT_EQ(b->queryConstLike(r.name), r.expected) << (r.name ? r.name : "(null)");
    }
}

TEST_F(BlobBase, LastReleaseDeletesOnce)
{
    bool destroyed = false;
    // make hands back one reference and the live count rises by one. Two retains bring it to 3 and
    // two releases back to 1, so only the third release deletes.
    Tarvo::blob_like* b = probe_blob::make(1, "X", true, &destroyed);
    EXPECT_EQ(BlobLiveCount(), mLiveAtStart + 1);
    b->retain();
    b->retain();
    b->release();
    b->release();
    EXPECT_FALSE(destroyed);
    b->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(BlobBase, BlobPtrRetainsCopiesAndAdopts)
{
    bool destroyed = false;
    Tarvo::blob_like* raw = probe_blob::make(1, "X", true, &destroyed);
    {
        blob_ptr adopted = own(raw); // count 1, the builder's reference
        blob_ptr copy = adopted;     // 2
        // Moving passes the reference on without touching the count, which stays 2, and leaves
        // copy empty.
        blob_ptr moved = std::move(copy);
        EXPECT_FALSE(copy);
        blob_ptr retained(raw); // 3
        retained.reset();       // 2
        // detach gives up moved's reference without releasing it, so the explicit release below
        // balances it. The reference left is adopted's, dropped at scope end, which deletes the
        // blob.
        Tarvo::blob_like* detached = moved.detach();
        EXPECT_EQ(detached, raw);
        detached->release(); // 1
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(BlobFormats, Texts)
{
    EXPECT_STREQ(Tarvo::Support::kBLOB_FRAME, "FRAME");
    EXPECT_STREQ(Tarvo::Support::kBLOB_ANPR_TRACK, "ANPR/TRACK");
    EXPECT_STREQ(Tarvo::Support::kBLOB_LIST, "LIST");
    EXPECT_STREQ(Tarvo::Support::kBLOB_ANPR_SCENE, "ANPR/SCENE");
    EXPECT_STREQ(Tarvo::Support::kBLOB_MMR_TRACK, "MMR/TRACK");
    EXPECT_STREQ(Tarvo::Support::kBLOB_VSR_TRACK, "VSR/TRACK");
}

// Many threads retain and release one blob at once; then each of them gives
// up its last reference at the same moment. Before its release every thread
// reads the blob's heap-held text, so a release that did not order those
// reads before the delete would show up under the thread sanitizer.
TEST_F(BlobBase, ConcurrentRetainReleaseDeletesExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    // Each of the 20 trials repeats the race on a new blob. Every thread does kRounds / 100 = 200
    // retain/release pairs.
    for (int trial = 0; trial < 20; ++trial) {
        bool destroyed = false;
        Tarvo::blob_like* b = probe_blob::make(7, "ANPR/TRACK", true, &destroyed,
                                               std::string(64, 'r')); // beyond the short-string buffer
        // make's reference plus 7 retains gives 8, one per thread, so only the last of the eight
        // final releases deletes.
        for (int i = 1; i < kThreads; ++i)
            b->retain(); // one reference per thread
        std::atomic<int> ready{0};
        std::atomic<std::size_t> seen{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                // Spin barrier: each thread counts itself in, then busy-waits until all 8 have
                // arrived, so the loops and final releases overlap.
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                for (int r = 0; r < kRounds / 100; ++r) {
                    b->retain();
                    b->release();
                }
                // The ref is read while this thread still holds its reference; 8 threads times 64
                // characters must add up to 512.
                seen.fetch_add(std::strlen(b->getRef()), std::memory_order_relaxed);
                b->release();
            });
        }
        for (auto& t : threads)
            t.join();
        // The destructor ran in whichever thread released last; the joins order its write before
        // this read.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(seen.load(), std::size_t{64} * kThreads);
    }
}

TEST_F(BlobBase, ConcurrentHoldersKeepBlobAlive)
{
    bool destroyed = false;
    blob_ptr b = own(probe_blob::make(7, "FRAME", true, &destroyed));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // Each copy retains and its scope end releases, while b keeps the test's own reference, so
        // the count never reaches zero here. A failed ASSERT only returns from the lambda.
        threads.emplace_back([&] {
            for (int r = 0; r < 10000; ++r) {
                blob_ptr copy = b; // retain on copy, release on scope end
                ASSERT_STREQ(copy->getFormat(), "FRAME");
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(destroyed);
    // Dropping b's reference, the last one, deletes the blob.
    b.reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
