/*
 * Checks when the engine sends its signals: the dim pulse and the card ahead of a break, the delay
 * while the user types, and the overtime nudges. Most tests bring a harness to a chosen second,
 * act on the engine, and compare the event log with exact times. With the defaults, focus lasts
 * 1200 s, the lead is 60 s and the card stays up for 15 s, so a plain session dims at 1140 and
 * hides the card at 1155. The log has to be emptied with take() before a step whose own events
 * matter.
 */
#include "engine/EngineHarness.h"
#include "fakes/StepScheduler.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

// Runs `seconds` and returns the events that came, each with its time since the start.
Events timeline(EngineHarness& h, Duration seconds) {
    // Time moves in half seconds and the log is emptied after each, so an event is stamped with
    // the step that produced it. The stamp is cut to whole seconds: something at 1270.5 reads
    // 1270. It counts from the harness's morning, not from this call.
    Events out;
    const TimePoint end = h.clock.now() + seconds;
    while (h.clock.now() < end) {
        h.run(0.5);
        for (const auto& e : h.take()) out.push_back(std::to_string(int(h.elapsed())) + " " + e);
    }
    return out;
}

TEST_F(EngineTest, DimStylePulsesOncePerCycleAndNeverShowsTheCard) {
    configure([](AppConfig& c) { c.reminderStyle = ReminderStyle::dim; });
    bool cardShown = false;
    auto sub = engine.headsUpVisible.subscribe([&](bool v) { cardShown |= v; });
    engine.start();
    // One cycle is 1200 s of focus and 20 s of break, so the second starts at 1220 and dims at
    // 1220 + 1140 = 2360. The card:off at each break start is sent whether or not a card was up.
    EXPECT_EQ(timeline(*this, 2 * 1220),
              (Events{"1140 dim", "1200 card:off", "1200 start", "1220 end:completed", "2360 dim",
                      "2420 card:off", "2420 start", "2440 end:completed"}));
    EXPECT_FALSE(cardShown);
    EXPECT_EQ(engine.dimPulse(), 2);
}

TEST_F(EngineTest, CardShowsAtTheLeadAndStaysHiddenOnceItsTimeIsUp) {
    configure([](AppConfig& c) { c.reminderStyle = ReminderStyle::headsUp; });
    engine.start();
    // The second card:off belongs to the break start; between 1155 and 1200 the card must not come
    // back, although the lead is still running.
    EXPECT_EQ(timeline(*this, 1200),
              (Events{"1140 card:on", "1155 card:off", "1200 card:off", "1200 start"}));
    EXPECT_EQ(engine.dimPulse(), 0);
}

TEST_F(EngineTest, ACardLongerThanTheLeadIsHiddenByTheCountdownEnd) {
    configure([](AppConfig& c) {
        c.headsUpLeadSeconds = 10;
        c.headsUpDurationSeconds = 30;
    });
    engine.start();
    // The card would stay until 1220, so it is still up when the countdown ends. That gives one
    // more card:off than usual at 1200: one for the visible card and the one that is sent anyway.
    EXPECT_EQ(timeline(*this, 1200),
              (Events{"1190 dim", "1190 card:on", "1200 card:off", "1200 card:off", "1200 start"}));
}

TEST_F(EngineTest, NoLeadMeansNoSignals) {
    configure([](AppConfig& c) { c.headsUpLeadSeconds = 0; });
    engine.start();
    EXPECT_EQ(timeline(*this, 1200), (Events{"1200 card:off", "1200 start"}));
}

