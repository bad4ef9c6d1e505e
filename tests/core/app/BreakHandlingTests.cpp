/*
 * Follows a break from its announcement to its end and checks the effects around it: overlay,
 * reminder card, dimming, floating countdown, sounds, scripts, screen lock and analytics. Tests
 * configure the app, call start() and then either let time run or drive the engine directly,
 * reading what the harness recorded. Some effects are queued, so scheduler.runPending() or run()
 * has to come before the assertions. Table tests build a separate AppHarness for each case, which
 * keeps the recorded calls apart but also means that the fixture's settings don't apply to them.
 */
#include "app/AppHarness.h"
#include "text/L10n.h"

namespace davezor::testing {
namespace {

using ::testing::ElementsAre;
using Request = FakeAutomationRunner::Request;

class BreakHandlingTest : public AppTest {
protected:
    // Runs before start(), so the app launches with a one-minute focus period and a different kind
    // of script at each end of the break.
    void SetUp() override {
        settings.update([](AppConfig& c) {
            c.focusSeconds = 60;
            c.breakStartAutomation = AutomationKind::appleScript;
            c.breakStartScript = "playerctl pause";
            c.breakEndAutomation = AutomationKind::shortcut;
            c.breakEndScript = "lights-on";
        });
    }
    // L10n::install is static, so a table installed by one test would outlive it. Installing an
    // empty function removes it for the tests that follow.
    void TearDown() override { L10n::install(std::function<L10n()>{}); }
};

TEST_F(BreakHandlingTest, ABreakCoversTheScreensSoundsRunsTheScriptAndLocksLater) {
    configure([](AppConfig& c) { c.lockScreenOnBreak = true; });
    start();
    runToBreak();

    EXPECT_TRUE(overlay.shown);
    EXPECT_FALSE(headsUp.shown);
    EXPECT_FALSE(floating.shown);
    EXPECT_THAT(sounds.requests, ElementsAre(std::pair<std::string, float>{"Glass", 0.6f}));
    EXPECT_THAT(automation.runs,
                ElementsAre(Request{AutomationKind::appleScript, "playerctl pause"}));
    // The fields after the event name are the break's kind, what triggered it and its planned
    // seconds. A break started by hand reads "manual" instead of "scheduled".
    EXPECT_EQ(analytics.named("break_started").back(), "break_started short scheduled 20");

    EXPECT_EQ(screenLocker.lockCount, 0);
    // The lock is delayed: it has not come after 0.75 s and has come after 0.85 s.
    run(0.75);
    EXPECT_EQ(screenLocker.lockCount, 0);
    run(0.1);
    EXPECT_EQ(screenLocker.lockCount, 1);
}

TEST_F(BreakHandlingTest, TheLockStillComesWhenTheBreakIsSkippedAtOnce) {
    configure([](AppConfig& c) { c.lockScreenOnBreak = true; });
    start();
    engine.startBreakNow();
    // Ending the break does not cancel the lock that is already pending. The one-second run below
    // is long enough to reach it.
    engine.skipBreak(true);
    run(1);
    EXPECT_EQ(screenLocker.lockCount, 1);
    EXPECT_EQ(analytics.named("break_started").back(), "break_started short manual 20");
}

TEST_F(BreakHandlingTest, ACompletedBreakClosesTheOverlayWithTheEndSoundAndScript) {
    start();
    runToBreak();
    ASSERT_TRUE(runUntil([this] { return engine.phase() == BreakPhase::focus; }, 25, 0.5));

    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(sounds.audible(), (std::vector<std::string>{"Glass", "Ping"}));
    EXPECT_EQ(automation.runs.back(), (Request{AutomationKind::shortcut, "lights-on"}));
    // The last two numbers are planned and elapsed seconds, equal here because the 20 s break ran
    // to its end.
    EXPECT_EQ(analytics.named("break_ended").back(), "break_ended completed short 20 20");
    // The title already shows the next full focus period of 60 s.
    EXPECT_EQ(statusItem.title, "01:00");
}

// Skipping and postponing are the user's choice and still get the end sound and script. Disabling
// the app or resetting the engine aborts the break, which closes the overlay without either.
TEST_F(BreakHandlingTest, OnlyAnAbortedBreakEndsInSilence) {
    struct Case {
        const char* name;
        std::function<void(BreakEngine&, AppSettings&)> end;
        const char* event;
        bool endEffects;
    };
    const std::vector<Case> cases{
        {"skip", [](BreakEngine& e, AppSettings&) { e.skipBreak(true); },
         "break_ended skipped short 20 3", true},
        {"postpone", [](BreakEngine& e, AppSettings&) { e.postponeBreak(5); },
         "break_ended postponed short 20 3", true},
        {"disable",
         [](BreakEngine&, AppSettings& s) { s.update([](AppConfig& c) { c.isEnabled = false; }); },
         "break_ended aborted short 20 3", false},
        {"reset", [](BreakEngine& e, AppSettings&) { e.reset(); }, "break_ended aborted short 20 3",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        h.settings.update([](AppConfig& cfg) {
            cfg.breakEndAutomation = AutomationKind::shortcut;
            cfg.breakEndScript = "lights-on";
        });
        h.start();
        h.engine.startBreakNow();
        h.run(3);
        // Cleared once the break is under way, so the start sound cannot be mistaken for an end
        // effect.
        h.sounds.requests.clear();
        h.automation.runs.clear();

        c.end(h.engine, h.settings);
        // The end may be handled in queued work, which has to run before the records are read.
        h.scheduler.runPending();

        EXPECT_FALSE(h.overlay.shown);
        EXPECT_EQ(h.analytics.named("break_ended").back(), c.event);
        EXPECT_EQ(h.sounds.audible().size(), c.endEffects ? 1u : 0u);
        EXPECT_EQ(h.automation.runs.size(), c.endEffects ? 1u : 0u);
    }
}

TEST_F(BreakHandlingTest, SoundsFollowTheSoundSwitchButScriptsRunRegardless) {
    configure([](AppConfig& c) { c.soundEnabled = false; });
    start();
    engine.startBreakNow();
    engine.skipBreak(true);
    EXPECT_TRUE(sounds.requests.empty());
    // One run for the start script and one for the end script, although the sound switch is off.
    EXPECT_EQ(automation.runs.size(), 2u);
}

TEST_F(BreakHandlingTest, TheReminderStyleDecidesCardAndDim) {
    struct Case {
        ReminderStyle style;
        bool card;
        bool dimmed;
    };
    for (const Case c :
         {Case{ReminderStyle::headsUp, true, false}, Case{ReminderStyle::dim, false, true},
          Case{ReminderStyle::both, true, true}}) {
        AppHarness h;
        h.settings.update([&](AppConfig& cfg) {
            cfg.focusSeconds = 120;
            cfg.reminderStyle = c.style;
        });
        h.start();
        h.run(70);  // 50 s left: inside the 60 s lead
        EXPECT_EQ(h.headsUp.shown, c.card) << static_cast<int>(c.style);
        // The lead began ten seconds earlier, yet there is a single pulse: the dimming happens
        // once per lead, not on each tick.
        EXPECT_EQ(h.dim.pulses, c.dimmed ? 1 : 0) << static_cast<int>(c.style);
        // Whatever announces the break has its windows built ahead.
        EXPECT_GE(h.overlay.prepareCalls, 1) << static_cast<int>(c.style);
    }
}

// The menu or the panel can start a break at any time: opening them builds the windows
// ahead, held only briefly, since the break may never come.
TEST_F(BreakHandlingTest, OpeningWhatOffersABreakBuildsItsWindowsBriefly) {
    start();
    // The callback is empty until start() connects it, and calling an empty std::function throws,
    // hence the assertion first.
    ASSERT_TRUE(statusItem.breakOffered);
    statusItem.breakOffered();
    // The brief and the normal preparation are counted separately, so this also proves that the
    // windows are not held for as long as before a scheduled break.
    EXPECT_EQ(overlay.briefPrepareCalls, 1);
    EXPECT_EQ(overlay.prepareCalls, 0);
}

TEST_F(BreakHandlingTest, TheFloatingCountdownShowsInsideTheLeadAndLeavesWithTheBreak) {
    configure([](AppConfig& c) { c.floatingLeadSeconds = 10; });
    start();

    // 10.5 s are left at this point, just outside the 10 s lead. The next half second reaches the
    // boundary, which is included.
    run(49.5);
    EXPECT_FALSE(floating.shown);
    run(0.5);  // 10 s left
    EXPECT_TRUE(floating.shown);
    EXPECT_TRUE(floating.followsCursor);

    engine.togglePause();
    // The reaction to pausing is queued, so the countdown would still be visible without this
    // call.
    scheduler.runPending();
    EXPECT_FALSE(floating.shown);
    engine.togglePause();
    scheduler.runPending();
    EXPECT_TRUE(floating.shown);
    // The window is built again after the pause rather than hidden and reused.
    EXPECT_EQ(floating.builds, 2);

    runToBreak();
    EXPECT_FALSE(floating.shown);
    EXPECT_FALSE(controller->floatingVisible());
}

TEST_F(BreakHandlingTest, TheFloatingCountdownStaysAwayWhenSwitchedOffOrWhileTyping) {
    configure([](AppConfig& c) { c.floatingCountdown = false; });
    start();
    // One second is left, well inside the lead, so only the switch can be keeping the countdown
    // away.
    run(59);
    EXPECT_EQ(floating.showCalls, 0);

    configure([](AppConfig& c) { c.floatingCountdown = true; });
    // Switching it on applies at once, in the middle of the running lead.
    EXPECT_TRUE(floating.shown);

    input.startTyping();
    // The break falls due one second into this run. Typing holds it back, and the countdown has to
    // leave because it has nothing left to count.
    run(2);  // the break is due but held back
    ASSERT_TRUE(engine.isWaitingForInput());
    EXPECT_FALSE(floating.shown);
}

TEST_F(BreakHandlingTest, LongSessionsAreNudgedWithALocalisedToast) {
    // Only the title has a translation. The messages are missing from the table and therefore
    // appear in their source language below.
    L10n::install(L10n(AppLanguage::en, {{"已经连续专注 %@ 分钟", "Focused for %@ minutes"}}));
    configure([](AppConfig& c) { c.focusSeconds = 1200; });
    start();
    engine.extendFocus(60);  // 80 minutes before the break

    // 2400 s are 40 minutes, twice the 20-minute target. The multiple is taken from the configured
    // period, not from the extended 80 minutes.
    run(2400);
    ASSERT_EQ(toast.toasts.size(), 1u);
    EXPECT_EQ(toast.toasts[0], (FakeToastWindowController::Toast{
                                   "exclamationmark.circle.fill", "Focused for 40 minutes",
                                   "比目标节奏长了不少，先让眼睛离开屏幕一会儿", 7}));

    // Another 20 minutes reach three times the target. There was no further toast in between.
    run(1200);
    ASSERT_EQ(toast.toasts.size(), 2u);
    EXPECT_EQ(toast.toasts[1].title, "Focused for 60 minutes");
    EXPECT_EQ(toast.toasts[1].message, "超出目标节奏 3 倍了，真的该起来走两步");
    // The event carries the multiple first and then the minutes of focus.
    EXPECT_THAT(analytics.named("overtime_nudge"),
                ElementsAre("overtime_nudge 2 40", "overtime_nudge 3 60"));
}

}  // namespace
}  // namespace davezor::testing
