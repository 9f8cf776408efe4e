// Ensembles and results of the principal plate recogniser, and the checks
// and fault points of processing: results are read in batches, a fetched
// record is given back once, wrong arguments are refused with a text, and
// every call can be made to fail without losing a reference.
#include "tracking_probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace tracking_testing;

// Each test starts with freshly loaded plate modules and an empty script. TearDown checks that
// every frame, user-data, object and result record the test created has been given back.
class KovEnsembleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RaskControlForgetModules();
        LoadModules({"kov", "kov-eu", "kov-cis"});
        RaskControlScriptClear();
        // Stale object uses are counted for the whole process, so the count at the start is kept
        // and TearDown expects no increase rather than zero.
        mStale = RaskControlStaleObjectUses();
    }
    void TearDown() override
    {
        RaskControlScriptClear();
        // Faults armed but never triggered are dropped here so they cannot strike a later test.
        RaskControlClearFaults();
        RaskControlForgetModules();
        // These checks run after the modules are forgotten, so anything still counted here was
        // never released.
        EXPECT_EQ(probe.liveUdata, 0);
        EXPECT_EQ(probe.framesHeld(), 0);
        EXPECT_EQ(probe.inits, probe.finis);
        EXPECT_EQ(RaskControlLiveObjects("kovens"), 0);
        EXPECT_EQ(RaskControlLiveObjects("kovres"), 0);
        EXPECT_EQ(RaskControlResultInfosHeld(), 0);
        EXPECT_EQ(RaskControlStaleObjectUses(), mStale);
    }

    // Processes the image at `ts` and hands back the ensemble unread.
    obel_object_s* processRaw(plate_session& session, uint64_t ts)
    {
        // The frame and user data exist for this call only. The context hands the recogniser the
        // probe's Duplicate, Retain and Release callbacks, so it can keep its own references to
        // `ud`.
        test_frame* frame = probe.newFrame(ts);
        test_udata* ud = probe.newUdata(frame);
        rask_ucontext context{&tracking_probe::Duplicate, &tracking_probe::Retain, &tracking_probe::Release,
                              nullptr, ud};
        rask_frame_rec record{};
        record.ts = ts;
        obel_object_s* ensemble = nullptr;
        obel_binding binding{};
        auto op = Lookup<RaskprincProcess_fn>(session.handle, RASKPRINC_IFACE, RASKPRINC_M_PROCESS, &binding);
        EXPECT_EQ(op(&binding, &error.record, session.image, 0, 0, &context, 0, &ensemble, &record), 0)
            << error.str();
        // The test's own references are dropped right after processing; anything the recogniser
        // retained it must release itself, which TearDown checks.
        tracking_probe::Release(ud, 0, nullptr);
        tracking_probe::DropFrame(frame);
        // The ensemble belongs to the caller, who must Release it.
        return ensemble;
    }

    tracking_probe probe;
    error_record error;
    uint64_t mStale = 0;
};

