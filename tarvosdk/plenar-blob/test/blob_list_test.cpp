/*
 * Tests blob_list_builder and the lists it builds. pushBlob collects items and takes a reference
 * on each one. build moves the texts and items into a new list and leaves the builder empty. Each
 * built list hands out independent readers whose blob_list_reader_like face walks the items with
 * moveNext and getCurrent and can be reset. The tests cover the faces each object answers,
 * reference ownership across build and destroy, reader behaviour at both ends, the item limit and
 * concurrent reading.
 */
#include "blob_probe.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/status.h"
#include "tarvo/support/blob/blob_list.h"
#include "tarvo/support/blob/blob_list_builder.h"

#include <plenar_testing/log_capture.h>

#include <thread>
#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_builder_like;
using Tarvo::blob_like;
using Tarvo::blob_list_builder_like;
using Tarvo::blob_list_reader_like;
using Tarvo::blob_reader_like;
using Tarvo::Support::blob_list_builder;

using BlobList = BlobTest;

destroyable_ptr<blob_list_builder> newBuilder(const char* ref = "r", const char* format = "LIST")
{
    // Every builder made here uses ts 5.
    return destroyable_ptr<blob_list_builder>(new blob_list_builder(5, ref, format));
}

// Every item of `list`, in order, through a fresh reader.
std::vector<blob_like*> itemsOf(blob_like* list)
{
    destroyable_ptr<blob_reader_like> reader(list->createReader());
    auto* items = face<blob_list_reader_like>(reader.get(), "blob_list_reader_like");
    std::vector<blob_like*> result;
    while (items->moveNext())
        result.push_back(items->getCurrent());
    return result;
}

TEST_F(BlobList, BuilderAndReaderFaces)
{
    auto builder = newBuilder();
    // The list face and the builder face are distinct pointers. "like" must give the list face,
    // and "destroyable_like" must give the builder face.
    void* listFace = static_cast<blob_list_builder_like*>(builder.get());
    void* builderFace = static_cast<blob_builder_like*>(builder.get());
    EXPECT_EQ(builder->queryLike("blob_list_builder_like"), listFace);
    EXPECT_EQ(builder->queryLike("like"), listFace);
    EXPECT_EQ(builder->queryLike("blob_builder_like"), builderFace);
    EXPECT_EQ(builder->queryLike("destroyable_like"), builderFace);
    EXPECT_EQ(builder->queryLike(nullptr), nullptr);
    EXPECT_EQ(builder->queryConstLike("Blob_builder_like"), nullptr);

    blob_ptr list = own(builder->build());
    destroyable_ptr<blob_reader_like> reader(list->createReader());
    ASSERT_TRUE(reader);
    void* readerFace = reader.get();
    void* itemsFace = reader->queryLike("blob_list_reader_like");
    ASSERT_NE(itemsFace, nullptr);
    // The list-reader face is a separate pointer from the reader itself. Querying it for
    // "blob_reader_like" must lead back to the reader.
    EXPECT_NE(itemsFace, readerFace);
    EXPECT_EQ(reader->queryLike("like"), itemsFace);
    EXPECT_EQ(reader->queryConstLike("blob_reader_like"), readerFace);
    EXPECT_EQ(reader->queryLike("destroyable_like"), readerFace);
    EXPECT_EQ(reader->queryLike(nullptr), nullptr);
    EXPECT_EQ(static_cast<blob_list_reader_like*>(itemsFace)->queryLike("blob_reader_like"), readerFace);
}

TEST_F(BlobList, BuildMovesTextsAndItemsThenLeavesBuilderEmpty)
{
    bool aDead = false, bDead = false;
    blob_ptr a = own(probe_blob::make(1, "FRAME/I420", true, &aDead));
    blob_ptr b = own(probe_blob::make(2, "ANPR/TRACK", true, &bDead));
    auto builder = newBuilder("ref-text", "MY/LIST");
    plenar_testing::log_capture log;
    // A null item is refused with kS_FAILED and produces no log line.
    EXPECT_EQ(builder->pushBlob(nullptr), Tarvo::kS_FAILED);
    EXPECT_EQ(log.lines().size(), 0u) << log.dump();
    EXPECT_EQ(builder->pushBlob(a.get()), Tarvo::kS_OK);
    EXPECT_EQ(builder->pushBlob(b.get()), Tarvo::kS_OK);
    EXPECT_EQ(builder->pushBlob(a.get()), Tarvo::kS_OK); // the same blob twice is two items

    blob_ptr list = own(builder->build());
    EXPECT_EQ(list->getTs(), 5u);
    EXPECT_STREQ(list->getRef(), "ref-text");
    EXPECT_STREQ(list->getFormat(), "MY/LIST");
    EXPECT_EQ(itemsOf(list.get()), (std::vector<blob_like*>{a.get(), b.get(), a.get()}));

    // The builder keeps nothing: a second build is an empty list with empty texts.
    blob_ptr again = own(builder->build());
    EXPECT_STREQ(again->getRef(), "");
    EXPECT_STREQ(again->getFormat(), "");
    EXPECT_TRUE(itemsOf(again.get()).empty());
    builder.reset(); // destroying the builder does not touch the built list's items

    a.reset();
    b.reset();
    EXPECT_FALSE(aDead); // the list still holds them
    EXPECT_FALSE(bDead);
    list.reset();
    EXPECT_TRUE(aDead);
    EXPECT_TRUE(bDead);
}

