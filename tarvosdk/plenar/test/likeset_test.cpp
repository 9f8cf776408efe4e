/*
 * Tests likeset, which maps face names to providers, and async_result, which carries a status
 * code, through their query-by-name faces. A partner class with two faces lists them in a constant
 * table that QueryFaces and QueryFacesMutable consult, so each name yields the pointer of the
 * matching base sub-object. The likeset tests show that get() hands out the provider's face for
 * the key rather than the pointer stored with it. They also show that names that are missing,
 * null, empty, wrong in case or unimplemented give null. Both types are also checked to answer
 * their own face name and "like" with one pointer.
 */
#include "tarvo/status.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

namespace {

using Tarvo::Support::async_result;
using Tarvo::Support::likeset;

class producer_like : public Tarvo::like {
public:
    virtual int produce() = 0;

protected:
    ~producer_like() = default;
};

class pads_like : public Tarvo::like {
public:
    virtual int pads() = 0;

protected:
    ~pads_like() = default;
};

// A partner with two faces; "like" resolves to its pads face, so a set must
// hand out the face named by the key, not the identity.
class partner final : public pads_like, public producer_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    int produce() override { return 1; }
    int pads() override { return 2; }
};

// "like" shares the pads face's accessor, so partner's identity pointer is its pads_like
// sub-object.
constexpr Tarvo::Support::face_entry<partner> kPartnerFaces[] = {
    {"pads_like", &Tarvo::Support::face_of<partner, pads_like>},
    {"like", &Tarvo::Support::face_of<partner, pads_like>},
    {"producer_like", &Tarvo::Support::face_of<partner, producer_like>},
};

const void* partner::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kPartnerFaces);
}

void* partner::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kPartnerFaces);
}

TEST(Likeset, GetAnswersTheRegisteredProvidersFaceOfThatName)
{
    partner p;
    // Each key is stored with the other face's pointer. The assertions below pass only if get()
    // asks the provider for the key's face instead of returning what was stored.
    likeset set{{"producer_like", static_cast<pads_like*>(&p)}, {"pads_like", static_cast<producer_like*>(&p)}};
    auto* producer = set.get("producer_like");
    // Both faces are non-empty bases of p, so they sit at different addresses. Converting to
    // Tarvo::like* lets the comparison match the exact pointer get() returns.
    ASSERT_EQ(producer, static_cast<Tarvo::like*>(static_cast<producer_like*>(&p)));
    EXPECT_EQ(static_cast<producer_like*>(producer)->produce(), 1);
    EXPECT_EQ(set.get("pads_like"), static_cast<Tarvo::like*>(static_cast<pads_like*>(&p)));
}

TEST(Likeset, GetGivesNullForUnknownNullAndUnimplementedNames)
{
    partner p;
    likeset set(likeset::entries_type{
        {"producer_like", static_cast<pads_like*>(&p)},
        {"stats_collector_like", static_cast<pads_like*>(&p)}, // p does not implement it
        {"consumer_like", nullptr},
    });
    // A provider that does not implement the name answers null ("stats_collector_like"), and so
    // does a null provider ("consumer_like"). The remaining names miss the table by case, by
    // prefix, or by being null or empty.
    for (const char* name : {static_cast<const char*>(nullptr), "", "Producer_like", "producer", "stats_collector_like",
                             "consumer_like"})
        EXPECT_EQ(set.get(name), nullptr) << (name ? name : "(null)");
    // A default-constructed set has no entries and answers null for any name.
    EXPECT_EQ(likeset().get("producer_like"), nullptr);
}

TEST(Likeset, AnswersSetLikeAndLike)
{
    likeset set;
    Tarvo::like& asLike = set;
    // A likeset is queryable itself: "set_like" and "like" give the same pointer through both
    // queryLike and queryConstLike, and names match case-sensitively.
    EXPECT_EQ(asLike.queryLike("set_like"), static_cast<Tarvo::set_like*>(&set));
    EXPECT_EQ(asLike.queryLike("like"), asLike.queryLike("set_like"));
    EXPECT_EQ(asLike.queryConstLike("like"), asLike.queryLike("set_like"));
    for (const char* name : {static_cast<const char*>(nullptr), "Set_like", "async_result_like"}) {
        EXPECT_EQ(asLike.queryLike(name), nullptr);
        EXPECT_EQ(asLike.queryConstLike(name), nullptr);
    }
}

TEST(AsyncResult, CarriesTheStatusCode)
{
    for (int stat : {Tarvo::kS_OK, Tarvo::kS_FAILED, Tarvo::kS_BUSY, Tarvo::kS_INVALID_OPERATION}) {
        const async_result result(stat);
        // Works on a const result: the async_result_like face's getStat returns the code given to
        // the constructor.
        auto* face = static_cast<const Tarvo::async_result_like*>(result.queryConstLike("async_result_like"));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getStat(), stat);
    }
    // The constructor also accepts a plain int, and the test expects 2 to read back as kS_BUSY.
    EXPECT_EQ(async_result(2).getStat(), Tarvo::kS_BUSY);
}

TEST(AsyncResult, AnswersAsyncResultLikeAndLike)
{
    async_result result(Tarvo::kS_OK);
    // As with likeset, "like" resolves to the object's own face pointer, while other types' face
    // names and wrong-case names give null.
    EXPECT_EQ(result.queryLike("async_result_like"), static_cast<Tarvo::async_result_like*>(&result));
    EXPECT_EQ(result.queryLike("like"), result.queryLike("async_result_like"));
    for (const char* name : {static_cast<const char*>(nullptr), "Like", "set_like"}) {
        EXPECT_EQ(result.queryLike(name), nullptr);
        EXPECT_EQ(result.queryConstLike(name), nullptr);
    }
}

} // namespace
