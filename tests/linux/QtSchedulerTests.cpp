#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <vector>

#include "platform/linux/QtScheduler.h"

using namespace davezor;

namespace {

// Runs the event loop until `done` or a bound, whichever comes first.
void spinUntil(const std::function<bool()>& done, int boundMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs) {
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

}  // namespace
