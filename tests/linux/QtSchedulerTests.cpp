#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/linux/system/QtScheduler.h"
#include "../support/TestTime.h"

using namespace davezor;

namespace {

// Runs the event loop until `done` or a bound, whichever comes first.
void spinUntil(const std::function<bool()>& done, int boundMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < davezor::testing::scaledMs(boundMs)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

TEST(QtScheduler, PostRunsOnALaterPassInOrder) {
    QtScheduler s;
    std::vector<int> order;
    s.post([&] { order.push_back(1); });
    s.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    spinUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A task posted by a tick runs as soon as the tick is over, in the same pass of the loop
// (no second wake-up for it); one posted by that task runs after it, at a later wake-up
// (which may be another tick's end). How many passes of the loop all this takes depends on
// the machine's load; the order does not.
TEST(QtScheduler, TasksPostedByATickRunWhenItEnds) {
    QtScheduler s;
    std::vector<std::string> log;
    int pass = 0, tickPass = -1, taskPass = -1;
    auto timer = s.scheduleRepeating(0.01, 0.0, [&] {
        if (tickPass >= 0) return;
        tickPass = pass;
        s.post([&] {
            taskPass = pass;
            log.push_back("task");
            s.post([&] { log.push_back("posted by task"); });
        });
        log.push_back("tick ends");
    });
    s.after(0.02, [&] {
        s.post([&] { log.push_back("after's task"); });
        log.push_back("after ends");
    });
    const auto at = [&](const char* entry) {
        return std::find(log.begin(), log.end(), entry) - log.begin();
    };
    QElapsedTimer t;
    t.start();
    while (log.size() < 5 && t.elapsed() < davezor::testing::scaledMs(5000)) {
        ++pass;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(at("task"), at("tick ends") + 1) << "the tick's task runs as the tick ends";
    EXPECT_GT(at("posted by task"), at("task"));
    EXPECT_GT(at("after's task"), at("after ends"));
    EXPECT_EQ(taskPass, tickPass);
}

TEST(QtScheduler, RepeatingTimerTicksUntilDropped) {
    QtScheduler s;
    int ticks = 0;
    std::unique_ptr<Timer> timer;
    timer = s.scheduleRepeating(0.01, 0.0, [&] {
        if (++ticks == 3) timer.reset();  // a tick may drop its own timer
    });
    spinUntil([&] { return ticks >= 3; });
    bool later = false;
    s.after(0.05, [&] { later = true; });
    spinUntil([&] { return later; });
    EXPECT_EQ(ticks, 3);
}

TEST(QtScheduler, InvalidatedTimerStops) {
    QtScheduler s;
    int ticks = 0;
    auto timer = s.scheduleRepeating(0.01, 0.005, [&] { ++ticks; });
    spinUntil([&] { return ticks >= 1; });
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    const int seen = ticks;
    bool later = false;
    s.after(0.05, [&] { later = true; });
    spinUntil([&] { return later; });
    EXPECT_EQ(ticks, seen);
}

// A tolerance lets a tick come later, never sooner: each tick comes at or after its whole
// multiple of the interval from the start, also after the loop was held up for a while.
TEST(QtScheduler, TicksAreNeverEarly) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        double interval, tolerance;
    };
    for (const Case c : {Case{0.1, 0.05}, Case{0.05, 0.0}, Case{0.2, 0.15}}) {
        SCOPED_TRACE(c.tolerance);
        QtScheduler s;
        const auto start = Clock::now();
        std::vector<Clock::time_point> ticks;
        auto timer = s.scheduleRepeating(c.interval, c.tolerance, [&] {
            ticks.push_back(Clock::now());
            // The second tick holds the loop up past the next due time.
            if (ticks.size() == 2) QThread::msleep(static_cast<unsigned long>(c.interval * 1500));
        });
        spinUntil([&] { return ticks.size() >= 6; }, 10000);
        ASSERT_GE(ticks.size(), 6u);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const double at = std::chrono::duration<double>(ticks[i] - start).count();
            EXPECT_GE(at, (i + 1) * c.interval) << "tick " << i + 1;
        }
    }
}

// A timer keeps its rhythm through ticks that come late: held up for less than an interval,
// or for more than one, the ticks that follow come an interval apart again, not a whole
// interval later than due because the timer under them kept an old schedule.
TEST(QtScheduler, TicksKeepTheirRhythmAfterALateOne) {
    using Clock = std::chrono::steady_clock;
    constexpr double interval = 0.2;
    for (const double holdUp : {0.1, 0.45}) {
        SCOPED_TRACE(holdUp);
        QtScheduler s;
        std::vector<Clock::time_point> ticks;
        auto timer = s.scheduleRepeating(interval, 0.02, [&] {
            ticks.push_back(Clock::now());
            if (ticks.size() == 3) QThread::msleep(static_cast<unsigned long>(holdUp * 1000));
        });
        spinUntil([&] { return ticks.size() >= 9; }, 10000);
        ASSERT_GE(ticks.size(), 9u);
        const double bound = interval + 0.02 + davezor::testing::scaledMs(60) / 1000.0;
        // From the tick after the late one on.
        for (std::size_t i = 5; i < ticks.size(); ++i) {
            const double gap = std::chrono::duration<double>(ticks[i] - ticks[i - 1]).count();
            EXPECT_LE(gap, bound) << "tick " << i + 1;
            EXPECT_GE(gap, interval * 0.5) << "tick " << i + 1;
        }
    }
}

// A timer with room in its tolerance runs in the wake-up of a tighter timer's tick instead of
// waking the process on its own, and still never before it is due.
TEST(QtScheduler, LooseTimersRideOnTighterTicks) {
    using Clock = std::chrono::steady_clock;
    QtScheduler s;
    const auto start = Clock::now();
    std::vector<Clock::time_point> loose;
    int tight = 0;
    bool inTightPass = false;  // until the loop's next pass
    int riding = 0;
    auto fast = s.scheduleRepeating(0.1, 0.03, [&] {
        ++tight;
        inTightPass = true;
        s.post([&] { inTightPass = false; });
    });
    auto slow = s.scheduleRepeating(0.25, 0.12, [&] {
        loose.push_back(Clock::now());
        if (inTightPass) ++riding;
    });
    spinUntil([&] { return loose.size() >= 4; }, 10000);
    ASSERT_GE(loose.size(), 4u);
    EXPECT_EQ(riding, static_cast<int>(loose.size()));
    for (std::size_t i = 0; i < loose.size(); ++i) {
        const double at = std::chrono::duration<double>(loose[i] - start).count();
        EXPECT_GE(at, (i + 1) * 0.25) << "tick " << i + 1;
    }
}

}  // namespace
