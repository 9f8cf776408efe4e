// The worker unit base: queued setups and their answers, the lifecycle in
// every order a host may get wrong, task failures, idle work, and a
// shutdown landing while the worker is between two looks for work.
#include "unit_kit.h"

#include "plenar_host/action_handler.h"
#include "plenar_host/unit_handler.h"
#include "plenar_testing/log_capture.h"
#include "plenar_testing/vtable_slot.h"
#include "tarvo/status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace unit_testing {
namespace {

using namespace std::chrono_literals;
using plenar_host::unit_notice_kind;
using Tarvo::Support::unit_base;

// Every wait in these tests has this bound, so a stuck worker fails the test instead of hanging
// the suite.
constexpr auto kWait = 20s;

// Pairs each virtual method of unit_base with the vtable slot index the test expects. ExpectSlots
// then checks that the compiled layout matches these indices.
struct slot_probe : unit_base {
    static std::vector<plenar_testing::slot_case> cases()
    {
        return {
            SLOT(slot_probe, destroy, 2),      SLOT(slot_probe, getName, 3),     SLOT(slot_probe, setup, 4),
            SLOT(slot_probe, startup, 5),      SLOT(slot_probe, shutdown, 6),    SLOT(slot_probe, doSetupAbort, 9),
            SLOT(slot_probe, doSetupWork, 10), SLOT(slot_probe, doDataAbort, 11), SLOT(slot_probe, doDataWork, 12),
            SLOT(slot_probe, doIdleWork, 13),
        };
    }
};

TEST(UnitBase, SlotsFollowTheUnitInterfaceThenDestructorThenWorkOperations)
{
    plenar_testing::ExpectSlots(slot_probe::cases());
}

// Each test gets a new unit named "u-1" together with its own log capture and its own unit and
// action handlers.
class UnitBaseTest : public ::testing::Test {
protected:
    ~UnitBaseTest() override
    {
        // A test that has already destroyed its unit, or given it up, sets the pointer to null so
        // the unit is not destroyed a second time here.
        if (unit != nullptr)
            unit->destroy();
    }
    // This is the identity that the handlers use to file notices by unit.
    Tarvo::like* id() { return static_cast<Tarvo::like*>(unit->queryLike("like")); }

    plenar_testing::log_capture log;
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    test_unit* unit = new test_unit("u-1");
};

TEST_F(UnitBaseTest, ThreeSetupsBeforeStartupQueueTwoAndRefuseTheThirdAtOnce)
{
    // The configuration queue holds two setups. The third one is refused at once on the calling
    // thread with kS_BUSY, and it is the only answer given before startup.
    for (int i = 0; i < 3; ++i)
        unit->setup(&actions, "{}");
    ASSERT_EQ(actions.results(id()), std::vector<int>{Tarvo::kS_BUSY});
    EXPECT_EQ(actions.notices()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(log.count(2, "doSetupAbort", "[u-1] done (queue overflow)"), 1u) << log.dump();
    EXPECT_EQ(unit->queued(unit_base::kConfQueue), 2u);

    unit->startup(&units);
    // After startup the worker thread answers the two queued setups, so the results read BUSY, OK,
    // OK.
    ASSERT_TRUE(actions.waitActionDone(id(), kWait, 3));
    EXPECT_EQ(actions.results(id()), (std::vector<int>{Tarvo::kS_BUSY, Tarvo::kS_OK, Tarvo::kS_OK}));
    EXPECT_NE(actions.notices()[1].thread, std::this_thread::get_id());
    unit->shutdown();
}

TEST_F(UnitBaseTest, ASetupWithoutAHandlerIsRefusedAndNotQueued)
{
    // Without a handler a setup has nowhere to send its answer, so it is logged as invalid and not
    // queued.
    unit->setup(nullptr, "{}");
    EXPECT_TRUE(log.has(1, "setup", "[u-1] fail: kS_INVALID_PARAMS (aHandler)")) << log.dump();
    EXPECT_EQ(unit->queued(unit_base::kConfQueue), 0u);
}

TEST_F(UnitBaseTest, StartupTwiceTellsTheFirstHandlerAndKeepsIt)
{
    plenar_host::unit_handler second;
    // A null handler is refused, and the unit stays unstarted.
    unit->startup(nullptr);
    EXPECT_TRUE(log.has(1, "startup", "[u-1] fail: kS_INVALID_PARAMS (unit-handler)")) << log.dump();

    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(id(), kWait));
    // A second startup while the worker runs fails. The failure goes to the first handler on the
    // caller's thread, and the second handler is never told anything.
    unit->startup(&second);
    EXPECT_TRUE(log.has(1, "startup", "[u-1] fail: kS_INVALID_OPERATION (thread is joinable)")) << log.dump();
    EXPECT_EQ(units.failures(id()), std::vector<int>{Tarvo::kS_INVALID_OPERATION});
    EXPECT_EQ(units.notices().back().thread, std::this_thread::get_id());
    EXPECT_TRUE(second.notices().empty());

    unit->shutdown();
    EXPECT_TRUE(units.waitStopped(id(), kWait)) << "the first handler is still the one told";
}

TEST_F(UnitBaseTest, ShutdownTwiceAndRestart)
{
    // A shutdown before any startup finds no worker to join and only logs this.
    unit->shutdown();
    EXPECT_TRUE(log.has(2, "shutdown", "[u-1] fail: kS_INVALID_OPERATION (thread is not joinable)")) << log.dump();

    unit->startup(&units);
    unit->shutdown();
    // shutdown returns only after the stopped notice has been sent.
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id()), 1u) << "stopped before shutdown returns";
    unit->shutdown();
    EXPECT_EQ(log.count(2, "shutdown", "[u-1] fail: kS_INVALID_OPERATION (thread is not joinable)"), 2u);

    // A stopped unit can start again. The unit handler then counts two started and two stopped
    // notices.
    unit->startup(&units);
    unit->setup(&actions, "{}");
    ASSERT_TRUE(actions.waitActionDone(id(), kWait));
    unit->shutdown();
    EXPECT_EQ(units.count(unit_notice_kind::started, id()), 2u);
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id()), 2u);
}

