/*
 * Moves a simulated clock through absences by idling, screen lock or sleep, and checks when the
 * time gone is credited as the break that was due. A test sets the configuration, calls start(),
 * runs some focus, takes the user away and then reads the engine, the statistics and the recorded
 * toasts. Time has to pass through run() for the monitors to sample, so the helper advances in
 * small steps, except during sleep, when the clock jumps. The later tests switch Do Not Disturb on
 * and off and check what is muted, what is paused and what still counts.
 */
#include <cmath>

#include "app/AppHarness.h"
#include "text/DayKey.h"

namespace davezor::testing {
namespace {

using K = PauseReason::Kind;

// Time away (idle pause, screen lock, sleep) and the desktop's Do Not Disturb.
struct AwayHarness : AppHarness {
    enum class How { idle, lock, sleep };

    // The 20 s break is the bar an absence has to reach, and 120 s without input starts the idle
    // pause. The typing delay is off so that recent input cannot hold a break back. Tests that
    // need other values call configure() again on top of these.
    AwayHarness() {
        configure([](AppConfig& c) {
            c.focusSeconds = 1200;
            c.breakSeconds = 20;
            c.idleThresholdSeconds = 120;
            c.delayWhileTyping = false;
        });
    }

    // The user leaves for `away` seconds in the given way and comes back.
    void goAway(How how, Duration away) {
        const TimePoint left = clock.now();
        switch (how) {
            case How::idle:
                // Input stops; the idle time grows until the user touches the machine again.
                while (clock.now() - left < away) {
                    // Steps of at most one second let the monitors sample along the way. The last
                    // step is cut to what remains, so 2.5 s would run as 1, 1 and 0.5 and the loop
                    // ends on the requested length.
                    run(std::min(1.0, away - (clock.now() - left)));
                    idleTime.setSeconds(clock.now() - left);
                }
                idleTime.setSeconds(0);
                run(2.5);  // the next idle sample sees the return
                return;
            case How::lock:
                screenLock.set(true);
                run(away);
                screenLock.set(false);
                // Half a second lets work triggered by the unlock finish before the caller
                // asserts.
                run(0.5);
                return;
            case How::sleep:
                power.sleep();
                // This half second belongs to the absence: 3600 s is 0.5 s run here plus a 3599.5
                // s jump. `away` must therefore be at least 0.5, or the clock would be moved
                // backwards.
                run(0.5);
                // Nothing runs while the machine sleeps; timers fire late, once, on wake.
                clock.advance(away - 0.5);
                power.wake();
                run(0.5);
                return;
        }
    }

