#include "tarvo/errors.h"
#include "tarvo/support/plenar/method_call.h"
#include "tarvo/support/plenar/observable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Tarvo::Support::method_call;
using Tarvo::Support::observable;

// Records, in one shared journal, which consumer was called with which event.
struct journal {
    std::vector<std::string> calls;
};

class consumer_like {
public:
    virtual void onEvent(int event) = 0;
    virtual void onOther(int event) = 0;

protected:
    ~consumer_like() = default;
};

class consumer : public consumer_like {
public:
    consumer(journal& j, std::string name) : mJournal(j), mName(std::move(name)) {}
    void onEvent(int event) override { mJournal.calls.push_back(mName + std::to_string(event)); }
    void onOther(int event) override { mJournal.calls.push_back(mName + "*" + std::to_string(event)); }

private:
    journal& mJournal;
    std::string mName;
};

using event_list = observable<void(int)>;

method_call<consumer_like, void, int> OnEvent(consumer_like& c)
{
    return method_call<consumer_like, void, int>(&c, &consumer_like::onEvent);
}

TEST(MethodCall, CallsTheBoundMemberThroughTheInterface)
{
    journal j;
    consumer a(j, "a");
    const method_call call(static_cast<consumer_like*>(&a), &consumer_like::onOther);
    call(4);
    EXPECT_EQ(j.calls, std::vector<std::string>{"a*4"});
}

TEST(MethodCall, EqualOnlyForSameTargetAndMember)
{
    journal j;
    consumer a(j, "a"), b(j, "b");
    struct other_call final : Tarvo::Support::callable<void, int> {
        void operator()(int) const override {}
        bool operator==(const callable&) const override { return false; }
    };
    using base = Tarvo::Support::callable<void, int>;
    const auto aEvent = OnEvent(a);
    const base& aBase = aEvent;
    EXPECT_TRUE(aBase == static_cast<const base&>(OnEvent(a)));
    EXPECT_FALSE(aBase == static_cast<const base&>(OnEvent(b)));
    EXPECT_FALSE(aBase == static_cast<const base&>(method_call<consumer_like, void, int>(&a, &consumer_like::onOther)));
    EXPECT_FALSE(aBase == static_cast<const base&>(other_call()));
}

TEST(Observable, EmitOnAnEmptyListDoesNothing)
{
    event_list list;
    list.emit(1);
}

TEST(Observable, CallsInSubscriptionOrderWithinAPriorityAndHigherPriorityFirst)
{
    journal j;
    consumer a(j, "a"), b(j, "b"), c(j, "c"), d(j, "d");
    event_list list;
    list.subscribe(OnEvent(a));
    list.subscribe(OnEvent(b));
    list.subscribe(OnEvent(c), 5);
    list.subscribe(OnEvent(d), 1);
    list.emit(1);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"c1", "d1", "a1", "b1"}));
}

TEST(Observable, SubscribingTwiceLeavesOneSubscriptionAtTheEndOfItsPriority)
{
    journal j;
    consumer a(j, "a"), b(j, "b"), c(j, "c");
    event_list list;
    list.subscribe(OnEvent(a));
    list.subscribe(OnEvent(b));
    list.subscribe(OnEvent(c), 3);
    list.subscribe(OnEvent(a));
    list.emit(1);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"c1", "b1", "a1"}));

    // Another member of the same target is a subscription of its own.
    j.calls.clear();
    list.subscribe(method_call<consumer_like, void, int>(&b, &consumer_like::onOther));
    list.emit(2);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"c2", "b2", "a2", "b*2"}));
}

TEST(Observable, NullCallableIsIgnored)
{
    event_list list;
    list.subscribe(std::unique_ptr<event_list::callable_type>());
    list.emit(1);
}

// Throws the given exception on the first `times` calls.
class thrower : public consumer_like {
public:
    thrower(journal& j, int times, bool stop) : mJournal(j), mTimes(times), mStop(stop) {}
    void onEvent(int event) override
    {
        mJournal.calls.push_back("t" + std::to_string(event));
        if (mTimes-- > 0) {
            if (mStop)
                throw Tarvo::Support::stop_propagation();
            throw std::runtime_error("consumer failed");
        }
    }
    void onOther(int) override {}

private:
    journal& mJournal;
    int mTimes;
    bool mStop;
};

TEST(Observable, StopPropagationEndsOnlyTheCurrentEmit)
{
    journal j;
    consumer a(j, "a"), c(j, "c");
    thrower t(j, 1, true);
    event_list list;
    list.subscribe(OnEvent(a));
    list.subscribe(OnEvent(t));
    list.subscribe(OnEvent(c));
    EXPECT_NO_THROW(list.emit(1));
    list.emit(2);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"a1", "t1", "a2", "t2", "c2"}));
}

TEST(Observable, OtherExceptionsReachTheCallerOfEmit)
{
    journal j;
    consumer a(j, "a"), c(j, "c");
    thrower t(j, 1, false);
    event_list list;
    list.subscribe(OnEvent(a));
    list.subscribe(OnEvent(t));
    list.subscribe(OnEvent(c));
    EXPECT_THROW(list.emit(1), std::runtime_error);
    list.emit(2);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"a1", "t1", "a2", "t2", "c2"}));
}