TEST_F(UnitBaseTest, ATaskThatThrowsIsLoggedAndTheNextStillRuns)
{
    // The worker is joined by shutdown before seen is read, so the vector needs no lock.
    std::vector<std::uint64_t> seen; // read after the worker is joined
    std::promise<void> secondRan;
    // The task with timestamp 1 throws. doManyWork logs the message and goes on to the task with
    // timestamp 2, which fulfils the promise.
    unit->onData = [&](unit_base::data_task& t) {
        seen.push_back(t.blob()->getTs());
        if (t.blob()->getTs() == 1)
            throw std::runtime_error("bad track");
        secondRan.set_value();
    };
    // These tracks are queued before startup and are run once the worker starts.
    unit->onTrack(Report(1).get());
    unit->onTrack(Report(2).get());
    unit->startup(&units);
    ASSERT_EQ(secondRan.get_future().wait_for(kWait), std::future_status::ready);
    unit->shutdown();
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(log.has(1, "doManyWork", "fail: exception <bad track>")) << log.dump();
}

TEST_F(UnitBaseTest, DestroyingARunningUnitStopsAndJoinsItsWorkerFirst)
{
    unit->startup(&units);
    ASSERT_TRUE(units.waitStarted(id(), kWait));
    Tarvo::like* identity = id();
    // std::exchange clears the fixture's pointer so that its destructor does not destroy the unit
    // again. destroy must stop and join the worker, and it must report stopped exactly once.
    std::exchange(unit, nullptr)->destroy();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, identity), 1u);
}

// The worker is held where it has decided to look for work and holds
// nothing; a setup is queued and a shutdown lands right there. The worker
// must neither sleep through the stop nor take the setup and drop it: the
// setup waits for the next startup and is answered then.
TEST_F(UnitBaseTest, ASetupQueuedAsTheUnitStopsIsAnsweredAfterTheNextStartup)
{
    // The first look for work passes and answers the first setup. The second look is held in the
    // hook, with the worker holding nothing.
    pop_gate gate(2);
    unit->setPopHook(gate.hook());
    unit->setup(&actions, "{}");
    unit->startup(&units);
    ASSERT_TRUE(actions.waitActionDone(id(), kWait));
    ASSERT_TRUE(gate.waitHeld());

    unit->setup(&actions, "{}");
    // shutdown blocks until the worker ends, so it runs on another thread. The loop waits until
    // the unit reports that its worker is no longer running before the gate opens.
    auto stopped = std::async(std::launch::async, [&] { unit->shutdown(); });
    while (unit->workerRunning())
        std::this_thread::yield();
    gate.open();
    ASSERT_EQ(stopped.wait_for(kWait), std::future_status::ready) << "the stop was slept through";

    // The setup queued during the stop was neither answered nor dropped. It stays queued and is
    // answered OK after the next startup.
    EXPECT_EQ(actions.count(id()), 1u);
    EXPECT_EQ(unit->queued(unit_base::kConfQueue), 1u);
    unit->startup(&units);
    ASSERT_TRUE(actions.waitActionDone(id(), kWait, 2));
    EXPECT_EQ(actions.results(id()), (std::vector<int>{Tarvo::kS_OK, Tarvo::kS_OK}));
    unit->shutdown();
}

TEST_F(UnitBaseTest, AStopLandingBeforeTheWorkerWaitsIsNotSleptThrough)
{
    // The worker is held at its very first look, so the stop lands before it has ever waited.
    pop_gate gate(1);
    unit->setPopHook(gate.hook());
    unit->startup(&units);
    ASSERT_TRUE(gate.waitHeld());
    std::promise<void> done;
    std::thread stopper([&] {
        unit->shutdown();
        done.set_value();
    });
    while (unit->workerRunning())
        std::this_thread::yield();
    gate.open();
    const bool returned = done.get_future().wait_for(kWait) == std::future_status::ready;
    if (!returned) {
        // If shutdown hangs, the worker may still be using the unit, so the thread is detached and
        // the pointer cleared to keep the fixture from destroying the unit under it.
        stopper.detach();
        unit = nullptr; // still in use by the stuck worker
        FAIL() << "shutdown never returned";
    }
    stopper.join();
    EXPECT_EQ(units.count(unit_notice_kind::stopped, id()), 1u);
}

TEST(UnitBaseIdle, TheIdlePeriodCallsIdleWorkAndZeroNever)
{
    plenar_host::unit_handler units;
    plenar_host::action_handler actions;
    // With a 1 ms idle period the worker calls doIdleWork while it has no tasks. The test waits
    // for two calls.
    auto* ticking = new idle_unit(1);
    ticking->startup(&units);
    EXPECT_TRUE(ticking->waitIdleCalls(2));
    ticking->shutdown();
    ticking->destroy();

    // An idle period of 0 turns idle work off, even across the two setups the worker handles.
    auto* sleeping = new idle_unit(0);
    sleeping->startup(&units);
    sleeping->setup(&actions, "{}");
    sleeping->setup(&actions, "{}");
    ASSERT_TRUE(actions.waitActionDone(static_cast<Tarvo::like*>(sleeping->queryLike("like")), kWait, 2));
    sleeping->shutdown();
    EXPECT_EQ(sleeping->idleCalls(), 0);
    sleeping->destroy();
}

} // namespace
} // namespace unit_testing
