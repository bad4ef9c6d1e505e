#include <cmath>

#include "app/AppControlTarget.h"
#include "app/AppHarness.h"

namespace davezor::testing {
namespace {

constexpr double hour = 3600;

TEST_F(AppTest, ATimedPauseThatRanOutDuringSleepEndsOnTheFirstTickAfterWaking) {
    start();
    run(10);
    engine.pauseFor(1800);
    run(60);
    ASSERT_EQ(statusItem.title, "\u23F8");

    power.sleep();
    run(0.5);
    clock.advance(2 * hour);  // asleep: no timer fires
    power.wake();
    EXPECT_TRUE(engine.manualPaused());
    run(0.5);
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(engine.pausedUntil(), std::nullopt);
    // Neither the sleep nor the pause counts as focus; the half second after waking does.
    EXPECT_EQ(engine.focusRemaining(), 1189.5);
    EXPECT_EQ(statusItem.title, "19:50");
}

// With working hours the night needs nothing of its own: the pause ends at midnight and the
// working-hours pause holds until work begins.
TEST_F(AppTest, PausedUntilTomorrowWithWorkingHoursResumesWhenWorkBegins) {
    configure([](AppConfig& c) { c.workHoursEnabled = true; });
    start();
    run(10);
    engine.pauseUntilTomorrow();
    run(15 * hour - 10 + 5);  // 00:00:05
    EXPECT_FALSE(engine.manualPaused());
    EXPECT_EQ(autoReason(), PauseReason::Kind::outsideWorkHours);
    EXPECT_EQ(engine.focusRemaining(), 1190);

    run(9 * hour);  // 09:00:05
    EXPECT_FALSE(engine.isPaused());
    EXPECT_LT(engine.focusRemaining(), 1190);
}

TEST_F(AppTest, OutsideControlPausesForAWhileAndReportsTheMoment) {
    start();
    AppControlTarget target(engine, settings, statusItem, scheduler);
    std::vector<std::int64_t> seen;
    auto subscription = target.observeStatus([&] { seen.push_back(target.status().pausedUntil); });
    run(10);
    EXPECT_EQ(target.status().pausedUntil, 0);

    target.pauseFor(1800);
    scheduler.runPending();
    const ControlStatus paused = target.status();
    EXPECT_TRUE(paused.paused);
    EXPECT_EQ(paused.pauseReason, "manual");
    EXPECT_EQ(paused.pausedUntil, static_cast<std::int64_t>(appMorning) + 1810);
    EXPECT_EQ(seen.back(), paused.pausedUntil);

    target.pauseUntilTomorrow();
    EXPECT_EQ(target.status().pausedUntil, static_cast<std::int64_t>(appMorning + 15 * hour));

    target.togglePause();
    scheduler.runPending();
    EXPECT_EQ(target.status().pausedUntil, 0);
    EXPECT_FALSE(target.status().paused);
    EXPECT_EQ(seen.back(), 0);
}

}  // namespace
}  // namespace davezor::testing