// Runs an action the first time it is called, then records like a consumer.
class reentrant : public consumer_like {
public:
    reentrant(journal& j, std::function<void()> action) : mJournal(j), mAction(std::move(action)) {}
    void onEvent(int event) override
    {
        mJournal.calls.push_back("r" + std::to_string(event));
        if (auto action = std::exchange(mAction, nullptr))
            action();
    }
    void onOther(int) override {}

private:
    journal& mJournal;
    std::function<void()> mAction;
};

TEST(Observable, SubscriptionMadeDuringAnEmitIsCalledFromTheNextEmit)
{
    journal j;
    consumer late(j, "l");
    event_list list;
    reentrant r(j, [&] { list.subscribe(OnEvent(late)); });
    list.subscribe(OnEvent(r));
    list.emit(1);
    list.emit(2);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"r1", "r2", "l2"}));
}

// Two emits in flight hold the same observer; it is replaced from inside the
// inner one. Neither emit may call the replaced observer afterwards: reading
// its flag in the inner emit must not revive it for the outer one.
TEST(Observable, ReplacedObserverIsSkippedByEveryEmitInFlight)
{
    journal j;
    consumer y(j, "y");
    event_list list;
    int depth = 0;
    reentrant inner(j, [&] { list.subscribe(OnEvent(y)); });
    reentrant outer(j, [&] {
        ++depth;
        list.emit(2); // snapshot [outer, inner, y]; calls inner, which replaces y
    });
    list.subscribe(OnEvent(outer));
    list.subscribe(OnEvent(inner));
    list.subscribe(OnEvent(y));
    list.emit(1); // snapshot [outer, inner, y]
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"r1", "r2", "r2", "r1"}));

    j.calls.clear();
    list.emit(3);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"r3", "r3", "y3"}));
}

// Records the events it receives; only the emitting thread writes them.
class sequence_recorder : public consumer_like {
public:
    void onEvent(int event) override { seen.push_back(event); }
    void onOther(int) override {}
    std::vector<int> seen;
};

// One thread emits numbered events while others add subscribers, re-subscribe
// the same ones and subscribe from inside observers. Every subscriber must
// see an unbroken run of events up to the last one, never one event twice,
// and a subscriber that was there from the start sees every event.
TEST(ObservableThreads, ConcurrentSubscribeAndEmit)
{
    constexpr int kEmits = 2000;
    constexpr int kAdded = 200;
    event_list list;
    sequence_recorder steady;
    list.subscribe(OnEvent(steady));

    std::vector<sequence_recorder> added(kAdded);
    std::vector<sequence_recorder> repeated(4);
    std::vector<sequence_recorder> fromInside(kEmits);
    std::atomic<bool> emitting{true};

    // Subscribes a fresh consumer from inside every tenth emit.
    struct subscriber_in_emit : consumer_like {
        event_list* list;
        std::vector<sequence_recorder>* targets;
        void onEvent(int event) override
        {
            if (event % 10 == 0)
                list->subscribe(OnEvent((*targets)[event]));
        }
        void onOther(int) override {}
    } inEmit;
    inEmit.list = &list;
    inEmit.targets = &fromInside;
    list.subscribe(OnEvent(inEmit));

    std::thread emitter([&] {
        for (int event = 0; event < kEmits - 1; ++event)
            list.emit(event);
        emitting = false;
    });
    std::thread adder([&] {
        for (auto& r : added) {
            list.subscribe(OnEvent(r));
            std::this_thread::yield();
        }
    });
    std::thread resubscriber([&] {
        do {
            for (auto& r : repeated)
                list.subscribe(OnEvent(r), static_cast<std::uint8_t>(&r - repeated.data()));
        } while (emitting);
    });
    emitter.join();
    adder.join();
    resubscriber.join();
    list.emit(kEmits - 1);

    std::vector<int> all(kEmits);
    for (int i = 0; i < kEmits; ++i)
        all[i] = i;
    EXPECT_EQ(steady.seen, all);

    auto unbrokenToTheEnd = [&](const sequence_recorder& r) {
        if (r.seen.empty() || r.seen.back() != kEmits - 1)
            return false;
        for (size_t i = 1; i < r.seen.size(); ++i) {
            if (r.seen[i] != r.seen[i - 1] + 1)
                return false;
        }
        return true;
    };
    for (const auto& r : added)
        EXPECT_TRUE(unbrokenToTheEnd(r)) << "added #" << (&r - added.data());
    for (int event = 0; event < kEmits - 1; event += 10) {
        // Subscribed during emit `event`: called from the next emit on.
        ASSERT_FALSE(fromInside[event].seen.empty());
        EXPECT_EQ(fromInside[event].seen.front(), event + 1);
        EXPECT_TRUE(unbrokenToTheEnd(fromInside[event])) << "subscribed in emit " << event;
    }
    // A re-subscribed consumer may miss the events that were in flight while
    // it was replaced, but it is never called twice for one event.
    for (const auto& r : repeated) {
        ASSERT_FALSE(r.seen.empty());
        EXPECT_EQ(r.seen.back(), kEmits - 1);
        for (size_t i = 1; i < r.seen.size(); ++i)
            ASSERT_LT(r.seen[i - 1], r.seen[i]);
    }
}

} // namespace