// The card hid itself at 1155; every hide path other than its own time lets it return.
TEST(EngineHeadsUp, AnExpiredCardReturnsAfterAnyOtherHidePath) {
    // away is the time between hiding and unhiding. The advance skip needs neither a wait nor an
    // undo: the card comes back even with the skip still set.
    struct Case {
        const char* name;
        void (*hide)(BreakEngine&);
        void (*unhide)(BreakEngine&);
        Duration away;
    };
    const Case cases[] = {
        {"pause", [](BreakEngine& e) { e.togglePause(); }, [](BreakEngine& e) { e.togglePause(); },
         100},
        {"automatic pause", [](BreakEngine& e) { e.setAutoPause(PauseReason::fullscreen()); },
         [](BreakEngine& e) { e.setAutoPause(std::nullopt); }, 100},
        {"advance skip", [](BreakEngine& e) { e.toggleAdvanceSkip(); }, [](BreakEngine&) {}, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineHarness h;
        h.configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
        h.engine.start();
        h.run(1170);  // 30 s before the break
        EXPECT_EQ(h.take(), (Events{"dim", "card:on", "card:off"}));
        tc.hide(h.engine);
        EXPECT_EQ(h.take(), Events{"card:off"});
        h.run(tc.away);
        tc.unhide(h.engine);
        // Undoing the hide sends nothing by itself; the card waits for the next tick.
        EXPECT_TRUE(h.take().empty());
        // Shown on the first counted tick, for another full duration; no second dim.
        const int back = 1170 + static_cast<int>(tc.away);
        // 30 s of countdown are left, so 29 s stops just short of the break and its own card:off.
        // For a pause of 100 s the card shows at 1270 and hides at 1285.
        EXPECT_EQ(timeline(h, 29), (Events{std::to_string(back) + " card:on",
                                           std::to_string(back + 15) + " card:off"}));
        EXPECT_EQ(h.engine.dimPulse(), 1);
    }
}

TEST_F(EngineTest, PausingInsideTheLeadHidesTheCardUntilResumed) {
    engine.start();
    run(1150);
    EXPECT_EQ(take(), (Events{"dim", "card:on"}));
    engine.togglePause();
    EXPECT_EQ(take(), Events{"card:off"});
    run(60);
    EXPECT_TRUE(take().empty());
    engine.togglePause();
    // The pause began with 50 s left and ended at 1210, so the break comes at 1260. The card had
    // already been up for 10 s but gets its full 15 s again.
    EXPECT_EQ(timeline(*this, 50),
              (Events{"1210 card:on", "1225 card:off", "1260 card:off", "1260 start"}));
    EXPECT_EQ(engine.dimPulse(), 1);
}

TEST_F(EngineTest, StopKeepsTheCardsClock) {
    for (const double away : {5.0, 20.0}) {
        SCOPED_TRACE(away);
        // Puts a full focus countdown in place and leaves the engine running, so both rounds reach
        // the card at the same point whatever the round before left behind.
        engine.reset();
        run(1145);  // card shown 5 s ago
        take();
        engine.stop();
        EXPECT_EQ(take(), Events{"card:off"});
        run(away);
        engine.start();
        run(0.5);
        // 10.5 s after it first showed it comes back; 25.5 s after, its time is up.
        EXPECT_EQ(take(), away < 10 ? Events{"card:on"} : Events{});
    }
}

TEST_F(EngineTest, ExtendingBeyondTheLeadRearmsTheDimPulse) {
    engine.start();
    run(1170);
    take();
    // 30 s left plus one minute gives 90 s, which is outside the 60 s lead. The countdown enters
    // the lead a second time at 1200 and so dims again.
    engine.extendFocus(1);
    EXPECT_EQ(engine.focusRemaining(), 90);
    EXPECT_EQ(engine.currentFocusTotal(), 1260);
    EXPECT_EQ(take(), Events{"card:off"});
    EXPECT_EQ(timeline(*this, 31), (Events{"1200 dim", "1200 card:on"}));
}

TEST_F(EngineTest, ExtendingWithinTheLeadShowsTheCardAgainWithoutADim) {
    // With a lead of 600 s the 90 s left after extending are still inside it, so the lead is not
    // entered anew and no second dim may come.
    configure([](AppConfig& c) { c.headsUpLeadSeconds = 600; });
    engine.start();
    run(1170);
    take();
    engine.extendFocus(0);  // one minute
    EXPECT_EQ(engine.focusRemaining(), 90);
    EXPECT_EQ(take(), Events{"card:off"});
    run(0.5);
    EXPECT_EQ(take(), Events{"card:on"});
}

// --- typing delay ---

TEST(EngineTyping, HoldsTheBreakBackWhileTheUserTypes) {
    // breakAfter is both the expected delay and the switch for the checks: 0 means that the break
    // must start on time despite the typing.
    struct Case {
        const char* name;
        void (*setup)(EngineHarness&);
        void (*afterEnd)(EngineHarness&);  // once the countdown has reached 0
        double breakAfter;                 // seconds after the countdown end
    };
    const Case cases[] = {
        {"continuous typing waits the maximum", [](EngineHarness&) {}, [](EngineHarness&) {}, 90},
        {"stopping starts it after the grace", [](EngineHarness&) {},
         [](EngineHarness& h) {
             h.run(10);
             h.input.stopTyping();
         },
         12},
        {"dragging counts as typing", [](EngineHarness&) {},
         [](EngineHarness& h) {
             h.input.stopTyping();
             // The keys are already still, so the drags alone hold the break back. They come one
             // second apart, inside the 2 s grace; the last is at 5 s and the break follows at 7
             // s.
             for (int i = 0; i < 5; ++i) {
                 h.run(1);
                 h.input.leftDrag();
             }
         },
         7},
        {"a grace below one second is half a second",
         [](EngineHarness& h) { h.configure([](AppConfig& c) { c.typingGraceSeconds = 0; }); },
         [](EngineHarness& h) {
             h.run(3);
             h.input.stopTyping();
         },
         3.5},
        {"delay switched off",
         [](EngineHarness& h) { h.configure([](AppConfig& c) { c.delayWhileTyping = false; }); },
         [](EngineHarness&) {}, 0},
        {"no maximum wait",
         [](EngineHarness& h) { h.configure([](AppConfig& c) { c.typingMaxWaitSeconds = 0; }); },
         [](EngineHarness&) {}, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineHarness h;
        tc.setup(h);
        h.engine.start();
        // Typing starts 10 s before the end, so the next run stops exactly on the tick where the
        // countdown reaches 0.
        h.run(1190);
        h.input.startTyping();
        h.run(10);
        const bool holding = tc.breakAfter > 0;
        EXPECT_EQ(h.engine.isWaitingForInput(), holding);
        EXPECT_EQ(h.engine.phase(), holding ? BreakPhase::focus : BreakPhase::breakTime);
        if (holding) {
            EXPECT_EQ(h.engine.statusSymbol(), "keyboard");
            EXPECT_EQ(h.engine.menuBarText(), "\u2026");
            // afterEnd may use up part of the delay itself; the loop then steps on to the break.
            // The limit of 1400 ends it if the break never comes, well past the 90 s maximum.
            tc.afterEnd(h);
            while (h.engine.phase() == BreakPhase::focus && h.elapsed() < 1400) h.run(0.5);
        }
        EXPECT_EQ(h.elapsed() - 1200, tc.breakAfter);
        EXPECT_FALSE(h.engine.isWaitingForInput());
        // A break that was held back still counts as scheduled.
        EXPECT_EQ(h.engine.breakTrigger(), BreakTrigger::scheduled);
        // The session kept growing while the break was held back.
        EXPECT_EQ(h.today().sessionLengths, std::vector<double>{1200 + tc.breakAfter});
        EXPECT_EQ(h.engine.focusRemaining(), 0);
    }
}

TEST_F(EngineTest, TheWaitHidesTheCardOnceAndPausingHoldsIt) {
    // A card of 120 s is still up at 1200, when the wait begins. The extra second in the timeline
    // shows that later ticks of the wait send no further card:off.
    configure([](AppConfig& c) { c.headsUpDurationSeconds = 120; });
    engine.start();
    input.startTyping();
    EXPECT_EQ(timeline(*this, 1201),
              (Events{"1140 dim", "1140 card:on", "1200 card:off", "1200 card:off"}));
    engine.togglePause();
    // The 90 s maximum runs out during this pause, yet the break must not start until the user
    // resumes.
    run(200);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    engine.togglePause();
    run(0.5);  // the wait is measured in wall time: long over
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
}

TEST(EngineTyping, AClockSetBackDoesNotStretchTheWait) {
    ManualClock clock{morning};
    // The harness's scheduler moves the clock along with its ticks. Here the two have to move
    // apart, so the clock is set by hand and each tick is fired separately.
    StepScheduler scheduler;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    FakeInputActivity input{clock};
    BreakEngine engine{settings, stats, clock, scheduler, input};
    settings.update([](AppConfig& c) { c.focusSeconds = 1; });
    engine.start();
    input.startTyping();
    clock.advance(1);
    scheduler.fire();
    ASSERT_TRUE(engine.isWaitingForInput());
    clock.advance(-3600);
    double waited = 0;
    // The limit lies above 3600 + 90 s, so a wait stretched by the whole hour would still end and
    // show its length in the failed check.
    while (engine.phase() == BreakPhase::focus && waited < 4000) {
        clock.advance(0.5);
        scheduler.fire();
        waited += 0.5;
    }
    // A tick that counts nothing, one that restarts the wait, then the 90 s maximum.
    EXPECT_EQ(waited, 91);
}

// --- overtime ---

TEST_F(EngineTest, OvertimeLevelsComeOncePerSessionAcrossPostponements) {
    // The level is the number of whole focus lengths in the session, and level 1 stays silent.
    // Postponing keeps the session going: 1200 + 1200 s reaches level 2 and another 1200 s level
    // 3, each reported once.
    engine.start();
    Events nudges;
    engine.onOvertimeNudge = [&](std::int64_t l) { nudges.push_back(std::to_string(l)); };
    run(1200);
    engine.postponeBreak(20);
    run(1199.5);
    EXPECT_TRUE(nudges.empty());  // 2399.5 s
    take();
    // Also writes to the shared log, because the separate list cannot show whether the nudge came
    // before the break.
    engine.onOvertimeNudge = [&](std::int64_t l) {
        nudges.push_back(std::to_string(l));
        events.push_back("nudge");
    };
    run(0.5);
    EXPECT_EQ(nudges, Events{"2"});
    EXPECT_EQ(take(), (Events{"nudge", "card:off", "start"}));  // the nudge comes first
    engine.postponeBreak(20);
    run(1200);
    EXPECT_EQ(nudges, (Events{"2", "3"}));
    engine.postponeBreak(5);
    run(300);
    EXPECT_EQ(nudges, (Events{"2", "3"}));  // 3900 s: still level 3
    run(20);                                // completed: a new session
    run(1200);
    engine.postponeBreak(20);
    run(1200);
    EXPECT_EQ(nudges, (Events{"2", "3", "2"}));
}

TEST_F(EngineTest, OvertimeComparesWithTheConfiguredLength) {
    engine.start();
    std::vector<std::int64_t> nudges;
    engine.onOvertimeNudge = [&](std::int64_t l) { nudges.push_back(l); };
    run(1200);
    engine.postponeBreak(5);
    run(100);  // a session of 1300 s
    // Against 1200 s the session of 1300 s is at level 1; against 600 s it is past two lengths.
    // The change itself sends nothing, and the next tick reports level 2.
    configure([](AppConfig& c) { c.focusSeconds = 600; });
    EXPECT_TRUE(nudges.empty());
    run(0.5);
    EXPECT_EQ(nudges, std::vector<std::int64_t>{2});

    configure([](AppConfig& c) { c.overtimeNudgeEnabled = false; });
    run(600);
    EXPECT_EQ(nudges, std::vector<std::int64_t>{2});
}

}  // namespace
