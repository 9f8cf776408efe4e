/*
 * Tests name-based interface lookup on an object with two abstract bases, and the fixed numbers
 * and names of the status codes. two_faced sends both queryLike and queryConstLike through one
 * table of name and face pairs, so that table is the only place a name is tied to a base. The
 * tests query through each base pointer and expect the same pointer from both, the address of the
 * named base, and null for any name not in the table.
 */
#include "tarvo/like.h"
#include "tarvo/status.h"
#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

namespace {

using Tarvo::Support::face_entry;
using Tarvo::Support::face_of;

class reader_like : public Tarvo::like {
public:
    virtual int value() = 0;
};

// An object with two faces: "like" resolves to the reader face, the base name
// "destroyable_like" to the destroyable face.
class two_faced final : public reader_like, public Tarvo::destroyable_like {
public:
    const void* queryConstLike(const char* name) const override;
    void* queryLike(const char* name) override;
    int value() override { return 7; }
    void destroy() override {}
};

// "like" and "reader_like" point to the same reader face, so querying "like" returns the reader
// base's address, not the destroyable base's.
constexpr face_entry<two_faced> kTwoFacedFaces[] = {
    {"reader_like", &face_of<two_faced, reader_like>},
    {"like", &face_of<two_faced, reader_like>},
    {"destroyable_like", &face_of<two_faced, Tarvo::destroyable_like>},
};

const void* two_faced::queryConstLike(const char* name) const
{
    return Tarvo::Support::QueryFaces(this, name, kTwoFacedFaces);
}

void* two_faced::queryLike(const char* name)
{
    return Tarvo::Support::QueryFacesMutable(this, name, kTwoFacedFaces);
}

TEST(QueryFaces, EveryFaceGivesTheSameAnswers)
{
    two_faced object;
    // The two pointers reach like through different bases, so each query is asked once through
    // each path and the answers are compared.
    Tarvo::like* viaReader = static_cast<reader_like*>(&object);
    Tarvo::like* viaDestroyable = static_cast<Tarvo::destroyable_like*>(&object);
    for (const char* name : {"reader_like", "like", "destroyable_like"}) {
        EXPECT_EQ(viaReader->queryLike(name), viaDestroyable->queryLike(name)) << name;
        EXPECT_EQ(viaReader->queryConstLike(name), viaDestroyable->queryConstLike(name)) << name;
    }
    EXPECT_EQ(viaReader->queryLike("like"), static_cast<void*>(static_cast<reader_like*>(&object)));
    EXPECT_EQ(viaReader->queryLike("destroyable_like"),
              static_cast<void*>(static_cast<Tarvo::destroyable_like*>(&object)));
    EXPECT_NE(viaReader->queryLike("like"), viaReader->queryLike("destroyable_like"));
    EXPECT_EQ(static_cast<reader_like*>(viaDestroyable->queryLike("reader_like"))->value(), 7);
}

TEST(QueryFaces, UnknownNullAndWrongCaseNamesGiveNull)
{
    two_faced object;
    // The cast gives the list one element type, const char*, so it can deduce with nullptr in it.
    // Names match only exactly: case, a trailing space and the empty string all give null.
    for (const char* name : {static_cast<const char*>(nullptr), "Like", "READER_LIKE", "reader_like ", "", "unit_like"}) {
        EXPECT_EQ(object.queryLike(name), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(object.queryConstLike(name), nullptr) << (name ? name : "(null)");
    }
}

TEST(StatusCodes, FixedValuesAndNames)
{
    struct row {
        int value;
        int expected;
        const char* name;
    };
    const row rows[] = {
        {Tarvo::kS_OK, 0, "kS_OK"},
        {Tarvo::kS_FAILED, 1, "kS_FAILED"},
        {Tarvo::kS_BUSY, 2, "kS_BUSY"},
        {Tarvo::kS_UNSUPPORTED, 5, "kS_UNSUPPORTED"},
        {Tarvo::kS_INVALID_PARAMS, 6, "kS_INVALID_PARAMS"},
        {Tarvo::kS_INVALID_OPERATION, 7, "kS_INVALID_OPERATION"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.value, r.expected) << r.name;
        EXPECT_STREQ(Tarvo::StatusName(r.value), r.name);
    }
    // 3 is not among the listed codes and names as kS_UNKNOWN.
    EXPECT_STREQ(Tarvo::StatusName(3), "kS_UNKNOWN");
}

} // namespace
