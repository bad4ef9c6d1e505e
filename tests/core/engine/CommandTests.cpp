/*
 * Exercises the commands a user or the application can give the engine: skip, postpone, manual and
 * custom breaks, pauses, advance skip and rhythm switch. The usual pattern is to run virtual time
 * to a chosen moment, call take() to empty the recorded events, give the command, then check the
 * events, the published state and the day's statistics. Without that take(), events from the
 * lead-up would mix with those of the command. The table tests build a new harness for each case,
 * so counts cannot carry over.
 */
#include "engine/EngineHarness.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

TEST(EngineSkip, EachDifficultyRefusesOrAllowsTheSkip) {
    // skips is the expected result of skipBreak(force) at that difficulty. Hardcore without force
    // is the one combination that refuses.
    struct Case {
        SkipDifficulty difficulty;
        bool force;
        bool skips;
    };
    const Case cases[] = {
        {SkipDifficulty::casual, false, true},    {SkipDifficulty::casual, true, true},
        {SkipDifficulty::balanced, false, true},  {SkipDifficulty::balanced, true, true},
        {SkipDifficulty::hardcore, false, false}, {SkipDifficulty::hardcore, true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(rawValue(tc.difficulty)) + (tc.force ? " forced" : ""));
        EngineHarness h;
        h.configure([&](AppConfig& c) { c.skipDifficulty = tc.difficulty; });
        h.engine.start();
        // 1200 s of focus and 3 s of break, which is where the lastBreakElapsed of 3 below comes
        // from.
        h.run(1203);
        h.take();
        h.engine.skipBreak(tc.force);
        if (tc.skips) {
            EXPECT_EQ(h.take(), Events{"end:skipped"});
            EXPECT_EQ(h.engine.phase(), BreakPhase::focus);
            EXPECT_EQ(h.engine.focusRemaining(), 1200);
            EXPECT_EQ(h.engine.lastBreakElapsed(), 3);
            EXPECT_EQ(h.today().breaksSkipped, 1);
        } else {
            // A refused skip leaves no trace: no event, no phase change and no count.
            EXPECT_TRUE(h.take().empty());
            EXPECT_EQ(h.engine.phase(), BreakPhase::breakTime);
            EXPECT_EQ(h.today().breaksSkipped, 0);
        }
        // Holds for both outcomes: a skipped break is not a completed one and does not move the
        // long-break rotation.
        EXPECT_EQ(h.engine.shortBreaksSinceLong(), 0);
        EXPECT_EQ(h.today().breaksCompleted, 0);
    }
}

TEST_F(EngineTest, SkipAndPostponeDoNothingDuringFocus) {
    engine.start();
    run(100);
    take();
    // Even a forced skip needs a running break. The countdown stays at 1200 - 100 = 1100.
    engine.skipBreak(true);
    engine.postponeBreak(5);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(engine.focusRemaining(), 1100);
    EXPECT_EQ(today().breaksSkipped + today().breaksPostponed, 0);
}

TEST(EnginePostpone, GivesAShortCountdownAndKeepsTheSession) {
    // Minutes asked for and seconds given. Anything below one minute, negative values included, is
    // raised to 60 s.
    const std::pair<std::int64_t, double> cases[] = {{5, 300}, {0, 60}, {-3, 60}};
    for (const auto& [minutes, seconds] : cases) {
        SCOPED_TRACE(minutes);
        EngineHarness h;
        h.engine.start();
        h.run(1210);
        h.take();
        h.engine.postponeBreak(minutes);
        EXPECT_EQ(h.take(), Events{"end:postponed"});
        EXPECT_EQ(h.engine.currentFocusTotal(), seconds);
        EXPECT_EQ(h.engine.focusRemaining(), seconds);
        // A postponed break does not end the focus session, so its length stands and goes on
        // growing.
        EXPECT_EQ(h.engine.sessionLength(), 1200);
        EXPECT_EQ(h.today().breaksPostponed, 1);
        h.run(seconds);
        EXPECT_EQ(h.engine.phase(), BreakPhase::breakTime);
        // Both break starts record the session so far: 1200 first, then 1200 + 300 = 1500 in the
        // five-minute case.
        EXPECT_EQ(h.today().sessionLengths, (std::vector<double>{1200, 1200 + seconds}));
    }
}

TEST_F(EngineTest, CustomBreakLastsAtLeastTenSecondsAndLeavesTheRotation) {
    // The rotation has to be on, or the zero count at the end would prove nothing about custom
    // breaks.
    configure([](AppConfig& c) { c.longBreakEnabled = true; });
    engine.start();
    run(100);
    take();
    // 3 s is below the minimum and becomes 10. The 100 s of focus before it are recorded as a
    // session.
    engine.startCustomBreak(3);
    EXPECT_EQ(take(), (Events{"card:off", "start"}));
    EXPECT_EQ(engine.breakKind(), BreakKind::custom);
    EXPECT_EQ(engine.breakTrigger(), BreakTrigger::manual);
    EXPECT_EQ(engine.currentBreakTotal(), 10);
    EXPECT_EQ(today().sessionLengths, std::vector<double>{100});
    run(10);
    EXPECT_EQ(take(), Events{"end:completed"});
    EXPECT_EQ(today().breaksCompleted, 1);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 0);
}