TEST_F(KovEnsembleTest, ResultsAreReadInBatches)
{
    // 130 plates in a grid of 13 x 10.
    for (int row = 0; row < 10; ++row) {
        // Centres run from 60 to 1140 horizontally and 40 to 580 vertically. Plates of 40 x 9
        // spaced 90 by 60 cannot overlap, so all 130 stay apart.
        for (int col = 0; col < 13; ++col)
            Script(0, Plate("AB 123", 60 + col * 90, 40 + row * 60, 40, 9));
    }
    plate_session session(probe);
    obel_object_s* ensemble = processRaw(session, 0);
    ASSERT_NE(ensemble, nullptr);

    obel_binding binding{};
    auto count = Lookup<RaskensCount_fn>(ensemble, RASKENS_IFACE, RASKENS_M_COUNT, &binding);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(&binding, nullptr), 130);

    auto get = Lookup<RaskensGet_fn>(ensemble, RASKENS_IFACE, RASKENS_M_GET, &binding);
    ASSERT_NE(get, nullptr);
    obel_object_s* results[128] = {};
    // Get answers the ensemble's full size, 130, even though only 128 fit; it fills results[0] to
    // results[127].
    EXPECT_EQ(get(&binding, &error.record, 0, -1, 128, results), 130);
    EXPECT_NE(results[127], nullptr);
    obel_object_s* rest[128] = {};
    // From index 128, two results remain. rest[2] stays null, so nothing is written past the
    // results that exist.
    EXPECT_EQ(get(&binding, &error.record, 128, -1, 128, rest), 2);
    EXPECT_NE(rest[1], nullptr);
    EXPECT_EQ(rest[2], nullptr);
    // A limit of 5 caps both the count answered and the entries written.
    EXPECT_EQ(get(&binding, &error.record, 0, 5, 128, results), 5);
    // Capacity 0 with a null array only asks for the size.
    EXPECT_EQ(get(&binding, &error.record, 0, -1, 0, nullptr), 130);

    struct refused_get {
        int64_t start, limit, capacity;
        obel_object_s** out;
        const char* text;
    };
    // The refused cases are a start past the last index, a negative start, and a null array
    // despite capacity 128. Two more are a negative capacity and a limit below -1, the only
    // negative limit accepted.
    const refused_get refused[] = {
        {130, -1, 128, results, "RaskensGet: no result from index 130 (ensemble of 130)"},
        {-1, -1, 128, results, "RaskensGet: no result from index -1 (ensemble of 130)"},
        {0, -1, 128, nullptr, "RaskensGet: no room for results (capacity 128)"},
        {0, -1, -1, results, "RaskensGet: no room for results (capacity -1)"},
        {0, -2, 128, results, "RaskensGet: limit -2 (expected -1 or 0 and more)"},
    };
    for (const refused_get& r : refused) {
        // Reset so each expected text comes from its own call.
        error.reset();
        EXPECT_LT(get(&binding, &error.record, r.start, r.limit, r.capacity, r.out), 0);
        EXPECT_EQ(error.str(), r.text);
    }

    // Every result is a track of its own.
    const std::vector<result_view> views = plate_session::read(ensemble);
    std::set<uint64_t> ids;
    for (const result_view& v : views)
        ids.insert(v.id);
    // 130 distinct ids: no two plates of the grid were merged into one track.
    EXPECT_EQ(ids.size(), 130u);
}

