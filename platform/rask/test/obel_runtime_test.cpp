// The object runtime: looking operations up, the release operation and
// ObelRls, and the refusal of handles that are no longer live (a handle
// released twice is caught and counted, never touched).
#include "obel_test_support.h"

#include "rask/kov.h"
#include "rask/obel.h"
#include "rask/rask_control.h"

#include <gtest/gtest.h>

namespace {

using namespace obel_testing;

// Each test loads kov and records the live-object count. TearDown expects that count again, so a
// test that leaves a handle open fails there.
class ObelRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"kov"});
        mLive = RaskControlLiveObjects(nullptr);
    }
    void TearDown() override
    {
        RaskControlClearFaults();
        RaskControlForgetModules();
        EXPECT_EQ(RaskControlLiveObjects(nullptr), mLive);
    }

    // A failed open is only reported here, not fatal, so the caller may get a null handle back.
    obel_object_s* open()
    {
        obel_object_s* handle = Open(ValidOpenParams(), &error.record);
        EXPECT_NE(handle, nullptr) << error.str();
        return handle;
    }

    int64_t mLive = 0;
    error_record error;
};

TEST_F(ObelRuntimeTest, LookupFindsEachOperationAndNothingElse)
{
    obel_object_s* handle = open();
    struct lookup_case {
        obel_opdesc desc;
        bool found;
    };
    // A descriptor carries tags besides the interface and method numbers. The last two cases hold
    // valid numbers under wrong tags, so a match needs the tags as well.
    const lookup_case cases[] = {
        {OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_SETPARAM), true},
        {OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_SETSTRPARAM), true},
        {OBEL_OPDESC(RASKPRINC_IFACE, RASKPRINC_M_APPLYPARAM), true},
        {OBEL_OPDESC(OBEL_IFACE_OBJECT, OBEL_M_RELEASE), true},
        {OBEL_OPDESC(RASKPRINC_IFACE, 99), false},
        {OBEL_OPDESC(RASKENS_IFACE, RASKENS_M_COUNT), false},     // an ensemble's, not a recogniser's
        {{3, RASKPRINC_M_SETPARAM, 2, RASKPRINC_IFACE}, false},   // tags swapped
        {{OBEL_OPDESC_METHOD_TAG, RASKPRINC_IFACE, OBEL_OPDESC_IFACE_TAG, RASKPRINC_M_SETPARAM}, false},
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desc.iface << "/" << c.desc.method);
        // The object field starts null and the other field holds a non-null marker. A hit sets
        // object to the handle; a miss must leave it null.
        obel_binding binding{nullptr, reinterpret_cast<void*>(1)};
        const obel_opstub* stub = ObelLookupoporstub(handle, &c.desc, &binding);
        EXPECT_EQ(stub != nullptr, c.found);
        if (stub != nullptr) {
            EXPECT_NE(stub->op, nullptr);
            EXPECT_EQ(stub->desc.iface, c.desc.iface);
            EXPECT_EQ(stub->desc.method, c.desc.method);
            EXPECT_EQ(binding.object, handle);
        } else {
            EXPECT_EQ(binding.object, nullptr); // untouched
        }
    }
    const obel_opdesc release = OBEL_OPDESC(OBEL_IFACE_OBJECT, OBEL_M_RELEASE);
    obel_binding binding{};
    EXPECT_EQ(ObelLookupoporstub(nullptr, &release, &binding), nullptr);
    EXPECT_EQ(ObelLookupoporstub(handle, nullptr, &binding), nullptr);
    EXPECT_EQ(ObelLookupoporstub(handle, &release, nullptr), nullptr);
    // Released here so the live count checked in TearDown matches.
    EXPECT_EQ(Release(handle), 0);
}

TEST_F(ObelRuntimeTest, HandlesAreReleasedExactlyOnce)
{
    const uint64_t stale = RaskControlStaleObjectUses();
    obel_object_s* a = open();
    obel_object_s* b = open();
    EXPECT_EQ(RaskControlLiveObjects("kov"), RaskControlLiveObjects(nullptr));
    // Both handles come from kov, so its per-module count equals the total, and mmr has none.
    EXPECT_EQ(RaskControlLiveObjects(nullptr), mLive + 2);
    EXPECT_EQ(RaskControlLiveObjects("mmr"), 0);

    // Keep a binding past the release: using it afterwards fails cleanly.
    obel_binding kept{};
    auto setParam = Lookup<RaskprincSetparam_fn>(a, RASKPRINC_IFACE, RASKPRINC_M_SETPARAM, &kept);
    ASSERT_NE(setParam, nullptr);

    EXPECT_EQ(Release(a), 0);
    ObelRls(b);
    ObelRls(nullptr);
    EXPECT_EQ(RaskControlLiveObjects(nullptr), mLive);
    // The first release of each handle, and ObelRls of null, do not count as stale uses.
    EXPECT_EQ(RaskControlStaleObjectUses(), stale);

    // A second release of either is caught and counted.
    EXPECT_EQ(Release(a), -1000); // the lookup refuses the dead handle
    ObelRls(b);
    error.reset();
    EXPECT_LT(setParam(&kept, &error.record, PLATE_STAR_MAX, 1), 0);
    EXPECT_NE(error.str().find("is not live"), std::string::npos) << error.str();
    // Three stale uses: the lookup in the second Release(a), the second ObelRls(b), and the call
    // through the kept binding.
    EXPECT_EQ(RaskControlStaleObjectUses(), stale + 3);

    // A release op called with a dead binding answers an error text too.
    obel_object_s* c = open();
    obel_binding binding{};
    auto release = Lookup<ObelRelease_fn>(c, OBEL_IFACE_OBJECT, OBEL_M_RELEASE, &binding);
    ASSERT_NE(release, nullptr);
    // A null error record is accepted on the first, valid release. The second call through the
    // same binding finds the handle dead and counts a fourth stale use.
    EXPECT_EQ(release(&binding, nullptr, 0), 0);
    error.reset();
    EXPECT_LT(release(&binding, &error.record, 0), 0);
    EXPECT_NE(error.str().find("is not live (released already?)"), std::string::npos) << error.str();
    EXPECT_EQ(RaskControlStaleObjectUses(), stale + 4);
}

} // namespace