TEST_F(EngineTest, CustomBreakReplacesARunningBreakWithoutEndingIt) {
    engine.start();
    // Five seconds into the scheduled break. These stay in the statistics, so the day ends with 5
    // + 600 = 605 break seconds.
    run(1205);
    take();
    engine.startCustomBreak(600);
    // No end event comes for the replaced break, so a listener sees two starts and one end.
    EXPECT_EQ(take(), (Events{"card:off", "start"}));
    EXPECT_EQ(engine.breakKind(), BreakKind::custom);
    EXPECT_EQ(engine.breakRemaining(), 600);
    EXPECT_EQ(today().sessionLengths, std::vector<double>{1200});  // not recorded twice
    run(600);
    EXPECT_EQ(take(), Events{"end:completed"});
    EXPECT_EQ(engine.lastBreakElapsed(), 600);
    EXPECT_EQ(today().breakSeconds, 605);
}

TEST_F(EngineTest, ManualBreaksNeedTheSwitchOnAndStartAStoppedEngine) {
    configure([](AppConfig& c) { c.isEnabled = false; });
    take();
    // With the switch off, both commands are ignored completely: no timer, no event, no running
    // engine.
    engine.startBreakNow();
    engine.startCustomBreak(60);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_TRUE(take().empty());

    configure([](AppConfig& c) { c.isEnabled = true; });
    // Switching on started the engine, so it is stopped again to test commands on a stopped but
    // enabled one.
    engine.stop();
    take();
    engine.togglePause();  // starts instead of pausing
    EXPECT_TRUE(engine.isRunning());
    EXPECT_FALSE(engine.manualPaused());
    engine.togglePause();
    ASSERT_TRUE(engine.manualPaused());
    engine.stop();
    take();
    // Starting through a break keeps the manual pause, so the engine is in a break and paused at
    // once.
    engine.startBreakNow();
    EXPECT_TRUE(engine.isRunning());
    EXPECT_TRUE(engine.manualPaused());  // left as it was
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.breakTrigger(), BreakTrigger::manual);
    EXPECT_EQ(take(), (Events{"card:off", "start"}));
    engine.startBreakNow();  // already in a break
    EXPECT_TRUE(take().empty());
}

TEST_F(EngineTest, ManualAndAutomaticPauseAreIndependent) {
    engine.start();
    engine.togglePause();
    engine.setAutoPause(PauseReason::meeting());
    // Lifts the manual pause only. The meeting still holds the countdown until
    // setAutoPause(std::nullopt) clears it.
    engine.togglePause();
    EXPECT_TRUE(engine.isPaused());
    run(10);
    EXPECT_EQ(engine.focusRemaining(), 1200);
    engine.setAutoPause(std::nullopt);
    run(10);
    EXPECT_EQ(engine.focusRemaining(), 1190);
}

TEST_F(EngineTest, AutomaticPauseChangesOnlyOnADifferentReason) {
    engine.start();
    int notified = 0;
    auto sub = engine.autoPauseReason.subscribe([&](const auto&) { ++notified; });
    engine.setAutoPause(std::nullopt);
    EXPECT_EQ(notified, 1);  // just the subscription's own delivery
    // Two applications of the same kind are still different reasons, so VLC and then mpv notify
    // twice: 1 + 2 = 3.
    engine.setAutoPause(PauseReason::app("VLC"));
    engine.setAutoPause(PauseReason::app("mpv"));
    EXPECT_EQ(notified, 3);
    run(1);
    const auto before = engine.lastTick();
    // Moves the clock without firing a timer, so lastTick and now differ. This shows that a
    // repeated reason leaves lastTick alone, while a new one moves it to now.
    clock.advance(0.25);
    engine.setAutoPause(PauseReason::app("mpv"));
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(engine.lastTick(), before);
    engine.setAutoPause(PauseReason::cooldown());
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(engine.lastTick(), clock.now());
    // One card:off for each change to a new reason: VLC, mpv and cooldown. The repeated mpv adds
    // none.
    EXPECT_EQ(take(), (Events{"card:off", "card:off", "card:off"}));
    engine.setAutoPause(std::nullopt);
    EXPECT_TRUE(take().empty());  // resuming reports nothing
}

