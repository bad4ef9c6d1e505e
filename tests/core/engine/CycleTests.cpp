/*
 * Checks the engine's cycle from construction to destruction: ticks, the change between focus and
 * break, the long-break rotation, configuration changes, stop and reset. Most tests move virtual
 * time, which fires the half-second timer all along the way, and compare the published properties,
 * the recorded events and the statistics. Tests of clock gaps use a timer fired by hand, since
 * only then can the clock jump between two ticks. The order of notifications and callbacks is part
 * of what is tested, because listeners read the engine's state from inside them.
 */
#include <cmath>
#include <limits>
#include <memory>

#include "engine/EngineHarness.h"
#include "fakes/StepScheduler.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

// Before start() the engine already shows the configured focus length, but holds no timer and no
// last tick.
TEST_F(EngineTest, ConstructionTakesTheConfiguredLengthAndDoesNotStart) {
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.focusRemaining(), 1200);
    EXPECT_EQ(engine.currentFocusTotal(), 1200);
    EXPECT_EQ(engine.breakRemaining(), 0);
    EXPECT_FALSE(engine.lastTick().has_value());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);

    configure([](AppConfig& c) { c.focusSeconds = 0; });
    // A second engine is built because the floor is checked at construction: a focus length of 0
    // becomes 1 s.
    BreakEngine floored(settings, stats, clock, scheduler, input);
    EXPECT_EQ(floored.currentFocusTotal(), 1);
    EXPECT_EQ(floored.focusRemaining(), 1);
}

TEST_F(EngineTest, ClockTicksEveryHalfSecondWithItsTolerance) {
    engine.start();
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
    // The timer may fire up to 0.15 s late. That costs no time, as ticks measure the clock and do
    // not assume half a second.
    EXPECT_DOUBLE_EQ(scheduler.toleranceOf(BreakEngine::tickInterval), 0.15);
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 1199.5);
    // Countdown and statistics take the same half second from one tick.
    EXPECT_EQ(today().focusSeconds, 0.5);
    engine.start();  // already running: nothing changes, no second timer
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
}

TEST_F(EngineTest, StartDoesNothingWhenDisabled) {
    // Disabling comes first, and the later start() must not get around it.
    configure([](AppConfig& c) { c.isEnabled = false; });
    engine.start();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
}

TEST_F(EngineTest, AFullCycleRecordsFocusBreakAndSession) {
    engine.start();
    // Stops one tick early to show that the break begins on the tick that brings the countdown to
    // zero, neither before nor after.
    run(1199.5);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    run(0.5);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.breakKind(), BreakKind::short_);
    EXPECT_EQ(engine.breakTrigger(), BreakTrigger::scheduled);
    EXPECT_EQ(engine.currentBreakTotal(), 20);
    EXPECT_EQ(engine.breakRemaining(), 20);
    EXPECT_EQ(today().sessionLengths, std::vector<double>{1200});

    run(19.5);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    // breakAccumulated counts up while breakRemaining counts down. One tick is still missing from
    // the 20 s.
    EXPECT_EQ(engine.breakAccumulated(), 19.5);
    run(0.5);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(engine.focusRemaining(), 1200);
    EXPECT_EQ(engine.sessionLength(), 0);
    EXPECT_EQ(engine.lastBreakElapsed(), 20);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 1);
    EXPECT_EQ(today().breaksCompleted, 1);
    EXPECT_EQ(stats.live().totalBreaksCompleted, 1);
    EXPECT_EQ(today().focusSeconds, 1200);
    EXPECT_EQ(today().breakSeconds, 20);
    EXPECT_EQ(stats.snapshot().today.breaksCompleted, 1);  // published at once
    // The heads-up card is already gone before the last tick, and the start of the break reports
    // card:off once more. This is why it appears twice in a row.
    EXPECT_EQ(take(), (Events{"dim", "card:on", "card:off", "card:off", "start", "end:completed"}));
}

