/*
 * Exercises the runtime building blocks: observable values and signals, closures tied to an
 * owner's lifetime, a scheduler on a manual clock, calendar arithmetic and a serial queue.
 * Scheduler tests never sleep; moving the clock through the scheduler runs whatever falls due.
 * Many cases concern order and lifetime: what a callback sees while a value changes, and what
 * still runs after a subscription, timer or owner has gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "runtime/Calendar.h"
#include "runtime/Published.h"
#include "runtime/SerialQueue.h"
#include "runtime/Signal.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;

namespace {

// value is constructed from objectWillChange, so the signal has to stay declared before it.
struct Model {
    Signal<> objectWillChange;
    Published<int> value{objectWillChange, 1};
};

TEST(Published, NotifiesChangeSignalThenSubscribersBeforeStoring) {
    Model m;
    std::vector<std::string> log;
    auto s1 =
        m.objectWillChange.connect([&] { log.push_back("will:" + std::to_string(m.value())); });
    auto s2 = m.value.subscribe([&](const int& v) {
        log.push_back("sub:" + std::to_string(v) + " stored:" + std::to_string(m.value()));
    });
    m.value = 7;
    // Subscribing delivers the current 1 at once. The assignment of 7 then reaches the signal
    // before the subscriber, and both still read the old 1 from the model.
    EXPECT_EQ(log, (std::vector<std::string>{"sub:1 stored:1", "will:1", "sub:7 stored:1"}));
    EXPECT_EQ(m.value(), 7);
}

TEST(Published, EqualValueStillNotifies) {
    Model m;
    int calls = 0;
    auto s = m.value.subscribe([&](const int&) { ++calls; });
    m.value = 1;
    m.value = 1;
    EXPECT_EQ(calls, 3);  // current value at subscription, then two assignments
}

TEST(Published, DeferredDeliverySeesNewValueOnLaterPass) {
    ManualClock clock;
    VirtualScheduler sched(clock);
    Model m;
    std::vector<std::pair<int, int>> seen;  // delivered value, value read from the object
    auto s =
        m.value.subscribeDeferred(sched, [&](const int& v) { seen.emplace_back(v, m.value()); });
    EXPECT_TRUE(seen.empty());
    m.value = 5;
    EXPECT_TRUE(seen.empty());  // never inside the assignment
    sched.runPending();
    // Each queued delivery keeps the value it was created with, 1 and then 5, but both run after
    // the assignment and so read 5 from the model.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 5}, {5, 5}}));
}

TEST(Published, CancelledDeferredSubscriptionDropsPendingDeliveries) {
    ManualClock clock;
    VirtualScheduler sched(clock);
    Model m;
    int calls = 0;
    auto s = m.value.subscribeDeferred(sched, [&](const int&) { ++calls; });
    m.value = 2;
    // Two deliveries are waiting here, the initial value and the 2; dropping the subscription must
    // cancel both.
    s.reset();
    sched.runPending();
    EXPECT_EQ(calls, 0);
}

TEST(Signal, DisconnectDuringEmissionSkipsLaterSlotAndSurvivesSignal) {
    // Declared outside the block so that it outlives the signal, and before the first slot, which
    // captures it by reference.
    Subscription second;
    std::vector<int> calls;
    {
        Signal<int> sig;
        auto first = sig.connect([&](const int& v) {
            calls.push_back(v);
            second.reset();
        });
        second = sig.connect([&](const int& v) { calls.push_back(100 + v); });
        // The first slot drops the second while this emission is under way, so 101 is never
        // logged. On the next emission it resets an already empty handle, which has no effect.
        sig.emit(1);
        sig.emit(2);
        EXPECT_EQ(calls, (std::vector<int>{1, 2}));
        // Connects again so that a live subscription is left over when the signal is destroyed.
        second = sig.connect([](const int&) {});
    }
    second.reset();  // the signal is gone; must not touch freed memory
}

TEST(Lifetime, GuardedClosureDoesNothingAfterOwnerIsGone) {
    int runs = 0;
    std::function<void()> f;
    {
        Lifetime life;
        f = life.guard([&] { ++runs; });
        f();
    }
    f();
    EXPECT_EQ(runs, 1);
}

TEST(VirtualScheduler, TimersDelayedTasksAndPostsRunInTimeOrder) {
    ManualClock clock(1000.0);
    VirtualScheduler sched(clock);
    std::vector<std::string> log;
    auto t = sched.scheduleRepeating(0.5, 0.15, [&] {
        // std::to_string gives six decimals, as in "0.500000"; three characters are enough to tell
        // the ticks apart.
        log.push_back("tick@" + std::to_string(clock.now() - 1000.0).substr(0, 3));
    });
    sched.after(0.7, [&] {
        log.push_back("delayed");
        sched.post([&] { log.push_back("posted"); });
    });
    // The task posted at 0.7 runs within this same call, ahead of the tick at 1.0. A tick due
    // exactly at the end of the span is included.
    sched.advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@0.5", "delayed", "posted", "tick@1.0"}));
    EXPECT_DOUBLE_EQ(clock.now(), 1001.0);
    EXPECT_DOUBLE_EQ(sched.toleranceOf(0.5), 0.15);
}

TEST(VirtualScheduler, DroppedTimerStopsTicking) {
    ManualClock clock;
    VirtualScheduler sched(clock);
    int ticks = 0;
    auto t = sched.scheduleRepeating(1.0, 0.2, [&] { ++ticks; });
    sched.advance(3.0);
    t.reset();
    sched.advance(3.0);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(sched.activeTimerCount(), 0u);
}

TEST(VirtualScheduler, TimerCanInvalidateItselfFromItsTick) {
    ManualClock clock;
    VirtualScheduler sched(clock);
    int ticks = 0;
    // Declared before the timer is created, so the callback can reach it by reference and stop it
    // from inside its own tick.
    std::unique_ptr<Timer> t;
    t = sched.scheduleRepeating(1.0, 0.0, [&] {
        if (++ticks == 2) t->invalidate();
    });
    sched.advance(10.0);
    EXPECT_EQ(ticks, 2);
}

TEST(VirtualScheduler, ClockJumpSkipsMissedTicks) {
    ManualClock clock(0);
    VirtualScheduler sched(clock);
    int ticks = 0;
    auto t = sched.scheduleRepeating(0.5, 0.15, [&] { ++ticks; });
    // Moves the clock without running the scheduler, so about 7200 half-second ticks become
    // overdue at once.
    clock.advance(3600.2);  // a sleep: the system clock jumped
    sched.advance(0.1);
    EXPECT_EQ(ticks, 1);  // one late tick, not 7200
    sched.advance(0.5);
    EXPECT_EQ(ticks, 2);
}

TEST(Calendar, CivilBreakdownAndWeekdays) {
    // 2026-12-13 19:13:36 UTC is a Sunday.
    const TimePoint t = 1797189216.0;
    const CivilTime utc = calendar::atOffset(t, 0);
    EXPECT_EQ(utc.year, 2026);
    EXPECT_EQ(utc.month, 12);
    EXPECT_EQ(utc.day, 13);
    EXPECT_EQ(utc.hour, 19);
    EXPECT_EQ(utc.minute, 13);
    // Weekdays count from Sunday as 1. Nine hours later it is 04:13 on Monday in Tokyo, hence day
    // 14 and weekday 2 below.
    EXPECT_EQ(utc.weekday, 1);
    const CivilTime tokyo = calendar::atOffset(t, 9 * 3600);
    EXPECT_EQ(tokyo.day, 14);
    EXPECT_EQ(tokyo.hour, 4);
    EXPECT_EQ(tokyo.weekday, 2);
    // One second before the epoch is 23:59:59 on Wednesday, 31 December 1969. The day count must
    // round down; truncating towards zero would land in 1970.
    const CivilTime before = calendar::atOffset(-1.0, 0);
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.second, 59);
    EXPECT_EQ(before.weekday, 4);
}

TEST(Calendar, StartOfDayFollowsTimeZone) {
    ManualClock clock(1797189216.0, 9 * 3600);
    // The day starts at local midnight: with an offset of nine hours, the 14th begins at 15:00 UTC
    // on the 13th.
    const TimePoint start = calendar::startOfDay(clock, clock.now());
    const CivilTime c = calendar::local(clock, start);
    EXPECT_EQ(c.day, 14);
    EXPECT_EQ(c.hour, 0);
    EXPECT_EQ(c.minute, 0);
}

TEST(SerialQueue, RunsInOrderAndSyncWaits) {
    // Declared outside the block because the queue's last task still writes to it while the queue
    // is being destroyed.
    std::vector<int> order;
    {
        SerialQueue q;
        for (int i = 0; i < 100; ++i) q.async([&order, i] { order.push_back(i); });
        // No lock guards order; waiting here is what ensures that the 100 earlier entries and this
        // one are in place before the size is read.
        q.sync([&] { order.push_back(-1); });
        EXPECT_EQ(order.size(), 101u);
        q.async([&order] { order.push_back(1000); });
    }
    EXPECT_EQ(order.back(), 1000);  // destruction ran what was queued
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

}  // namespace