TEST_F(KovEnsembleTest, FetchedRecordIsGivenBackOnce)
{
    Script(0, Plate("AB 123", 640, 360));
    plate_session session(probe);
    obel_object_s* ensemble = processRaw(session, 0);
    ASSERT_NE(ensemble, nullptr);
    obel_binding binding{};
    obel_object_s* result = nullptr;
    auto get = Lookup<RaskensGet_fn>(ensemble, RASKENS_IFACE, RASKENS_M_GET, &binding);
    // Capacity 1: only the single result of this image is taken.
    ASSERT_EQ(get(&binding, &error.record, 0, -1, 1, &result), 1);

    auto info = std::make_unique<rask_result_info>();
    auto fetch = Lookup<RaskresFetchinfo_fn>(result, RASKRES_IFACE, RASKRES_M_FETCHINFO, &binding);
    ASSERT_NE(fetch, nullptr);
    // The kind field must equal RASK_RESULT_INFO_KIND (4 per the text). A wrong kind is refused
    // before any record is held.
    info->kind = 3;
    EXPECT_LT(fetch(&binding, &error.record, info.get()), 0);
    EXPECT_EQ(error.str(), "RaskresFetchinfo: record kind 3, expected 4");
    EXPECT_EQ(RaskControlResultInfosHeld(), 0);

    info->kind = RASK_RESULT_INFO_KIND;
    // After a successful fetch, one record is held until RaskResultInfoDestroy gives it back.
    ASSERT_EQ(fetch(&binding, &error.record, info.get()), 0) << error.str();
    EXPECT_EQ(info->kind, RASK_RESULT_INFO_KIND);
    EXPECT_EQ(std::wstring(info->spec.text), L"AB 123");
    EXPECT_EQ(info->spec.char_count, 6u);
    // chars[5] is the sixth and last character of "AB 123", the '3'.
    EXPECT_FLOAT_EQ(info->spec.chars[5].confidence, 0.98f);
    EXPECT_EQ(info->spec.chars[5].code, L'3');
    // quad[0] is the left edge: 610 is 30 px left of the scripted centre 640.
    EXPECT_EQ(info->spec.quad[0], 610.0);
    // User data is present because processRaw passed a context.
    EXPECT_NE(info->spec.udata, nullptr);
    EXPECT_EQ(RaskControlResultInfosHeld(), 1);
    RaskResultInfoDestroy(info.get());
    EXPECT_EQ(RaskControlResultInfosHeld(), 0);
    RaskResultInfoDestroy(info.get()); // once only: a second time changes nothing
    // A null record is accepted and changes nothing.
    RaskResultInfoDestroy(nullptr);
    EXPECT_EQ(RaskControlResultInfosHeld(), 0);
    // The result taken by get is not released separately; releasing the ensemble covers it, and
    // TearDown finds no kovres object left.
    EXPECT_EQ(Release(ensemble), 0);
}

TEST_F(KovEnsembleTest, ProcessRefusesWhatItCannotWorkWith)
{
    plate_session session(probe);
    // Processes one image at kFrameUs (40000 µs in the texts), so the time-stamp cases have a last
    // one to compare against.
    session.process(kFrameUs);

    rask_frame_rec record{};
    rask_image empty{};
    struct refused_call {
        const char* name;
        std::function<int64_t(RaskprincProcess_fn, obel_binding*, obel_object_s**)> call;
        const char* text;
    };
    rask_image* image = session.image;
    // Each case breaks exactly one argument of an otherwise valid call.
    const refused_call cases[] = {
        {"same time-stamp",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             record.ts = kFrameUs;
             return op(b, &error.record, image, 0, 0, nullptr, 0, e, &record);
         },
         "RaskprincProcess: time-stamp 40000 is not after the last one (40000)"},
        {"older time-stamp",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             record.ts = 0;
             return op(b, &error.record, image, 0, 0, nullptr, 0, e, &record);
         },
         "RaskprincProcess: time-stamp 0 is not after the last one (40000)"},
        {"null image",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             return op(b, &error.record, nullptr, 0, 0, nullptr, 0, e, &record);
         },
         "RaskprincProcess: null image"},
        {"empty image",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             return op(b, &error.record, &empty, 0, 0, nullptr, 0, e, &record);
         },
         "RaskprincProcess: empty image (0x0)"},
        {"reserved argument",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             return op(b, &error.record, image, 0, 1, nullptr, 0, e, &record);
         },
         "RaskprincProcess: reserved arguments must be 0"},
        {"null frame record",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s** e) {
             return op(b, &error.record, image, 0, 0, nullptr, 0, e, nullptr);
         },
         "RaskprincProcess: null frame record"},
        {"null ensemble pointer",
         [&](RaskprincProcess_fn op, obel_binding* b, obel_object_s**) {
             return op(b, &error.record, image, 0, 0, nullptr, 0, nullptr, &record);
         },
         "RaskprincProcess: null ensemble pointer"},
    };
    for (const refused_call& c : cases) {
        SCOPED_TRACE(c.name);
        error.reset();
        obel_binding binding{};
        auto op = Lookup<RaskprincProcess_fn>(session.handle, RASKPRINC_IFACE, RASKPRINC_M_PROCESS, &binding);
        ASSERT_NE(op, nullptr);
        // A non-null marker, never dereferenced, so the test can see that a refused call writes
        // null through the ensemble pointer.
        obel_object_s* ensemble = reinterpret_cast<obel_object_s*>(&record); // overwritten with null
        EXPECT_LT(c.call(op, &binding, &ensemble), 0);
        EXPECT_EQ(error.str(), c.text);
        // This case passes no ensemble pointer, so nothing can have been written.
        if (std::string(c.name) != "null ensemble pointer") {
            EXPECT_EQ(ensemble, nullptr);
        }
    }

    // A recogniser whose parameters were never applied does not process.
    error.reset();
    // An object straight from Open, before RaskprincApplyparam, is refused by process even with
    // valid arguments.
    obel_object_s* raw = Open(ValidOpenParams(), &error.record);
    ASSERT_NE(raw, nullptr);
    obel_binding binding{};
    auto op = Lookup<RaskprincProcess_fn>(raw, RASKPRINC_IFACE, RASKPRINC_M_PROCESS, &binding);
    obel_object_s* ensemble = nullptr;
    // Any time-stamp works, since this object has never processed an image.
    record.ts = 1;
    EXPECT_LT(op(&binding, &error.record, image, 0, 0, nullptr, 0, &ensemble, &record), 0);
    EXPECT_EQ(error.str(), "RaskprincProcess: parameters never applied (RaskprincApplyparam)");
    EXPECT_EQ(Release(raw), 0);
}