TEST_F(EngineTest, BreakEndIsReportedAfterTheNextFocusCycleBegan) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        // A long break every time makes the break below long, so the kind seen in the callback
        // cannot be mistaken for the short one.
        c.longBreaksEvery = 1;
    });
    // Copies the state as it was inside the callback. Reading the engine after the call would not
    // show what a listener sees.
    struct Seen {
        BreakPhase phase;
        double focusRemaining;
        double lastBreakElapsed;
        BreakKind kind;
        BreakTrigger trigger;
    };
    std::vector<Seen> seen;
    engine.onBreakEnd = [&](BreakOutcome) {
        seen.push_back({engine.phase(), engine.focusRemaining(), engine.lastBreakElapsed(),
                        engine.breakKind(), engine.breakTrigger()});
    };
    std::vector<BreakPhase> atStart;
    engine.onBreakStart = [&] { atStart.push_back(engine.phase()); };
    engine.start();
    engine.startBreakNow();
    // 42 s into the break, the value lastBreakElapsed must hold even though the next focus cycle
    // has begun when the callback runs.
    run(42);
    engine.skipBreak(false);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, BreakPhase::focus);
    EXPECT_EQ(seen[0].focusRemaining, 1200);
    EXPECT_EQ(seen[0].lastBreakElapsed, 42);
    EXPECT_EQ(seen[0].kind, BreakKind::long_);  // still the ended break
    EXPECT_EQ(seen[0].trigger, BreakTrigger::manual);
    // At the start callback the phase has already changed to the break.
    EXPECT_EQ(atStart, std::vector<BreakPhase>{BreakPhase::breakTime});
}

// Each published property notifies on every assignment, equal values included, in the
// order of the steps.
TEST_F(EngineTest, PropertiesNotifyInStepOrder) {
    Events log;
    SubscriptionSet subs;
    // Each subscription gets its own copy of first, which the mutable lambda clears on the initial
    // delivery. The log therefore holds assignments only.
    auto watch = [&](auto& property, const char* name) {
        bool first = true;  // subscribing delivers the current value at once
        subs += property.subscribe([&log, name, first](const auto&) mutable {
            if (!std::exchange(first, false)) log.push_back(name);
        });
    };
    watch(engine.phase, "phase");
    watch(engine.breakKind, "breakKind");
    watch(engine.isRunning, "isRunning");
    watch(engine.manualPaused, "manualPaused");
    watch(engine.autoPauseReason, "autoPauseReason");
    watch(engine.focusRemaining, "focusRemaining");
    watch(engine.currentFocusTotal, "currentFocusTotal");
    watch(engine.sessionLength, "sessionLength");
    watch(engine.breakRemaining, "breakRemaining");
    watch(engine.currentBreakTotal, "currentBreakTotal");
    watch(engine.headsUpVisible, "headsUpVisible");
    watch(engine.dimPulse, "dimPulse");
    watch(engine.isWaitingForInput, "isWaitingForInput");
    watch(engine.shortBreaksSinceLong, "shortBreaksSinceLong");
    watch(engine.advanceSkipPending, "advanceSkipPending");
    int willChange = 0;
    subs += engine.objectWillChange.connect([&] { ++willChange; });
    engine.onBreakStart = [&] { log.push_back("onBreakStart"); };
    engine.onBreakEnd = [&](BreakOutcome) { log.push_back("onBreakEnd"); };
    engine.onHeadsUpChange = [&](bool v) { log.push_back(v ? "onHeadsUp:1" : "onHeadsUp:0"); };

    engine.start();
    EXPECT_EQ(log, (Events{"isRunning", "manualPaused"}));
    // Stops one tick before the break, so that after clearing the log the next 0.5 s contain
    // exactly the tick under test.
    run(1199.5);
    log.clear();
    willChange = 0;
    run(0.5);
    // Focus values come first, then the break's properties, and the callbacks last. A listener in
    // onBreakStart therefore finds the break fully set up.
    EXPECT_EQ(log, (Events{"sessionLength", "focusRemaining", "isWaitingForInput", "phase",
                           "breakKind", "currentBreakTotal", "breakRemaining", "headsUpVisible",
                           "isWaitingForInput", "onHeadsUp:0", "onBreakStart"}));
    // One for each of the nine property assignments above. The two callbacks do not count.
    EXPECT_EQ(willChange, 9);

    run(19.5);
    log.clear();
    run(0.5);
    // onBreakEnd comes after the new focus values, so the callback can read the next cycle.
    EXPECT_EQ(log, (Events{"breakRemaining", "shortBreaksSinceLong", "phase", "currentFocusTotal",
                           "focusRemaining", "breakRemaining", "isWaitingForInput", "sessionLength",
                           "onBreakEnd"}));

    log.clear();
    engine.stop();
    // headsUpVisible is assigned and reported although the card was not showing, in line with
    // notifying on equal values.
    EXPECT_EQ(log, (Events{"isRunning", "headsUpVisible", "isWaitingForInput", "onHeadsUp:0"}));
}

// --- the clock's clamp, on a timer fired by hand so the clock can jump ---

