/*
 * Tests BlobListCreate, which makes a new "LIST" blob with an empty reference from up to three
 * arguments. Null arguments are skipped. A list argument contributes its items one level deep, and
 * any other blob becomes an item itself. The new list takes a reference on each item. It fails and
 * keeps nothing when an item has no reader or when the items exceed what the list builder accepts.
 */
#include "blob_probe.h"

#include "tarvo/blob_list_like.h"
#include "tarvo/support/blob/blob_list.h"
#include "tarvo/support/blob/blob_list_builder.h"
#include "tarvo/support/blob/blob_list_create.h"

#include <plenar_testing/log_capture.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace blob_testing;
using Tarvo::blob_like;
using Tarvo::blob_list_reader_like;
using Tarvo::blob_reader_like;
using Tarvo::Support::BlobListCreate;

class BlobListCreateTest : public BlobTest {
protected:
    // These lists have ts 3 and reference "inner". The created list's own ts and reference show
    // that those texts are not carried over.
    static blob_ptr makeList(std::initializer_list<blob_like*> items, const char* format = "LIST")
    {
        destroyable_ptr<Tarvo::Support::blob_list_builder> builder(
            new Tarvo::Support::blob_list_builder(3, "inner", format));
        for (auto* item : items)
            builder->pushBlob(item);
        return own(builder->build());
    }

    // Reads the items through a fresh reader, so it does not disturb any other reader.
    static std::vector<blob_like*> itemsOf(blob_like* list)
    {
        destroyable_ptr<blob_reader_like> reader(list->createReader());
        auto* items = face<blob_list_reader_like>(reader.get(), "blob_list_reader_like");
        std::vector<blob_like*> result;
        while (items->moveNext())
            result.push_back(items->getCurrent());
        return result;
    }
};

TEST_F(BlobListCreateTest, FlattensListsOneLevelAndRetainsTheItems)
{
    bool fDead = false, tDead = false, mDead = false, nDead = false;
    blob_like* F = probe_blob::make(1, "FRAME/I420", true, &fDead);
    blob_like* T = probe_blob::make(2, "ANPR/TRACK", true, &tDead);
    blob_like* M = probe_blob::make(3, "MMR/TRACK", true, &mDead);
    blob_like* N = probe_blob::make(4, "X", true, &nDead);
    // N is released after nesting, so from here on only the nested list keeps N alive.
    blob_ptr nested = makeList({N});
    N->release();
    blob_ptr L = makeList({F, T, nested.get()});

    // 99 becomes the new list's timestamp, and the null third argument is skipped.
    blob_ptr created = own(BlobListCreate(99, L.get(), M, nullptr));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getTs(), 99u);
    EXPECT_STREQ(created->getFormat(), "LIST");
    EXPECT_STREQ(created->getRef(), "");
    // L's members are copied in, a list among them as it is; L is no item.
    EXPECT_EQ(itemsOf(created.get()), (std::vector<blob_like*>{F, T, nested.get(), M}));

    // The caller keeps its own references; each item gained one.
    F->release();
    T->release();
    M->release();
    nested.reset();
    L.reset();
    // Nothing has died, even though the caller dropped all of its references, so created must hold
    // a reference to each item.
    EXPECT_FALSE(fDead || tDead || mDead || nDead);
    // F, T, M, N, the nested list and the new list: L is gone, it was no item
    EXPECT_EQ(Tarvo::Support::Internal::BlobLiveCount(), mLiveAtStart + 6);
    created.reset();
    // Destroying created releases its items, and through the nested list this reaches N as well.
    EXPECT_TRUE(fDead && tDead && mDead && nDead);
}

TEST_F(BlobListCreateTest, ArgumentOrderAndNulls)
{
    blob_ptr a = own(probe_blob::make(1, "A"));
    blob_ptr b = own(probe_blob::make(2, "B"));
    blob_ptr c = own(probe_blob::make(3, "C"));
    blob_ptr empty = makeList({});
    struct row {
        blob_like* args[3];
        std::vector<blob_like*> expected;
    };
    // An empty list contributes no items. Passing the same blob twice gives two items, as in {a,
    // a, null} giving {a, a}.
    const row rows[] = {
        {{nullptr, nullptr, nullptr}, {}},
        {{a.get(), b.get(), c.get()}, {a.get(), b.get(), c.get()}},
        {{c.get(), nullptr, a.get()}, {c.get(), a.get()}},
        {{nullptr, b.get(), nullptr}, {b.get()}},
        {{empty.get(), a.get(), empty.get()}, {a.get()}},
        {{a.get(), a.get(), nullptr}, {a.get(), a.get()}},
    };
    for (const auto& r : rows) {
        blob_ptr list = own(BlobListCreate(8, r.args[0], r.args[1], r.args[2]));
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->getFormat(), "LIST");
        EXPECT_STREQ(list->getRef(), "");
        EXPECT_EQ(itemsOf(list.get()), r.expected);
    }
}

TEST_F(BlobListCreateTest, AnItemWithoutReaderFailsAndKeepsNothing)
{
    bool aDead = false;
    blob_like* a = probe_blob::make(1, "A", true, &aDead);
    blob_ptr unreadable = own(probe_blob::make(12, "ODD", /*readable=*/false));
    plenar_testing::log_capture log;
    EXPECT_EQ(BlobListCreate(8, a, unreadable.get(), nullptr), nullptr);
    EXPECT_TRUE(log.has(1, "BlobListCreate", "fail: createReader (item-ts:12, item-format:ODD)")) << log.dump();
    a->release(); // the failed builder gave back the reference it took on `a`
    EXPECT_TRUE(aDead);
}

TEST_F(BlobListCreateTest, TooManyItemsFailWithThePushMessage)
{
    // 200 copies of a single item, which is under the list limit.
    blob_ptr item = own(probe_blob::make(1, "A"));
    std::vector<blob_like*> items(200, item.get());
    destroyable_ptr<Tarvo::Support::blob_list_builder> builder(new Tarvo::Support::blob_list_builder(4, "", "LIST"));
    for (auto* i : items)
        builder->pushBlob(i);
    blob_ptr big = own(builder->build());

    plenar_testing::log_capture log;
    // 200 + 1 = 201 items fit. Two copies of big would need 400, so a push fails partway through
    // the second argument, and the log names that argument by its ts 4 and format LIST.
    blob_ptr fits = own(BlobListCreate(8, big.get(), item.get(), nullptr));
    ASSERT_TRUE(fits);
    EXPECT_EQ(itemsOf(fits.get()).size(), 201u);
    EXPECT_EQ(BlobListCreate(8, big.get(), big.get(), nullptr), nullptr);
    EXPECT_TRUE(log.has(1, "BlobListCreate", "fail: pushBlob (item-ts:4, item-format:LIST)")) << log.dump();
}

} // namespace