    // Reads the current day's record, so after midnight the breaks of the day before are no longer
    // included.
    std::int64_t completed() const { return stats.live().today.breaksCompleted; }
    // Matches the exact title, so blink reminders and nudges in the same list don't disturb the
    // count.
    int welcomes() const {
        int n = 0;
        for (const auto& t : toast.toasts) n += t.title == "欢迎回来" ? 1 : 0;
        return n;
    }
};

// Inheriting the harness lets the test bodies use its members directly. The table test below
// ignores this instance and builds a new harness for each row.
class AwayTest : public ::testing::Test, public AwayHarness {};
using How = AwayHarness::How;

// One absence and its expected outcome. `configure` is applied before start-up, and `counted` says
// whether the absence must be credited as a completed break.
struct AwayCase {
    const char* name;
    std::function<void(AppConfig&)> configure;
    // Runs after start-up and some focus, just before the user leaves.
    std::function<void(AwayHarness&)> before;
    How how;
    Duration away;
    bool counted;
};

TEST_F(AwayTest, ComingBackAfterAtLeastTheDueBreakCountsAsThatBreak) {
    const How locked = How::lock;
    const How idled = How::idle;
    const How asleep = How::sleep;
    const auto none = [](AppConfig&) {};
    const auto nothing = [](AwayHarness&) {};
    // The length of the break that is due decides: 19 s misses a 20 s break and 21 s reaches it,
    // while 200 s misses a 300 s long break and 310 s reaches it. The other uncounted rows are
    // away for 600 s, long enough by length, and fail for a different reason.
    const std::vector<AwayCase> cases = {
        {"locked just under the short break", none, nothing, locked, 19, false},
        {"locked just over the short break", none, nothing, locked, 21, true},
        {"idle pause for ten minutes", none, nothing, idled, 600, true},
        {"suspended for an hour", none, nothing, asleep, 3600, true},
        {"long break due, away shorter than it",
         [](AppConfig& c) {
             c.longBreakEnabled = true;
             c.longBreakSeconds = 300;
             // With an interval of 1 the very next break is long, which raises the bar from 20 s
             // to 300 s.
             c.longBreaksEvery = 1;
         },
         nothing, locked, 200, false},
        {"long break due, away longer than it",
         [](AppConfig& c) {
             c.longBreakEnabled = true;
             c.longBreakSeconds = 300;
             c.longBreaksEvery = 1;
         },
         nothing, locked, 310, true},
        {"paused by hand before leaving", none, [](AwayHarness& t) { t.engine.togglePause(); },
         locked, 600, false},
        {"switched off", [](AppConfig& c) { c.naturalBreakEnabled = false; }, nothing, locked, 600,
         false},
        {"idle without the idle pause", [](AppConfig& c) { c.pauseWhenIdle = false; }, nothing,
         idled, 600, false},
        {"idle while a call holds the cycle", none,
         [](AwayHarness& t) {
             t.activity.setMicrophoneInUse(true);
             // Gives the microphone time to be noticed as a call, so the hold is in place before
             // the idle time starts to grow.
             t.run(3);
         },
         idled, 600, false},
    };
    for (const auto& tc : cases) {
        // A new harness for each row starts the counters at zero, so a total of 1 can only come
        // from this absence.
        AwayHarness t;
        t.configure(tc.configure);
        t.start();
        t.run(300);
        tc.before(t);
        // These four values are read before leaving because a credited absence changes the break
        // counter and may change which kind comes next. Reading `dueLong` afterwards would
        // describe the following break.
        const bool wasManual = t.engine.manualPaused();
        const std::int64_t since = t.engine.shortBreaksSinceLong();
        const bool dueLong = t.engine.nextBreakIsLong();
        const double breakBefore = t.stats.live().today.breakSeconds;
        t.goAway(tc.how, tc.away);

        SCOPED_TRACE(tc.name);
        if (tc.counted) {
            EXPECT_EQ(t.completed(), 1);
            EXPECT_EQ(t.stats.live().today.breaksSkipped, 0);
            // The tolerance covers the time goAway() runs after the return, which is up to 2.5 s
            // for the idle case.
            EXPECT_NEAR(t.engine.focusRemaining(), 1200, 3) << "a full focus period";
            EXPECT_DOUBLE_EQ(t.engine.currentFocusTotal(), 1200);
            // A credited short break adds one to the count, while a credited long break sets it
            // back to zero, just like breaks taken on screen.
            EXPECT_EQ(t.engine.shortBreaksSinceLong(), dueLong ? 0 : since + 1);
            EXPECT_EQ(t.engine.breakKind(), dueLong ? BreakKind::long_ : BreakKind::short_);
            // The whole absence becomes break time, not just the nominal break: ten idle minutes
            // add about 600 s, not 20 s.
            EXPECT_NEAR(t.stats.live().today.breakSeconds - breakBefore, tc.away, 3);
            EXPECT_EQ(t.welcomes(), 1);
            EXPECT_EQ(t.stats.snapshot().today.breaksCompleted, 1) << "the panel's figures";
        } else {
            EXPECT_EQ(t.completed(), 0);
            EXPECT_EQ(t.engine.shortBreaksSinceLong(), since);
            EXPECT_EQ(t.welcomes(), 0);
            EXPECT_EQ(t.engine.manualPaused(), wasManual);
            // The 300 s of focus already spent leave at most 900 s. Staying below 950 s proves
            // that the period was not restarted, with 50 s of slack.
            EXPECT_LT(t.engine.focusRemaining(), 1200 - 250);
        }
        // Credited or not, the return must close the absence. A start time left behind would leak
        // into the next one.
        EXPECT_FALSE(t.controller->awaySince().has_value());
        t.controller->shutdown();
    }
}

// The idle pause needs 120 s without input, so the countdown has reached about 420 s of focus when
// it begins. The credit has to reach back to the last input, leaving 300 s of focus and the full
// 600 s as break.
TEST_F(AwayTest, FocusCountedBeforeTheIdlePauseNoticedIsTakenBackOutOfFocus) {
    start();
    run(300);
    goAway(How::idle, 600);
    ASSERT_EQ(completed(), 1);
    const auto& today = stats.live().today;
    // 300 s of real focus; the 120 s before the idle pause began were the user being gone.
    EXPECT_NEAR(today.focusSeconds, 300, 5);
    // The session is closed at the moment the user left, so its recorded length excludes the
    // unnoticed idle time too.
    ASSERT_EQ(today.sessionLengths.size(), 1u);
    EXPECT_NEAR(today.sessionLengths[0], 300, 5);
    EXPECT_NEAR(today.breakSeconds, 600, 3);
    EXPECT_LT(engine.sessionLength(), 3) << "a new session since the return";
}

TEST_F(AwayTest, AwayAcrossMidnightSplitsTheBreakTimeBetweenTheTwoDays) {
    // 23:50 in the clock's zone; a long focus period, so no break falls into the away.
    configure([](AppConfig& c) { c.focusSeconds = 3600; });
    // 14 h 50 min on top of `appMorning` gives 23:50. The clock is set before start() so that the
    // day's record opens on the evening's date.
    clock.set(appMorning + 14 * 3600 + 50 * 60);
    start();
    run(300);  // 23:55
    // Copied as a string because the live record moves on to a new key at midnight.
    const std::string leftOn = stats.live().today.dayKey;
    // Leaving at 23:55 for 25 minutes puts 5 minutes before midnight and 20 after it.
    goAway(How::lock, 25 * 60);  // back at 00:20
    ASSERT_NE(stats.live().today.dayKey, leftOn);
    ASSERT_FALSE(stats.live().history.empty());
    const auto& yesterday = stats.live().history.back();
    EXPECT_EQ(yesterday.dayKey, leftOn);
    EXPECT_NEAR(yesterday.breakSeconds, 5 * 60, 2);
    ASSERT_EQ(yesterday.sessionLengths.size(), 1u) << "the session ended the evening before";
    // Only the seconds are split. The break itself is counted once, on the day of the return.
    EXPECT_EQ(yesterday.breaksCompleted, 0);
    const auto& today = stats.live().today;
    EXPECT_NEAR(today.breakSeconds, 20 * 60, 2);
    EXPECT_EQ(today.breaksCompleted, 1);
    EXPECT_NEAR(engine.focusRemaining(), 3600, 3);
    // The countdown ran on through the lock, over midnight: none of that stays focus.
    EXPECT_NEAR(yesterday.focusSeconds, 300, 2);
    EXPECT_NEAR(today.focusSeconds, 0, 2);
}

TEST_F(AwayTest, LockThenIdleThenUnlockIsOneAwayAndOneBreak) {
    start();
    run(300);
    const TimePoint left = clock.now();
    screenLock.set(true);
    // The idle monitor notices too while the screen is locked.
    while (clock.now() - left < 900) {
        run(1);
        // The lock stays on while the idle time grows, so two signals describe the same absence
        // and must be merged.
        idleTime.setSeconds(clock.now() - left);
    }
    ASSERT_EQ(autoReason(), K::idle);
    screenLock.set(false);
    run(0.5);
    EXPECT_EQ(completed(), 0) << "still away while the idle time says so";
    idleTime.setSeconds(0);
    run(2.5);
    EXPECT_EQ(completed(), 1);
    // About 900 s are booked once. Adding the lock and the idle pause separately would give far
    // more.
    EXPECT_NEAR(stats.live().today.breakSeconds, 900, 4);
    EXPECT_EQ(autoReason(), std::nullopt);
    EXPECT_EQ(welcomes(), 1);

    // Waking up reports an idle time reaching back before this return: not counted twice.
    idleTime.setSeconds(2000);
    run(2.5);
    idleTime.setSeconds(0);
    run(2.5);
    EXPECT_EQ(completed(), 1);
}

TEST_F(AwayTest, AnAwayReachesBackToTheLastInputWhenTheLockCameLater) {
    // The desktop locks after five idle minutes; the idle pause waits for ten.
    configure([](AppConfig& c) {
        c.idleThresholdSeconds = 600;
        c.focusSeconds = 3600;
    });
    start();
    run(300);
    const TimePoint left = clock.now();
    while (clock.now() - left < 900) {
        run(1);
        idleTime.setSeconds(clock.now() - left);
        // The lock comes 300 s after the last input. Measured from the lock, the absence would be
        // only 600 s, but the expected break is the full 900 s. The repeated calls after that must
        // not start a new absence.
        if (clock.now() - left >= 300) screenLock.set(true);
    }
    screenLock.set(false);
    idleTime.setSeconds(0);
    run(2.5);
    ASSERT_EQ(completed(), 1);
    EXPECT_NEAR(stats.live().today.breakSeconds, 900, 4);
    EXPECT_NEAR(stats.live().today.focusSeconds, 300, 5) << "none of the 600 s before the pause";
}

TEST_F(AwayTest, ABreakThatRanWhileAwayIsNotCountedAgain) {
    configure([](AppConfig& c) { c.focusSeconds = 400; });
    start();
    run(300);
    screenLock.set(true);
    // The break comes and completes on screen while the screen is locked.
    ASSERT_TRUE(runUntil([&] { return engine.phase() == BreakPhase::breakTime; }, 200, 0.5));
    ASSERT_TRUE(runUntil([&] { return engine.phase() == BreakPhase::focus; }, 60, 0.5));
    ASSERT_EQ(completed(), 1);
    run(10);
    // The lock began at 300 s and the break ran at about 400 s, so the whole lock lasts about 130
    // s, well over the 20 s bar. Only the 10 s after the completed break may be weighed, which is
    // too short.
    screenLock.set(false);
    run(0.5);
    EXPECT_EQ(completed(), 1) << "10 s since that break is less than another";
    EXPECT_EQ(welcomes(), 0);
}

TEST_F(AwayTest, OutsideWorkingHoursDuringTheAwayLeavesEverythingAsItWas) {
    // Working hours end at 09:10; the user locks at 09:05 and comes back at 09:30.
    configure([](AppConfig& c) {
        c.workHoursEnabled = true;
        // All seven days are working days, so the weekday of the simulated date has no influence.
        c.workDays = {1, 2, 3, 4, 5, 6, 7};
        c.workStartMinute = 0;
        // Minutes since midnight: 550 is 09:10.
        c.workEndMinute = 9 * 60 + 10;
    });
    start();
    run(300);
    // The 1500 s away are far longer than the break, yet the working day ended five minutes in, so
    // nothing is credited.
    goAway(How::lock, 25 * 60);
    EXPECT_EQ(completed(), 0);
    EXPECT_EQ(autoReason(), K::outsideWorkHours);
}

// --- Do Not Disturb ---

TEST_F(AwayTest, QuietRemindersHoldBackCardToastsNudgesAndSoundsButKeepTheBreak) {
    // With 300 s of focus and a 60 s lead the card is due from 240 s on. The 250 s run below ends
    // inside that lead, after several one-minute blink intervals have passed.
    configure([](AppConfig& c) {
        c.focusSeconds = 300;
        c.reminderStyle = ReminderStyle::headsUp;
        c.headsUpLeadSeconds = 60;
        c.overtimeNudgeEnabled = true;
        c.blinkReminderEnabled = true;
        c.blinkIntervalMinutes = 1;
    });
    start();
    doNotDisturb.set(true);
    // Drops anything shown during start-up, so the later checks for an empty list cover the quiet
    // time alone.
    toast.toasts.clear();
    run(250);
    EXPECT_TRUE(engine.headsUpVisible()) << "the engine still counts down to the break";
    EXPECT_FALSE(headsUp.shown);

    // Do Not Disturb ends inside the lead: the card that is due comes.
    doNotDisturb.set(false);
    // No run() in between: the card has to follow the change at once, in both directions.
    EXPECT_TRUE(headsUp.shown);
    doNotDisturb.set(true);
    EXPECT_FALSE(headsUp.shown);

    runToBreak();
    EXPECT_TRUE(overlay.hasWindows()) << "breaks are kept";
    ASSERT_TRUE(runUntil([&] { return engine.phase() == BreakPhase::focus; }, 30, 0.5));
    EXPECT_TRUE(sounds.requests.empty());
    EXPECT_TRUE(toast.toasts.empty()) << "no blink reminder";
    EXPECT_EQ(autoReason(), std::nullopt) << "quiet, not paused";

    // A focus session long enough for a nudge: none shown, none reported.
    engine.extendFocus(20);
    // The extension adds 20 minutes, so no break interrupts these 650 s. They pass twice the 300 s
    // target, the point where a first nudge would otherwise come.
    run(650);
    EXPECT_TRUE(toast.toasts.empty());
    EXPECT_TRUE(analytics.named("overtime_nudge").empty());

    // Ignoring Do Not Disturb brings everything back at once.
    configure([](AppConfig& c) { c.doNotDisturbMode = DoNotDisturbMode::ignore; });
    run(30);
    EXPECT_FALSE(toast.toasts.empty());
}

TEST_F(AwayTest, ThePauseChoiceHoldsTheCycleWithItsOwnReason) {
    configure([](AppConfig& c) { c.doNotDisturbMode = DoNotDisturbMode::pause; });
    start();
    run(10);
    doNotDisturb.set(true);
    // The signalled change takes effect without the clock moving.
    EXPECT_EQ(autoReason(), K::doNotDisturb);
    EXPECT_EQ(engine.statusSymbol(), "moon.fill");
    EXPECT_EQ(label(*engine.pauseReason()), "自动暂停 · 勿扰模式");
    const double remaining = engine.focusRemaining();
    run(60);
    // Compared exactly, since a held countdown may not lose even a fraction of a second.
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), remaining);

