/*
 * Checks the life of a spec_udata record. create takes a reference to the frame and starts the
 * record's own count at 1, with repeat 1, state 0, empty lists and a reserved primary capacity.
 * retain and release return the count after the change, and the release that reaches 0 frees the
 * record and its frame reference. context bundles the three callbacks with the record, and
 * dublicate fills a second context with a fresh record for the same frame instead of sharing the
 * source. The ObservationTest base compares the blob and user data live counts at the end of each
 * test, so every reference taken here must be given back.
 */
#include "observation_kit.h"

#include <thread>

namespace {

using namespace observation_testing;
using Tarvo::Support::AnprUnit::Internal::SpecUdataLiveCount;

class SpecUdata : public ObservationTest {};

TEST_F(SpecUdata, StartsWithOneReferenceToItsFrame)
{
    int deleted = 0;
    blob_ptr frame = test_frame::make(40, &deleted);
    // Measured after the frame exists, so the later check counts only the frame's deletion.
    const long before = Tarvo::Support::Internal::BlobLiveCount();
    spec_udata* u = spec_udata::create(frame.get());
    EXPECT_EQ(u->frame.get(), frame.get());
    EXPECT_EQ(u->refs.load(), 1);
    EXPECT_EQ(u->repeat, 1);
    EXPECT_EQ(u->state, 0);
    EXPECT_TRUE(u->primary.empty());
    EXPECT_GE(u->primary.capacity(), spec_udata::kPrimaryCapacity);
    EXPECT_TRUE(u->secondary.empty());
    EXPECT_EQ(u->text[0], L'\0');

    frame.reset(); // the user data's reference keeps the frame
    EXPECT_EQ(deleted, 0);
    // The last release returns 0 and drops the record's frame reference, which was the only one
    // left, so the frame is deleted.
    EXPECT_EQ(spec_udata::release(u, 0, nullptr), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), before - 1);
}

TEST_F(SpecUdata, RetainAndReleaseCount)
{
    int deleted = 0;
    blob_ptr frame = test_frame::make(40, &deleted);
    spec_udata* u = spec_udata::create(frame.get());
    // Read after create, so the checks below count only this record.
    const long live = SpecUdataLiveCount();
    EXPECT_EQ(spec_udata::retain(u, nullptr), 2);
    EXPECT_EQ(spec_udata::retain(u, nullptr), 3);
    EXPECT_EQ(spec_udata::release(u, 0, nullptr), 2);
    EXPECT_EQ(spec_udata::release(u, 0, nullptr), 1);
    EXPECT_EQ(SpecUdataLiveCount(), live); // retain then release leaves it alive
    EXPECT_EQ(spec_udata::release(u, 0, nullptr), 0);
    EXPECT_EQ(SpecUdataLiveCount(), live - 1);
    frame.reset();
    EXPECT_EQ(deleted, 1); // dropped exactly once
}

TEST_F(SpecUdata, NullUserDataIsIgnored)
{
    // Both calls accept null and report it as count 0.
    EXPECT_EQ(spec_udata::retain(nullptr, nullptr), 0);
    EXPECT_EQ(spec_udata::release(nullptr, 0, nullptr), 0);
}

TEST_F(SpecUdata, ContextNamesTheThreeFunctions)
{
    blob_ptr frame = test_frame::make(40);
    udata_ptr u = newUdata(frame.get());
    const rask_ucontext c = spec_udata::context(u.get());
    EXPECT_EQ(c.duplicate, &spec_udata::dublicate);
    EXPECT_EQ(c.retain, &spec_udata::retain);
    EXPECT_EQ(c.release, &spec_udata::release);
    EXPECT_EQ(c.reserved, nullptr);
    EXPECT_EQ(c.udata, u.get());
}

TEST_F(SpecUdata, DublicateGivesAFreshRecordForTheSameFrame)
{
    blob_ptr frame = test_frame::make(40);
    udata_ptr source = newUdata(frame.get());
    source->primary.push_back(obs(40));
    source->repeat = 9;
    source->state = 5;
    int marker = 0;
    rask_ucontext src = spec_udata::context(source.get());
    // A value in reserved lets the test show that dublicate carries it into the destination.
    src.reserved = &marker;
    rask_ucontext dst{};
    ASSERT_EQ(spec_udata::dublicate(&src, &dst, nullptr), 0);

    EXPECT_EQ(dst.duplicate, src.duplicate);
    EXPECT_EQ(dst.retain, src.retain);
    EXPECT_EQ(dst.release, src.release);
    EXPECT_EQ(dst.reserved, &marker);
    // The fresh record is adopted, so its single reference is released at the end of the test.
    udata_ptr copy(static_cast<spec_udata*>(dst.udata));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->frame.get(), frame.get());
    EXPECT_EQ(copy->refs.load(), 1);
    // repeat, state and the lists start afresh rather than taking the source's 9, 5 and one
    // observation.
    EXPECT_EQ(copy->repeat, 1);
    EXPECT_EQ(copy->state, 0);
    EXPECT_TRUE(copy->primary.empty());
    EXPECT_GE(copy->primary.capacity(), spec_udata::kPrimaryCapacity);
    EXPECT_EQ(source->refs.load(), 1); // the source keeps its own count
    EXPECT_EQ(source->primary.size(), 1u);
}

TEST_F(SpecUdata, DublicateWithoutUserDataCopiesTheFields)
{
    rask_ucontext src = spec_udata::context(nullptr);
    rask_ucontext dst{};
    EXPECT_EQ(spec_udata::dublicate(&src, &dst, nullptr), 0);
    EXPECT_EQ(dst.release, &spec_udata::release);
    EXPECT_EQ(dst.udata, nullptr);
    // A missing source or destination context is refused with -1.
    EXPECT_EQ(spec_udata::dublicate(nullptr, &dst, nullptr), -1);
    EXPECT_EQ(spec_udata::dublicate(&src, nullptr, nullptr), -1);
}

// The recogniser may keep results on several threads' behalf only through
// the atomic count: concurrent retains and releases free the record once.
TEST_F(SpecUdata, ConcurrentRetainAndReleaseFreeOnce)
{
    int deleted = 0;
    blob_ptr frame = test_frame::make(40, &deleted);
    spec_udata* u = spec_udata::create(frame.get());
    frame.reset();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Each thread's share is taken up front, so the count goes from 1 to 5. The threads' paired
    // calls leave it at 5, each thread's last release brings it down to 1, and the test's own
    // release frees the record.
    for (int t = 0; t < kThreads; ++t)
        spec_udata::retain(u, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([u] {
            for (int i = 0; i < kRounds; ++i) {
                spec_udata::retain(u, nullptr);
                spec_udata::release(u, 0, nullptr);
            }
            spec_udata::release(u, 0, nullptr);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The frame is deleted only by the final release, which shows that no thread's release reached
    // 0 early.
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(spec_udata::release(u, 0, nullptr), 0);
    EXPECT_EQ(deleted, 1);
}

} // namespace