struct JumpHarness {
    // Members are built in this order and destroyed in reverse, so the engine comes last and goes
    // before all it refers to.
    ManualClock clock{morning};
    StepScheduler scheduler;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    FakeInputActivity input{clock};
    BreakEngine engine{settings, stats, clock, scheduler, input};

    // One tick for the whole step, however long. A virtual scheduler would fill the same time with
    // half-second ticks and the gap would not arise.
    void tickAfter(Duration d) {
        clock.advance(d);
        scheduler.fire();
    }
};

TEST(EngineClock, AGapCountsAtMostFiveSeconds) {
    // The limit itself, a moderate gap and a two-hour one all take 5 s, leaving 1195.
    for (const double gap : {5.0, 30.0, 7200.0}) {
        JumpHarness h;
        h.engine.start();
        h.tickAfter(gap);
        EXPECT_EQ(h.engine.focusRemaining(), 1195) << gap;
        EXPECT_EQ(h.stats.live().today.focusSeconds, 5) << gap;
        // The part of the gap above 5 s is dropped, not carried over: the next tick takes its own
        // 0.5 s and no more.
        h.tickAfter(0.5);
        EXPECT_EQ(h.engine.focusRemaining(), 1194.5) << gap;
    }
    JumpHarness inBreak;
    inBreak.engine.start();
    inBreak.engine.startBreakNow();
    inBreak.tickAfter(30);
    // Breaks follow the same limit: a 30 s gap takes 5 of the 20 s.
    EXPECT_EQ(inBreak.engine.breakRemaining(), 15);
    EXPECT_EQ(inBreak.stats.live().today.breakSeconds, 5);
}

TEST(EngineClock, ABackwardOrUnknownGapCountsNothing) {
    JumpHarness back;
    back.engine.start();
    back.tickAfter(-3600);
    EXPECT_EQ(back.engine.focusRemaining(), 1200);
    // lastTick must follow the clock back. If it stayed an hour ahead, the next half second would
    // still measure as negative and the countdown would stand still.
    EXPECT_EQ(back.engine.lastTick(), back.clock.now());  // measured from here on
    back.tickAfter(0.5);
    EXPECT_EQ(back.engine.focusRemaining(), 1199.5);

    JumpHarness unknown;
    unknown.engine.start();
    // A last tick that is not a number makes the gap not a number either. It must count as zero,
    // or it would spoil the countdown and the statistics for good.
    unknown.engine.setLastTick(std::numeric_limits<double>::quiet_NaN());
    unknown.tickAfter(0.5);
    EXPECT_EQ(unknown.engine.focusRemaining(), 1200);
    EXPECT_EQ(unknown.stats.live().today.focusSeconds, 0);
}

TEST_F(EngineTest, PausedTimeIsNeitherCountedNorCreditedLater) {
    engine.start();
    run(100);
    engine.togglePause();
    run(600);
    EXPECT_EQ(engine.focusRemaining(), 1100);
    EXPECT_EQ(engine.sessionLength(), 100);
    // Because ticks go on moving lastTick during a pause, the first tick after resuming measures
    // half a second and not the 600 s of the pause.
    EXPECT_EQ(engine.lastTick(), clock.now());  // ticks moved it along
    engine.togglePause();
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 1099.5);

    engine.setAutoPause(PauseReason::idle());
    run(300);
    engine.setAutoPause(std::nullopt);
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 1099);
    // 100 s before the first pause plus two half seconds after the pauses.
    EXPECT_EQ(today().focusSeconds, 101);

    engine.startBreakNow();
    run(5);
    engine.togglePause();  // a break holds too
    run(60);
    EXPECT_EQ(engine.breakRemaining(), 15);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
}

// --- long-break rotation ---

struct RotationCase {
    // plan and expected have one letter per break and must be of equal length.
    const char* name;
    bool enabled;
    std::int64_t every;
    std::int64_t longSeconds;
    std::string plan;      // per break: 'c' complete it, 's' skip it
    std::string expected;  // per break: 'S' short, 'L' long
};