    // A call outranks it; after the call Do Not Disturb holds again, not the cooldown.
    activity.setMicrophoneInUse(true);
    // Unlike Do Not Disturb, the microphone is noticed only after some time has run.
    run(3);
    EXPECT_EQ(autoReason(), K::meeting);
    activity.setMicrophoneInUse(false);
    run(3);
    EXPECT_EQ(autoReason(), K::doNotDisturb);

    doNotDisturb.set(false);
    // Once Do Not Disturb is off, the cycle waits in the cooldown instead of resuming immediately,
    // and switching it on again takes precedence over that wait.
    EXPECT_EQ(autoReason(), K::cooldown);
    doNotDisturb.set(true);
    EXPECT_EQ(autoReason(), K::doNotDisturb);
    configure([](AppConfig& c) { c.doNotDisturbMode = DoNotDisturbMode::ignore; });
    EXPECT_NE(autoReason(), K::doNotDisturb);
}

TEST_F(AwayTest, AChangeTheDesktopDidNotSignalIsCaughtByThePoll) {
    configure([](AppConfig& c) { c.doNotDisturbMode = DoNotDisturbMode::pause; });
    start();
    run(5);
    doNotDisturb.silently(true);
    // silently() changes the state without a signal, so nothing has reacted yet. The next poll,
    // within 1.5 s, must find it.
    EXPECT_EQ(autoReason(), std::nullopt);
    run(1.5);
    EXPECT_EQ(autoReason(), K::doNotDisturb);
    EXPECT_TRUE(controller->doNotDisturbActive());
    doNotDisturb.silently(false);
    run(1.5);
    // Only the absence of this reason is checked, because a cooldown may follow it.
    EXPECT_NE(autoReason(), K::doNotDisturb);
}

TEST_F(AwayTest, NoWelcomeToastUnderDoNotDisturbButTheBreakStillCounts) {
    start();
    run(60);
    doNotDisturb.set(true);
    // 120 s exceed the 20 s break, so the absence counts. The mode is left at its default, which
    // mutes the toast without pausing the cycle.
    goAway(How::lock, 120);
    EXPECT_EQ(completed(), 1);
    EXPECT_EQ(welcomes(), 0);
}

}  // namespace
}  // namespace davezor::testing
