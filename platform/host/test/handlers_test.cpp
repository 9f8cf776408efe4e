/*
 * Tests the recording handlers that collect unit and action notices. Each notice is filed under
 * the unit that sent it, whichever of its pointers it came through, and the wait calls block until
 * a given count of matching notices has arrived or the timeout passes. split_unit supplies a unit
 * whose identity pointer differs from its unit_like pointer, so counts and waits can be checked
 * through both. For each handler, one test calls it from the test thread and reads back counts,
 * statuses and waits. A second test sends the notices from a worker thread and checks that the
 * waits wake and that the worker's thread is recorded.
 */
#include "plenar_host/action_handler.h"
#include "plenar_host/unit_handler.h"

#include "tarvo/status.h"
#include "tarvo/support/plenar/async_result.h"
#include "tarvo/support/query_faces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plenar_host::action_handler;
using plenar_host::unit_handler;
using plenar_host::unit_notice_kind;

// A unit whose identity is not its unit_like face, as with the ANPR unit.
struct identity_face : Tarvo::like {};
// identity_face is inherited first, so identity() and the unit_like face are different subobjects
// of one object. A handler that matched on the raw pointer would count the two apart.
class split_unit final : public identity_face, public Tarvo::unit_like {
public:
    const void* queryConstLike(const char* n) const override { return Tarvo::Support::QueryFaces(this, n, kFaces); }
    void* queryLike(const char* n) override { return Tarvo::Support::QueryFacesMutable(this, n, kFaces); }
    // The lifecycle methods do nothing; the tests only need the object's faces.
    void destroy() override {}
    const char* getName() const override { return "split"; }
    void setup(Tarvo::async_action_handler_like*, const char*) override {}
    void startup(Tarvo::unit_handler_like*) override {}
    void shutdown() override {}

    Tarvo::like* identity() { return static_cast<identity_face*>(this); }

private:
    // "like" maps to identity_face, so asking for "like" returns the same pointer the notices
    // carry. "unit_like" returns the other base.
    static constexpr Tarvo::Support::face_entry<split_unit> kFaces[] = {
        {"unit_like", &Tarvo::Support::face_of<split_unit, Tarvo::unit_like>},
        {"like", &Tarvo::Support::face_of<split_unit, identity_face>},
    };
};

TEST(UnitHandler, RecordsNoticesPerUnitAndKind)
{
    unit_handler handler;
    split_unit a, b;
    // a sees started, failed, stopped, started, failed; b is only started. That gives a started 2,
    // stopped 1, failed 2, and b started 1.
    handler.onUnitStarted(a.identity());
    handler.onUnitFailed(a.identity(), Tarvo::kS_INVALID_OPERATION);
    handler.onUnitStarted(b.identity());
    handler.onUnitStopped(a.identity());
    handler.onUnitStarted(a.identity());
    handler.onUnitFailed(a.identity(), Tarvo::kS_INVALID_PARAMS);

    struct row {
        unit_notice_kind kind;
        split_unit* unit;
        std::size_t expected;
    };
    // The rows for b also cover kinds that were never recorded for it, which must count 0.
    const row rows[] = {
        {unit_notice_kind::started, &a, 2}, {unit_notice_kind::stopped, &a, 1}, {unit_notice_kind::failed, &a, 2},
        {unit_notice_kind::started, &b, 1}, {unit_notice_kind::stopped, &b, 0}, {unit_notice_kind::failed, &b, 0},
    };
    for (const auto& r : rows) {
        // By identity and by the unit_like pointer alike.
        EXPECT_EQ(handler.count(r.kind, r.unit->identity()), r.expected);
        EXPECT_EQ(handler.count(r.kind, static_cast<Tarvo::unit_like*>(r.unit)), r.expected);
    }
    // Failure statuses are kept per unit, in arrival order.
    EXPECT_EQ(handler.failures(&a), (std::vector<int>{Tarvo::kS_INVALID_OPERATION, Tarvo::kS_INVALID_PARAMS}));
    // With a zero timeout the wait only checks the current count: two starts satisfy n = 2 but not
    // n = 3.
    EXPECT_TRUE(handler.waitStarted(&a, 0ms, 2));
    EXPECT_FALSE(handler.waitStarted(&a, 0ms, 3));
    // With n = 2 the answer is the second failure's status, kS_INVALID_PARAMS, not the first's.
    EXPECT_EQ(handler.waitFailed(&a, 0ms, 2), Tarvo::kS_INVALID_PARAMS);
    // b never failed or stopped, so these 10 ms waits time out with nullopt and false.
    EXPECT_EQ(handler.waitFailed(&b, 10ms), std::nullopt);
    EXPECT_FALSE(handler.waitStopped(&b, 10ms));
    EXPECT_EQ(handler.notices().size(), 6u);
    // Notices sent from the test thread are recorded with the test thread's id.
    EXPECT_EQ(handler.notices()[0].thread, std::this_thread::get_id());
    handler.clear();
    EXPECT_TRUE(handler.notices().empty());
    // The handler's "like" face is its unit_handler_like face.
    EXPECT_EQ(handler.queryLike("like"), handler.queryLike("unit_handler_like"));
}

