/*
 * Tests link_set, a set_like that maps face names to providers. get() asks the registered provider
 * for the face of that name, so a provider registered through one base can answer with another.
 * The set's own entries are asked first and decide the answer even when the provider lacks the
 * face. Only names with no own entry go to the chained likesets, in the order they were chained.
 * Every name passed to get() is logged, and a null name is logged as "(null)".
 */
#include "plenar_host/link_set.h"

#include "tarvo/support/plenar/likeset.h"
#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

namespace {

using plenar_host::link_set;

// A provider with two faces; its identity is the first.
struct face_a : Tarvo::like {};
struct face_b : Tarvo::like {};
class provider final : public face_a, public face_b {
public:
    const void* queryConstLike(const char* n) const override { return Tarvo::Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Tarvo::Support::QueryFacesMutable(this, n, kFaces); }

private:
    // "like" maps to face_a, which makes face_a the provider's identity, while "b_like" answers
    // with face_b.
    static constexpr Tarvo::Support::face_entry<provider> kFaces[] = {
        {"a_like", &Tarvo::Support::face_of<provider, face_a>},
        {"b_like", &Tarvo::Support::face_of<provider, face_b>},
        {"like", &Tarvo::Support::face_of<provider, face_a>},
    };
};

TEST(LinkSet, AnswersTheProvidersFaceOfTheAskedName)
{
    provider p;
    // Both entries pass the face_a pointer; which face comes back depends on the provider's own
    // table.
    link_set set{{"a_like", static_cast<face_a*>(&p)}, {"b_like", static_cast<face_a*>(&p)}};
    EXPECT_EQ(set.get("a_like"), static_cast<Tarvo::like*>(static_cast<face_a*>(&p)));
    // Registered through face a, but the provider chooses face b for b_like.
    EXPECT_EQ(set.get("b_like"), static_cast<Tarvo::like*>(static_cast<face_b*>(&p)));
    EXPECT_EQ(set.get("c_like"), nullptr);
    // A null name answers null and is still logged.
    EXPECT_EQ(set.get(nullptr), nullptr);
    EXPECT_EQ(set.asked(), (std::vector<std::string>{"a_like", "b_like", "c_like", "(null)"}));
    EXPECT_EQ(set.queryLike("set_like"), static_cast<void*>(static_cast<Tarvo::set_like*>(&set)));
    EXPECT_EQ(set.queryLike("like"), set.queryLike("set_like"));
    // link_set has no unit_like face.
    EXPECT_EQ(set.queryLike("unit_like"), nullptr);
}

TEST(LinkSet, AProviderWithoutTheFaceAnswersNullWithoutFallingThrough)
{
    provider own, behind;
    Tarvo::Support::likeset pads{{"x_like", static_cast<face_a*>(&behind)}, {"a_like", static_cast<face_a*>(&behind)}};
    link_set set{{"x_like", static_cast<face_a*>(&own)}};
    set.chain(&pads);
    EXPECT_EQ(set.get("x_like"), nullptr); // own entry decides, even when it has no such face
    // a_like has no own entry, so the chained pads answer it with behind's face_a.
    EXPECT_EQ(set.get("a_like"), static_cast<Tarvo::like*>(static_cast<face_a*>(&behind)));
}

TEST(LinkSet, ChainedSetsAreAskedInOrderAndAddReplacesOrRemoves)
{
    provider first, second, direct;
    Tarvo::Support::likeset one{{"a_like", static_cast<face_a*>(&first)}};
    Tarvo::Support::likeset two{{"a_like", static_cast<face_a*>(&second)}, {"b_like", static_cast<face_a*>(&second)}};
    link_set set;
    set.chain(&one);
    set.chain(&two);
    // Chaining a set that is already chained, or chaining null, leaves the chain as one, then two.
    set.chain(&one); // once only
    set.chain(nullptr);
    // one is asked first and has a_like, so first wins over second.
    EXPECT_EQ(set.get("a_like"), static_cast<Tarvo::like*>(static_cast<face_a*>(&first)));
    // one has no b_like, so the lookup falls through to two.
    EXPECT_EQ(set.get("b_like"), static_cast<Tarvo::like*>(static_cast<face_b*>(&second)));

    // A direct entry overrides the chain for that name.
    set.add("a_like", static_cast<face_a*>(&direct));
    EXPECT_EQ(set.get("a_like"), static_cast<Tarvo::like*>(static_cast<face_a*>(&direct)));
    // size counts only the set's own entries, not the chained ones.
    EXPECT_EQ(set.size(), 1u);
    // Adding null for a name removes its entry, so a_like falls back to the chain.
    set.add("a_like", nullptr);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.get("a_like"), static_cast<Tarvo::like*>(static_cast<face_a*>(&first)));
}

} // namespace