TEST_F(KovEnsembleTest, ResultsWithoutUserDataWhenNoContextIsGiven)
{
    Script(0, Plate("AB 123", 640, 360));
    Script(kFrameUs, Plate("AB 123", 640, 360));
    plate_session session(probe);
    obel_binding binding{};
    rask_frame_rec record{};
    for (uint64_t ts : {uint64_t{0}, kFrameUs}) {
        auto op = Lookup<RaskprincProcess_fn>(session.handle, RASKPRINC_IFACE, RASKPRINC_M_PROCESS, &binding);
        record.ts = ts;
        obel_object_s* ensemble = nullptr;
        // A null context is accepted; results then carry no user data.
        ASSERT_EQ(op(&binding, &error.record, session.image, 0, 0, nullptr, 0, &ensemble, &record), 0);
        const std::vector<result_view> views = plate_session::read(ensemble);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_FALSE(views[0].hasUdata);
    }
    EXPECT_EQ(probe.superpositions, 1);
}

// Each new call can be made to fail by name; the failed call changes
// nothing, and what follows still balances every reference.
TEST_F(KovEnsembleTest, EveryNewCallCanBeMadeToFail)
{
    // Scripts the same plate at 0, 40000, 80000 and 120000 µs.
    for (uint64_t ts = 0; ts < 4 * kFrameUs; ts += kFrameUs)
        Script(ts, Plate("AB 123", 640, 360));
    plate_session session(probe);
    ASSERT_EQ(session.process(0).size(), 1u);

    // Process: no callback runs and the image does not count as seen.
    RaskControlFail("RaskprincProcess", 0, 1);
    const int inits = probe.inits;
    int64_t status = 0;
    std::string text;
    // The refused call is made at kFrameUs. It does not count as seen, so the next call with the
    // same time-stamp is accepted instead of being refused as not after the last.
    EXPECT_TRUE(session.process(kFrameUs, &status, &text).empty());
    EXPECT_LT(status, 0);
    EXPECT_EQ(text, "RaskprincProcess: refused (injected fault)");
    EXPECT_EQ(probe.inits, inits);
    std::vector<result_view> after = session.process(kFrameUs);
    ASSERT_EQ(after.size(), 1u);
    // Two observations, from time 0 and kFrameUs: the refused attempt added none.
    EXPECT_EQ(after[0].observations.size(), 2u);

    // Get and fetch: the ensemble is still released whole.
    RaskControlFail("RaskensGet", 0, 1);
    // The fault is armed on RaskensGet, so processing itself succeeds and only the first get is
    // refused.
    obel_object_s* ensemble = processRaw(session, 2 * kFrameUs);
    ASSERT_NE(ensemble, nullptr);
    obel_binding binding{};
    obel_object_s* results[1] = {};
    auto get = Lookup<RaskensGet_fn>(ensemble, RASKENS_IFACE, RASKENS_M_GET, &binding);
    EXPECT_LT(get(&binding, &error.record, 0, -1, 1, results), 0);
    EXPECT_EQ(error.str(), "RaskensGet: refused (injected fault)");
    // The get right after succeeds again: the fault covered one call.
    ASSERT_EQ(get(&binding, &error.record, 0, -1, 1, results), 1);
    RaskControlFail("RaskresFetchinfo", 0, 1);
    auto info = std::make_unique<rask_result_info>();
    info->kind = RASK_RESULT_INFO_KIND;
    auto fetch = Lookup<RaskresFetchinfo_fn>(results[0], RASKRES_IFACE, RASKRES_M_FETCHINFO, &binding);
    EXPECT_LT(fetch(&binding, &error.record, info.get()), 0);
    EXPECT_EQ(error.str(), "RaskresFetchinfo: refused (injected fault)");
    // A refused fetch leaves no record held that would need destroying.
    EXPECT_EQ(RaskControlResultInfosHeld(), 0);
    EXPECT_EQ(Release(ensemble), 0);

    // Flush: the tracks stay open until a flush succeeds.
    RaskControlFail("RaskprincFlush", 0, 1);
    EXPECT_TRUE(session.flush(&status).empty());
    EXPECT_LT(status, 0);
    // The failed flush left the single track open.
    EXPECT_EQ(RaskControlPlateOpenTracks(session.handle), 1);
    const std::vector<result_view> flushed = session.flush();
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_TRUE(flushed[0].ended());
    // Three observations, from 0, kFrameUs and 2 * kFrameUs; the image scripted at 3 * kFrameUs is
    // never processed.
    EXPECT_EQ(flushed[0].observations.size(), 3u);
}

