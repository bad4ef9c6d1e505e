/*
 * Tests when the controller pauses the focus countdown by itself: for calls, screen recordings,
 * full-screen windows, video players and idleness, and for the cooldown that follows some of them.
 * Each test changes a fake, lets virtual time run and reads the engine's automatic reason. A
 * change of scene takes effect only after about two seconds, so the tests run three seconds before
 * they expect a new reason. Default settings apply unless a test changes them.
 */
#include <algorithm>

#include "app/AppHarness.h"

namespace davezor::testing {
namespace {

using K = PauseReason::Kind;

class AutoPauseTest : public AppTest {
protected:
    // Samples the engine's automatic reason after each second.
    std::vector<std::optional<K>> reasonsOver(int seconds) {
        std::vector<std::optional<K>> out;
        for (int i = 0; i < seconds; ++i) {
            // Time moves first, so the first sample is taken one second from now.
            run(1);
            out.push_back(autoReason());
        }
        return out;
    }
    // When the reason first became `kind`, in seconds from now; -1 if not within `limit`.
    double secondsUntil(std::optional<K> kind, Duration limit) {
        const TimePoint from = clock.now();
        // Gives 0 if the reason already holds. An empty `kind` waits for the automatic pause to
        // end. The result can be up to 0.1 seconds late because of the step.
        if (!runUntil([&] { return autoReason() == kind; }, limit, 0.1)) return -1;
        return clock.now() - from;
    }
};

TEST_F(AutoPauseTest, ACallPausesAboutTwoSecondsInAndCoolsDownAfterItEnds) {
    start();
    // The extra half second makes the call begin between two whole seconds of the clock.
    run(10.5);

    activity.setMicrophoneInUse(true);
    const double paused = secondsUntil(K::meeting, 5);
    EXPECT_GE(paused, 1.4);
    EXPECT_LE(paused, 2.1);
    // Kept to show that the countdown stands still through the call and later goes on from the
    // same value.
    const double remaining = engine.focusRemaining();
    run(30);
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), remaining) << "the countdown holds during the call";

    activity.setMicrophoneInUse(false);
    const double cooling = secondsUntil(K::cooldown, 5);
    EXPECT_GE(cooling, 1.4);
    EXPECT_LE(cooling, 2.1);
    // The default cooldown is 60 seconds. Its start and its end are each found in steps of 0.1,
    // hence the tolerance of 0.11.
    EXPECT_NEAR(secondsUntil(std::nullopt, 70), 60, 0.11);
    EXPECT_FALSE(controller->cooldownUntil().has_value());

    run(10);
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), remaining - 10) << "running again";
    // One event for each change of reason, and none for the time spent within one.
    EXPECT_EQ(analytics.named("auto_pause_changed"),
              (std::vector<std::string>{"auto_pause_changed meeting", "auto_pause_changed cooldown",
                                        "auto_pause_changed none"}));
}

TEST_F(AutoPauseTest, WithoutACooldownTheCallEndsStraightIntoRunning) {
    settings.update([](AppConfig& c) { c.cooldownSeconds = 0; });
    activity.setMicrophoneInUse(true);
    start();
    run(3);
    ASSERT_EQ(autoReason(), K::meeting);
    activity.setMicrophoneInUse(false);
    // Sampled every second rather than only at the end, so that a brief cooldown on the way would
    // show.
    const auto seen = reasonsOver(4);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::optional<K>(K::cooldown)), 0);
    EXPECT_EQ(autoReason(), std::nullopt);
}

