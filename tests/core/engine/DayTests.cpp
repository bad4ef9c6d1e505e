#include <algorithm>
#include <map>

#include "engine/EngineHarness.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

// A working day from 09:00 to 17:00 with long breaks every third break, and the user
// skipping, postponing, pausing for lunch, sitting in a call, typing through a break,
// taking a break of their own and skipping one ahead of time.
TEST_F(EngineTest, AnEightHourDayAddsUp) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;  // every 3rd break, 300 s
        c.advanceSkipEnabled = true;
    });
    int starts = 0;
    std::map<BreakOutcome, int> ends;
    engine.onBreakStart = [&] { ++starts; };
    engine.onBreakEnd = [&](BreakOutcome o) { ++ends[o]; };
    engine.onOvertimeNudge = [&](std::int64_t) { ADD_FAILURE() << "no session gets that long"; };
    auto breakRunning = [&](BreakKind kind) {
        return engine.phase() == BreakPhase::breakTime && engine.breakKind() == kind;
    };

    engine.start();
    run(1220);  // 1: short, completed
    run(1205);  // 2: short, skipped after 5 s from the overlay
    engine.skipBreak(false);
    run(1220);  // 3: short, completed
    run(1210);  // 4: long, postponed after 10 s by five minutes, then taken in full
    ASSERT_TRUE(breakRunning(BreakKind::long_));
    engine.postponeBreak(5);
    run(300);
    ASSERT_TRUE(breakRunning(BreakKind::long_));
    run(300);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 0);

    run(600);  // 5: an hour's lunch in the middle of a cycle
    engine.togglePause();
    run(3600);
    engine.togglePause();
    run(620);

    run(300);  // 6: a call, then its cooldown
    engine.setAutoPause(PauseReason::meeting());
    run(1800);
    engine.setAutoPause(PauseReason::cooldown());
    run(60);
    engine.setAutoPause(std::nullopt);
    run(920);

    run(1190);  // 7: typing through the end of the countdown; a long break
    input.startTyping();
    run(20);
    input.stopTyping();
    run(2);
    ASSERT_TRUE(breakRunning(BreakKind::long_));
    run(300);

    run(400);  // 8: a break of their own
    engine.startCustomBreak(300);
    run(300);

    run(100);  // 9: the next break skipped ahead of time
    engine.toggleAdvanceSkip();
    run(1100);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);

    run(1220);                     // 10: short
    for (int i = 0; i < 2; ++i) {  // 11-16: short, long, short, short, long ...
        run(1220 + 1500 + 1220);
    }
    run(1220 + 1500 - 300);  // 17: short; 18: long, begun
    EXPECT_EQ(elapsed(), 28287);
    run(300);  // 18: completed
    run(213);  // 19: under way at five
    ASSERT_EQ(elapsed(), 8 * 3600);
    engine.stop();

    EXPECT_EQ(engine.focusRemaining(), 1200 - 213);
    EXPECT_EQ(starts, 18);
    EXPECT_EQ(ends[BreakOutcome::completed], 16);
    EXPECT_EQ(ends[BreakOutcome::skipped], 1);
    EXPECT_EQ(ends[BreakOutcome::postponed], 1);
    EXPECT_EQ(ends[BreakOutcome::aborted], 0);

    stats.publish(true);
    const auto& day = stats.snapshot().today;
    EXPECT_EQ(day.dayKey, "2026-05-28");
    EXPECT_EQ(day.focusSeconds, 21325);  // 8 h less 5460 s paused and 2015 s of breaks
    EXPECT_EQ(day.breakSeconds, 2015);
    EXPECT_EQ(day.breaksCompleted, 16);
    EXPECT_EQ(day.breaksSkipped, 1);
    EXPECT_EQ(day.breaksPostponed, 1);
    EXPECT_EQ(day.advanceSkips, 1);
    std::vector<double> sessions{1200, 1200, 1200, 1200, 1500, 1200, 1200, 1212, 400, 1200};
    sessions.insert(sessions.end(), 8, 1200);
    EXPECT_EQ(day.sessionLengths, sessions);
    EXPECT_EQ(stats.snapshot().totalBreaksCompleted, 16);
    EXPECT_EQ(stats.snapshot().totalFocusSeconds, 21325);

    // What is saved lags by at most the 10 s save interval.
    const auto saved = StatsStore::decode(defaults.data(StatsStore::storageKey).value_or(""));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->today.breaksCompleted, 16);
    EXPECT_GE(saved->today.focusSeconds, 21325 - 10);
}

// A kill -9 loses what was counted since the last save. Measured just before every tick,
// where it is largest, through focus, a break and focus again: never more than the 10 s
// the statistics promise.
TEST_F(EngineTest, AKillLosesAtMostTheSaveIntervalAtAnyMoment) {
    configure([](AppConfig& c) {
        c.focusSeconds = 120;
        c.breakSeconds = 30;
    });
    engine.start();
    const TimePoint started = clock.now();
    int seenWrites = -1;
    double saved = 0;
    double worst = 0;
    for (int tick = 0; tick < 2 * 400; ++tick) {
        run(BreakEngine::tickInterval - 0.001);
        if (defaults.writeCount() != seenWrites) {
            seenWrites = defaults.writeCount();
            // The configuration is stored there too; the statistics may not be yet.
            if (auto bytes = defaults.data(StatsStore::storageKey)) {
                const auto stored = StatsStore::decode(*bytes);
                ASSERT_TRUE(stored);
                saved = stored->today.focusSeconds + stored->today.breakSeconds;
            }
        }
        worst = std::max(worst, (clock.now() - started) - saved);
        run(0.001);
    }
    EXPECT_GE(today().breaksCompleted, 2);  // through breaks, not focus alone
    EXPECT_LE(worst, StatsStore::saveInterval);
    EXPECT_GT(worst, StatsStore::saveInterval - 1);  // and saves are no more often than needed
}

}  // namespace