TEST(EngineRotation, LongBreaksFollowTheCompletedShortOnes) {
    // With every 4, three completed short breaks lead to a long fourth one. In "ccscc" the skipped
    // third leaves the count at 2, so the fourth is short again and the fifth long. An interval or
    // a long length of 0 turns long breaks off.
    const RotationCase cases[] = {
        {"every 4", true, 4, 300, "ccccc", "SSSLS"},
        {"a skip does not count", true, 4, 300, "ccscc", "SSSSL"},
        {"every 3 (default)", true, 3, 300, "cccc", "SSLS"},
        {"every 1", true, 1, 300, "ccc", "LLL"},
        {"every 0", true, 0, 300, "ccc", "SSS"},
        {"no long length", true, 3, 0, "ccc", "SSS"},
        {"disabled", false, 3, 300, "ccc", "SSS"},
    };
    for (const auto& tc : cases) {
        EngineHarness h;
        h.configure([&](AppConfig& c) {
            // The engine has not started yet, so the 60 s apply from the first cycle and keep the
            // runs short.
            c.focusSeconds = 60;
            c.longBreakEnabled = tc.enabled;
            c.longBreaksEvery = tc.every;
            c.longBreakSeconds = tc.longSeconds;
        });
        h.engine.start();
        std::string kinds;
        for (const char step : tc.plan) {
            h.run(60);
            ASSERT_EQ(h.engine.phase(), BreakPhase::breakTime) << tc.name;
            const bool isLong = h.engine.breakKind() == BreakKind::long_;
            kinds += isLong ? 'L' : 'S';
            // Checks the length along with the kind: 300 s for a long break, 20 s for a short one.
            EXPECT_EQ(h.engine.currentBreakTotal(), isLong ? 300 : 20) << tc.name;
            if (step == 's') {
                h.engine.skipBreak(true);
            } else {
                // Runs the break to its end, which is what makes it count as completed.
                h.run(h.engine.currentBreakTotal());
            }
            ASSERT_EQ(h.engine.phase(), BreakPhase::focus) << tc.name;
        }
        EXPECT_EQ(kinds, tc.expected) << tc.name;
    }
}

TEST_F(EngineTest, LengthsBelowOneSecondAreRaisedAndTinySessionsNotRecorded) {
    configure([](AppConfig& c) {
        c.focusSeconds = 0;
        c.breakSeconds = 0;
    });
    EXPECT_EQ(engine.focusRemaining(), 1);
    engine.start();
    // Both lengths are raised from 0 to 1 s, so one second of focus ends in a break and one second
    // more ends the break.
    run(1);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.currentBreakTotal(), 1);
    EXPECT_TRUE(today().sessionLengths.empty());  // a 1 s session is not kept
    run(1);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(today().breaksCompleted, 1);
}

// --- configuration changes ---

TEST_F(EngineTest, FocusLengthChangeWaitsForTheNextCycleWhileRunning) {
    engine.start();
    run(100);
    configure([](AppConfig& c) { c.focusSeconds = 600; });
    EXPECT_EQ(engine.focusRemaining(), 1100);
    EXPECT_EQ(engine.currentFocusTotal(), 1200);
    // The rest of the old countdown and the 20 s break. The new 600 s begin with the cycle after
    // that.
    run(1100 + 20);
    EXPECT_EQ(engine.currentFocusTotal(), 600);
    EXPECT_EQ(engine.focusRemaining(), 600);

    run(100);
    engine.stop();
    configure([](AppConfig& c) { c.focusSeconds = 900; });
    EXPECT_EQ(engine.focusRemaining(), 900);  // a stopped countdown is replaced at once
    EXPECT_EQ(engine.currentFocusTotal(), 900);
    configure([](AppConfig& c) { c.breakSeconds = 30; });
    EXPECT_EQ(engine.focusRemaining(), 900);  // an unrelated change leaves it alone
}

TEST_F(EngineTest, ConfigurationChangeIsSeenFromTheNextTick) {
    engine.start();
    run(1100);  // 100 s left, outside the 60 s lead
    configure([](AppConfig& c) { c.headsUpLeadSeconds = 120; });
    // The refresh inside the change still reads the stored (old) record.
    EXPECT_TRUE(take().empty());
    // One tick later the stored record is the new one. The 100 s left are within the 120 s lead,
    // so the signals come at once.
    run(0.5);
    EXPECT_EQ(take(), (Events{"dim", "card:on"}));
}

TEST_F(EngineTest, DisablingDuringABreakAbortsItBeforeTheRecordIsStored) {
    engine.start();
    run(1205);
    take();
    // Both flags start as false, so the checks below fail if the callback does not run at all.
    bool runningInCallback = false;
    bool storeEnabledInCallback = false;
    engine.onBreakEnd = [&](BreakOutcome o) {
        events.push_back("end:" + std::string(caseName(o)));
        runningInCallback = engine.isRunning();
        storeEnabledInCallback = settings.config().isEnabled;
    };
    configure([](AppConfig& c) { c.isEnabled = false; });
    EXPECT_EQ(take(), (Events{"end:aborted", "card:off"}));
    EXPECT_TRUE(runningInCallback);       // stop() reports before it clears isRunning
    EXPECT_TRUE(storeEnabledInCallback);  // the store did not hold the new record yet
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(engine.focusRemaining(), 1200);
    // 1205 s is 5 s into the break, and the aborted break keeps that length although it does not
    // count as completed.
    EXPECT_EQ(engine.lastBreakElapsed(), 5);
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_EQ(today().breaksCompleted, 0);

    // Time spent switched off counts for nothing. Switching on starts the engine without a call to
    // start(), with the full 1200 s.
    run(100);
    configure([](AppConfig& c) { c.isEnabled = true; });
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.focusRemaining(), 1200);
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 1199.5);
}