TEST(UnitHandler, WaitsWakeOnNoticesFromOtherThreads)
{
    unit_handler handler;
    split_unit unit;
    // The worker sleeps before each notice, so the main thread is normally already blocked in the
    // wait when the notice arrives. The 10 s limits only matter if a wake is lost.
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        handler.onUnitStarted(unit.identity());
        std::this_thread::sleep_for(10ms);
        handler.onUnitStopped(unit.identity());
    });
    EXPECT_TRUE(handler.waitStarted(&unit, 10s));
    EXPECT_TRUE(handler.waitStopped(&unit, 10s));
    worker.join();
    const auto notices = handler.notices();
    ASSERT_EQ(notices.size(), 2u);
    // The recorded thread is the worker's, not the waiting thread's.
    EXPECT_NE(notices[0].thread, std::this_thread::get_id());
}

TEST(ActionHandler, ReadsTheStatusDuringTheCall)
{
    action_handler handler;
    split_unit unit;
    {
        // Each async_result dies at the end of its block, so the handler has to read the status
        // during onActionDone itself.
        Tarvo::Support::async_result ok(Tarvo::kS_OK);
        handler.onActionDone(unit.identity(), &ok);
    }
    {
        Tarvo::Support::async_result busy(Tarvo::kS_BUSY);
        handler.onActionDone(unit.identity(), &busy);
    }
    // A null result is recorded as action_handler::kNoResult.
    handler.onActionDone(unit.identity(), nullptr);

    EXPECT_EQ(handler.results(&unit),
              (std::vector<int>{Tarvo::kS_OK, Tarvo::kS_BUSY, action_handler::kNoResult}));
    // n defaults to 1, giving the first status, and n = 2 gives the second. n = 4 asks for more
    // than the three recorded, so that wait times out.
    EXPECT_EQ(handler.waitActionDone(&unit, 0ms), Tarvo::kS_OK);
    EXPECT_EQ(handler.waitActionDone(&unit, 0ms, 2), Tarvo::kS_BUSY);
    EXPECT_EQ(handler.waitActionDone(&unit, 10ms, 4), std::nullopt);
    EXPECT_EQ(handler.count(unit.identity()), 3u);
    // The count is the same by identity and by the unit_like pointer.
    EXPECT_EQ(handler.count(static_cast<Tarvo::unit_like*>(&unit)), 3u);
    handler.clear();
    EXPECT_EQ(handler.count(&unit), 0u);
}

TEST(ActionHandler, WaitsForAnswersFromAWorker)
{
    action_handler handler;
    split_unit unit;
    std::thread worker([&] {
        // Two results, OK and then FAILED, are sent 5 ms apart. Waiting for the second returns
        // FAILED.
        for (int status : {Tarvo::kS_OK, Tarvo::kS_FAILED}) {
            std::this_thread::sleep_for(5ms);
            Tarvo::Support::async_result result(status); // dies with the call
            handler.onActionDone(unit.identity(), &result);
        }
    });
    EXPECT_EQ(handler.waitActionDone(&unit, 10s, 2), Tarvo::kS_FAILED);
    worker.join();
    EXPECT_NE(handler.notices()[0].thread, std::this_thread::get_id());
}

} // namespace