TEST_F(KovEnsembleTest, OperationsAreFoundOnTheirObjectsOnly)
{
    Script(0, Plate("AB 123", 640, 360));
    plate_session session(probe);
    obel_object_s* ensemble = processRaw(session, 0);
    ASSERT_NE(ensemble, nullptr);
    obel_binding binding{};
    // Flush is found on the recogniser only, and count on the ensemble only.
    EXPECT_NE(Lookup<RaskprincFlush_fn>(session.handle, RASKPRINC_IFACE, RASKPRINC_M_FLUSH, &binding), nullptr);
    EXPECT_EQ(Lookup<RaskensCount_fn>(session.handle, RASKENS_IFACE, RASKENS_M_COUNT, &binding), nullptr);
    EXPECT_EQ(Lookup<RaskprincFlush_fn>(ensemble, RASKPRINC_IFACE, RASKPRINC_M_FLUSH, &binding), nullptr);
    EXPECT_EQ(RaskControlLiveObjects("kovens"), 1);
    EXPECT_EQ(RaskControlLiveObjects("kovres"), 1);
    // -1: the ensemble is not a recogniser, so it has no open tracks to count.
    EXPECT_EQ(RaskControlPlateOpenTracks(ensemble), -1);

    // A binding to an ensemble cannot drive the count of a recogniser.
    obel_binding wrong{session.handle, nullptr};
    auto count = Lookup<RaskensCount_fn>(ensemble, RASKENS_IFACE, RASKENS_M_COUNT, &binding);
    EXPECT_LT(count(&wrong, &error.record), 0);
    EXPECT_EQ(Release(ensemble), 0);
    // Releasing the ensemble also ends its one result object.
    EXPECT_EQ(RaskControlLiveObjects("kovres"), 0);
}

} // namespace