TEST_F(BlobList, DestroyingAnUnbuiltBuilderReleasesItsItems)
{
    bool dead = false;
    Tarvo::blob_like* a = probe_blob::make(1, "X", true, &dead);
    auto builder = newBuilder();
    EXPECT_EQ(builder->pushBlob(a), Tarvo::kS_OK);
    // After this release, only the builder's reference keeps a alive, so destroying the builder
    // must end it.
    a->release();
    EXPECT_FALSE(dead);
    builder.reset();
    EXPECT_TRUE(dead);
}

TEST_F(BlobList, ReaderProtocol)
{
    blob_ptr items[3];
    auto builder = newBuilder();
    for (auto& item : items) {
        item = own(probe_blob::make(1, "X"));
        builder->pushBlob(item.get());
    }
    blob_ptr list = own(builder->build());

    destroyable_ptr<blob_reader_like> first(list->createReader());
    destroyable_ptr<blob_reader_like> second(list->createReader());
    ASSERT_NE(first.get(), second.get()); // independent readers
    auto* r1 = face<blob_list_reader_like>(first.get(), "blob_list_reader_like");
    auto* r2 = face<blob_list_reader_like>(second.get(), "blob_list_reader_like");

    EXPECT_EQ(r1->getCurrent(), nullptr); // before the first item
    for (auto& item : items) {
        ASSERT_TRUE(r1->moveNext());
        EXPECT_EQ(r1->getCurrent(), item.get());
    }
    EXPECT_TRUE(r2->moveNext()); // unaffected by r1
    EXPECT_EQ(r2->getCurrent(), items[0].get());

    // Past the end it stays there, however often it is asked.
    for (int i = 0; i < 600; ++i) {
        ASSERT_FALSE(r1->moveNext()) << i;
        ASSERT_EQ(r1->getCurrent(), nullptr) << i;
    }
    // reset returns the reader to before the first item, so getCurrent is null until the next
    // moveNext.
    r1->reset();
    EXPECT_EQ(r1->getCurrent(), nullptr);
    ASSERT_TRUE(r1->moveNext());
    EXPECT_EQ(r1->getCurrent(), items[0].get());
}

TEST_F(BlobList, EmptyListReadsNothing)
{
    blob_ptr list = own(newBuilder()->build());
    destroyable_ptr<blob_reader_like> reader(list->createReader());
    auto* items = face<blob_list_reader_like>(reader.get(), "blob_list_reader_like");
    EXPECT_FALSE(items->moveNext());
    EXPECT_EQ(items->getCurrent(), nullptr);
}

// The reader's 8-bit position stands before the first item at 255; a list
// longer than the position can tell apart would wrap back to its first item
// (or, at 256 items, hand out item 255 as item 0's successor forever). The
// builder refuses items past the limit instead.
TEST_F(BlobList, ItemLimitOfTheEightBitPosition)
{
    EXPECT_EQ(Tarvo::Support::blob_list::kMaxItems, 254u);
    struct row {
        int pushes;
        int accepted;
    };
    // Every push after the 254th fails and logs once. For example, 256 pushes give 254 accepted
    // items and 2 log lines.
    for (const row r : {row{254, 254}, row{255, 254}, row{256, 254}}) {
        blob_ptr item = own(probe_blob::make(1, "X"));
        auto builder = newBuilder();
        plenar_testing::log_capture log;
        int accepted = 0;
        for (int i = 0; i < r.pushes; ++i) {
            const int status = builder->pushBlob(item.get());
            if (status == Tarvo::kS_OK)
                ++accepted;
            else
                EXPECT_EQ(status, Tarvo::kS_FAILED);
        }
        EXPECT_EQ(accepted, r.accepted) << r.pushes;
        EXPECT_EQ(log.count(1, "pushBlob", "fail: kS_FAILED (list full, 254 items)"),
                  static_cast<std::size_t>(r.pushes - r.accepted))
            << log.dump();

        blob_ptr list = own(builder->build());
        destroyable_ptr<blob_reader_like> reader(list->createReader());
        auto* items = face<blob_list_reader_like>(reader.get(), "blob_list_reader_like");
        int seen = 0;
        // seen <= 1000 bounds the loop if the reader ever wrapped around, so the test fails
        // instead of running forever.
        while (items->moveNext() && seen <= 1000) {
            ASSERT_EQ(items->getCurrent(), item.get());
            ++seen;
        }
        EXPECT_EQ(seen, r.accepted) << r.pushes;
        EXPECT_FALSE(items->moveNext()); // and it stays past the end
        EXPECT_EQ(items->getCurrent(), nullptr);
    }
}

// Each thread enumerates the shared list with its own reader.
TEST_F(BlobList, ThreadsEnumerateWithTheirOwnReaders)
{
    blob_ptr a = own(probe_blob::make(1, "A"));
    blob_ptr b = own(probe_blob::make(2, "B"));
    auto builder = newBuilder();
    builder->pushBlob(a.get());
    builder->pushBlob(b.get());
    blob_ptr list = own(builder->build());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads capture list, a and b by reference; those stay alive because every thread is
        // joined before they go out of scope.
        threads.emplace_back([&] {
            for (int r = 0; r < 2000; ++r) {
                // Each iteration takes its own handle on the shared list before reading it.
                blob_ptr held = list;
                auto seen = itemsOf(held.get());
                ASSERT_EQ(seen, (std::vector<blob_like*>{a.get(), b.get()}));
            }
        });
    }
    for (auto& t : threads)
        t.join();
}

} // namespace