// --- stop and reset ---

TEST_F(EngineTest, StopAndStartResumeTheCountdownWhereItStood) {
    engine.start();
    run(300);
    engine.stop();
    // Stopping clears lastTick, so the 1000 s that follow cannot be measured as a gap when the
    // engine starts again.
    EXPECT_FALSE(engine.lastTick().has_value());
    EXPECT_EQ(take(), Events{"card:off"});
    run(1000);
    EXPECT_EQ(engine.focusRemaining(), 900);
    engine.start();
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 899.5);
    // Focus time goes on adding up across the stop: 300 + 0.5.
    EXPECT_EQ(today().focusSeconds, 300.5);
}

TEST_F(EngineTest, StopDuringABreakReportsItAbortedOnce) {
    engine.start();
    run(1205);
    take();
    engine.stop();
    EXPECT_EQ(take(), (Events{"end:aborted", "card:off"}));
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    // Unlike a stop during focus, which keeps the countdown, a stop during a break gives a full
    // focus length.
    EXPECT_EQ(engine.focusRemaining(), 1200);
    run(100);
    EXPECT_TRUE(take().empty());
    // The 5 s already spent in the break stay in the statistics.
    EXPECT_EQ(today().breakSeconds, 5);
}

TEST_F(EngineTest, ResetDuringABreakReportsItAbortedOnceAndClearsEverything) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        c.advanceSkipEnabled = true;
    });
    engine.start();
    run(1220);  // one completed short break
    ASSERT_EQ(engine.shortBreaksSinceLong(), 1);
    // Five seconds into a second break. Together with both pauses below, this leaves a break, a
    // count of 1 and two pause states for reset() to clear.
    run(1205);
    engine.togglePause();
    engine.setAutoPause(PauseReason::meeting());
    take();

    engine.reset();
    EXPECT_EQ(take(), (Events{"end:aborted", "card:off"}));
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(engine.focusRemaining(), 1200);
    EXPECT_EQ(engine.shortBreaksSinceLong(), 0);
    EXPECT_FALSE(engine.manualPaused());
    EXPECT_FALSE(engine.autoPauseReason().has_value());
    // A reset engine goes on running, and with both pauses gone the next tick counts.
    EXPECT_TRUE(engine.isRunning());
    run(0.5);
    EXPECT_EQ(engine.focusRemaining(), 1199.5);

    engine.toggleAdvanceSkip();
    ASSERT_TRUE(engine.advanceSkipPending());
    take();
    // Without a break there is no end event. The card is still reported off, and the pending skip
    // is dropped.
    engine.reset();  // during focus: no break to report
    EXPECT_EQ(take(), Events{"card:off"});
    EXPECT_FALSE(engine.advanceSkipPending());
}

TEST_F(EngineTest, ResetWhileStoppedStartsOnlyWhenEnabled) {
    engine.reset();
    // With the switch on, reset() also starts an engine that was not running. With it off, the
    // engine stays stopped.
    EXPECT_TRUE(engine.isRunning());
    engine.stop();
    configure([](AppConfig& c) { c.isEnabled = false; });
    engine.reset();
    EXPECT_FALSE(engine.isRunning());
}

TEST(EngineLifetime, ADestroyedEngineLeavesNoTimerBehind) {
    ManualClock clock{morning};
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    FakeInputActivity input{clock};
    // Held by pointer so the engine can be destroyed while the scheduler, settings and statistics
    // live on.
    auto engine = std::make_unique<BreakEngine>(settings, stats, clock, scheduler, input);
    engine->start();
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
    engine.reset();
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    scheduler.advance(10);
    // A subscription left behind would call into the destroyed engine here, as a timer left behind
    // would have done in the 10 s before.
    settings.update([](AppConfig& c) { c.isEnabled = false; });  // no subscriber left
    EXPECT_EQ(stats.live().today.focusSeconds, 0);
}

}  // namespace