TEST_F(EngineTest, AdvanceSkipTakesTheNextBreakAwayWithinTheDailyLimit) {
    configure([](AppConfig& c) {
        c.advanceSkipEnabled = true;
        c.advanceSkipDailyLimit = 2;
    });
    engine.start();
    EXPECT_TRUE(engine.canUseAdvanceSkip());
    engine.toggleAdvanceSkip();
    engine.toggleAdvanceSkip();  // cancelling costs nothing
    EXPECT_FALSE(engine.advanceSkipPending());
    EXPECT_EQ(today().advanceSkips, 0);
    take();

    for (int used = 1; used <= 2; ++used) {
        // Arming itself reports the first card:off of the sequence below. The rest comes from the
        // end of the countdown.
        engine.toggleAdvanceSkip();
        EXPECT_TRUE(engine.advanceSkipPending());
        run(1200);
        // The heads-up signals still come; the break does not.
        EXPECT_EQ(take(), (Events{"card:off", "dim", "card:on", "card:off"}));
        EXPECT_FALSE(engine.advanceSkipPending());
        EXPECT_EQ(engine.phase(), BreakPhase::focus);
        EXPECT_EQ(engine.focusRemaining(), 1200);
        // The skipped break starts a new session from zero, and the old one is not recorded, so
        // sessionLengths stays empty after the loop.
        EXPECT_EQ(engine.sessionLength(), 0);
        EXPECT_EQ(today().advanceSkips, used);
        EXPECT_EQ(stats.snapshot().today.advanceSkips, used);  // published at once
    }
    EXPECT_TRUE(today().sessionLengths.empty());
    EXPECT_FALSE(engine.canUseAdvanceSkip());
    // With both uses spent, arming is refused without an event.
    engine.toggleAdvanceSkip();
    EXPECT_FALSE(engine.advanceSkipPending());
    EXPECT_TRUE(take().empty());
}

TEST_F(EngineTest, AdvanceSkipCannotBeArmedDuringABreakAndOutlivesABreakNow) {
    configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
    engine.start();
    engine.startBreakNow();
    engine.toggleAdvanceSkip();
    EXPECT_FALSE(engine.advanceSkipPending());
    // Completes the 20 s break, because arming is possible only during focus.
    run(20);

    engine.toggleAdvanceSkip();
    // A break asked for by hand does not use up the pending skip. It waits for a countdown that
    // runs to its end.
    engine.startBreakNow();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_TRUE(engine.advanceSkipPending());
    run(20);
    take();
    run(1200);  // consumed at the end of the following countdown
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(today().advanceSkips, 1);
    EXPECT_EQ(take(), (Events{"dim", "card:on", "card:off"}));

    engine.toggleAdvanceSkip();
    // A custom break differs from startBreakNow() here: it clears the pending skip.
    engine.startCustomBreak(60);  // drops it
    EXPECT_FALSE(engine.advanceSkipPending());
}

// A pending skip belongs to the next break, not to the running clock, so pausing, stopping and
// starting again must keep it.
TEST_F(EngineTest, AdvanceSkipSurvivesPauseAndStop) {
    configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
    engine.start();
    engine.toggleAdvanceSkip();
    engine.togglePause();
    engine.togglePause();
    engine.stop();
    engine.start();
    EXPECT_TRUE(engine.advanceSkipPending());
}

TEST_F(EngineTest, SwitchingRhythmRestartsFocusButLeavesABreakAlone) {
    configure([](AppConfig& c) { c.longBreakEnabled = true; });
    engine.start();
    // One complete cycle of 1200 + 20 s, then 5 s into the second break, with 15 s left.
    run(1220);
    run(1205);
    ASSERT_EQ(engine.shortBreaksSinceLong(), 1);
    configure([](AppConfig& c) {
        c.focusSeconds = 3000;
        c.breakSeconds = 600;
    });
    take();
    engine.switchRhythm();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    // The running break keeps its old 20 s length although breakSeconds is now 600. Only the
    // rotation count is cleared.
    EXPECT_EQ(engine.breakRemaining(), 15);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 0);
    EXPECT_TRUE(take().empty());
    run(15);
    EXPECT_EQ(engine.currentFocusTotal(), 3000);
    // The break that was running during the switch still counts as a completed short one when it
    // ends.
    EXPECT_EQ(engine.shortBreaksSinceLong(), 1);

    run(100);
    take();
    configure([](AppConfig& c) { c.focusSeconds = 900; });
    // Changing the setting alone leaves the running countdown at 3000 - 100 = 2900. switchRhythm()
    // is what applies the 900 at once.
    EXPECT_EQ(engine.focusRemaining(), 2900);
    engine.switchRhythm();
    EXPECT_EQ(engine.focusRemaining(), 900);
    EXPECT_EQ(engine.sessionLength(), 0);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 0);
    EXPECT_TRUE(take().empty());

    engine.stop();
    engine.switchRhythm();  // a stopped, enabled engine starts with the new rhythm
    EXPECT_TRUE(engine.isRunning());
}

}  // namespace