TEST_F(AutoPauseTest, OnlyCallsAndRecordingsLeaveACooldown) {
    struct Case {
        const char* name;
        // Called with true to begin the scene and with false to end it.
        std::function<void(AppHarness&, bool)> scene;
        std::optional<K> during;
        bool cooldown;
    };
    const std::vector<Case> cases{
        {"recording",
         [](AppHarness& h, bool on) {
             // A recorder counts while merely running; it is not brought to the front.
             h.activity.setRunning(on ? std::vector<ApplicationInfo>{{"obs", "OBS", 7, false}}
                                      : std::vector<ApplicationInfo>{});
         },
         K::screenRecording, true},
        {"full screen",
         [](AppHarness& h, bool on) {
             // Maps stays in front when the scene ends; only its full-screen state changes.
             h.bringToFront("org.gnome.Maps", "Maps", 9);
             h.activity.setFullScreen(9, on);
         },
         K::fullscreen, false},
        {"video",
         [](AppHarness& h, bool on) {
             if (on) {
                 h.bringToFront("mpv", "mpv");
             } else {
                 // The player is still listed as running, so it is leaving the front that ends the
                 // pause.
                 h.activity.setFrontmost(std::nullopt);
             }
         },
         K::app, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so that the cooldown after the recording cannot leak into
        // the next one.
        AppHarness h;
        h.settings.update([](AppConfig& cfg) { cfg.pauseForScreenRecording = true; });
        h.start();
        c.scene(h, true);
        h.run(3);
        EXPECT_EQ(h.autoReason(), c.during);
        c.scene(h, false);
        h.run(3);
        EXPECT_EQ(h.autoReason(), c.cooldown ? std::optional(K::cooldown) : std::nullopt);
    }
}

TEST_F(AutoPauseTest, ANewSceneReplacesTheCooldownAndDropsIt) {
    start();
    activity.setMicrophoneInUse(true);
    run(3);
    activity.setMicrophoneInUse(false);
    run(3);
    ASSERT_EQ(autoReason(), K::cooldown);

    bringToFront("vlc", "VLC media player");
    run(3);
    // Compares the whole reason, including the name shown for the app.
    EXPECT_EQ(engine.autoPauseReason(), PauseReason::app("VLC media player"));
    EXPECT_FALSE(controller->cooldownUntil().has_value());

    // Most of the 60 seconds would still be left here. If the video had only hidden the cooldown,
    // it would show again now.
    activity.setFrontmost(std::nullopt);
    run(3);
    EXPECT_EQ(autoReason(), std::nullopt) << "a video ending leaves no cooldown";
}

TEST_F(AutoPauseTest, IdlenessPausesAndTheReturnResumesAtOnce) {
    start();
    // The limit is inclusive: 119.9 seconds is not idle yet, 120 is.
    idleTime.setSeconds(119.9);
    run(2);
    EXPECT_EQ(autoReason(), std::nullopt);
    idleTime.setSeconds(120);
    run(2);
    EXPECT_EQ(autoReason(), K::idle);

    idleTime.setSeconds(0.5);
    run(2);
    EXPECT_EQ(autoReason(), std::nullopt) << "no cooldown after idleness";
}

TEST_F(AutoPauseTest, ASceneOutranksIdlenessWhichShowsWhenTheSceneEnds) {
    settings.update([](AppConfig& c) { c.cooldownSeconds = 0; });
    start();
    idleTime.setSeconds(600);
    bringToFront("org.gnome.Maps", "Maps", 9);
    activity.setFullScreen(9, true);
    run(3);
    EXPECT_EQ(autoReason(), K::fullscreen);
    // Idleness is tracked even while the scene supplies the reason, so it can take over below
    // without the user going idle again.
    EXPECT_TRUE(controller->idleActive());

    activity.setFullScreen(9, false);
    run(3);
    EXPECT_EQ(autoReason(), K::idle);
}

TEST_F(AutoPauseTest, SwitchingIdlePauseOffEndsItWithTheChange) {
    start();
    idleTime.setSeconds(600);
    run(2);
    ASSERT_EQ(autoReason(), K::idle);
    // configure() moves no time, so the pause has to end with the settings change itself and not
    // at a later check.
    configure([](AppConfig& c) { c.pauseWhenIdle = false; });
    EXPECT_EQ(autoReason(), std::nullopt);
}

TEST_F(AutoPauseTest, SwitchingMeetingsOffDuringACallStartsTheCooldown) {
    activity.setMicrophoneInUse(true);
    start();
    run(3);
    // The microphone stays in use. Meetings no longer count, which is treated like the end of the
    // call.
    configure([](AppConfig& c) { c.pauseForMeetings = false; });
    run(3);
    EXPECT_EQ(autoReason(), K::cooldown);
}

TEST_F(AutoPauseTest, NothingPausesABreakOnScreen) {
    // A short focus time; runToBreak() derives its limit from it.
    settings.update([](AppConfig& c) { c.focusSeconds = 60; });
    start();
    runToBreak();
    activity.setMicrophoneInUse(true);
    idleTime.setSeconds(600);
    run(5);
    EXPECT_EQ(autoReason(), std::nullopt);
    // The 20-second break has lost exactly the five seconds run, despite the call and the idle
    // user.
    EXPECT_EQ(engine.breakRemaining(), 15) << "the break counts down while the user is away";
    EXPECT_TRUE(controller->idleActive());
}

TEST_F(AutoPauseTest, AManualBreakDuringACallCountsDownOnceTheOverlayIsConfirmed) {
    activity.setMicrophoneInUse(true);
    start();
    run(3);
    ASSERT_EQ(autoReason(), K::meeting);

    // Starts the break while the meeting is still the reason, so the pause carries over into it at
    // first.
    engine.startBreakNow();
    EXPECT_EQ(autoReason(), K::meeting) << "a break start does not re-evaluate";
    run(3);
    // The monitor confirmed "nothing" for the overlay; a call ending starts the cooldown,
    // which the overlay in turn suspends.
    EXPECT_EQ(autoReason(), std::nullopt);
    // Below the full 20 seconds, so the countdown did start within the three seconds.
    EXPECT_LT(engine.breakRemaining(), 20);
}

TEST_F(AutoPauseTest, ACooldownEndsEvenWhenTheClockWasSetBackMeanwhile) {
    start();
    activity.setMicrophoneInUse(true);
    run(3);
    activity.setMicrophoneInUse(false);
    run(3);
    ASSERT_EQ(autoReason(), K::cooldown);

    wall.step = -30;  // the wall clock steps back; the timer does not
    // The cooldown began a second or so before the step. After these 61 seconds its 60 are over by
    // the timer, but the wall clock shows only about half of them, so it must hold.
    run(61);
    EXPECT_EQ(autoReason(), K::cooldown);
    // By now over 90 seconds of timer time have passed since it began, which brings the wall clock
    // past the end as well.
    run(31);
    EXPECT_EQ(autoReason(), std::nullopt);
}

}  // namespace
}  // namespace davezor::testing
