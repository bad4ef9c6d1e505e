#include "analytics/AnalyticsSink.h"
#include "app/AppControlTarget.h"
#include "app/AppHarness.h"
#include "platform/NullPlatform.h"

namespace davezor::testing {
namespace {

// An application without an entry counts as 0, so callers need not tell "never seen" from "no time
// credited".
double usageOf(const StatsStore& stats, const std::string& id) {
    const auto& u = stats.live().appUsage;
    const auto it = u.find(id);
    return it == u.end() ? 0 : it->second;
}

TEST_F(AppTest, FocusTimeIsCreditedToTheApplicationInFrontOnlyWhileTheCycleCounts) {
    // A focus period of two minutes leaves time for the 60 counted seconds and the pause, and
    // still brings the break soon.
    settings.update([](AppConfig& c) { c.focusSeconds = 120; });
    bringToFront("org.gnome.Builder", "Builder");
    start();
    run(60);
    // The first sample only looks; eleven intervals of 5 s follow.
    EXPECT_EQ(usageOf(stats, "org.gnome.Builder"), 55);

    engine.togglePause();
    run(60);
    EXPECT_EQ(usageOf(stats, "org.gnome.Builder"), 55);
    engine.togglePause();

    runToBreak();
    // Read once the break has begun, so the check below does not depend on how much the rest of
    // the focus period added.
    const double beforeBreak = usageOf(stats, "org.gnome.Builder");
    run(20);
    EXPECT_EQ(usageOf(stats, "org.gnome.Builder"), beforeBreak) << "nothing during a break";
}

TEST_F(AppTest, OutsideControlDrivesTheCycleAndSeesItsState) {
    settings.update([](AppConfig& c) { c.skipDifficulty = SkipDifficulty::hardcore; });
    start();
    AppControlTarget target(engine, settings, statusItem, scheduler);
    run(10);

    // Ten of the 1200 focus seconds are gone, which gives 1190 and the label 19:50.
    EXPECT_EQ(target.status(), (ControlStatus{"19:50", "focus", 1190, false, "none", true, 0}));

    target.toggleBreak();
    EXPECT_EQ(target.status().phase, "break");
    // Ends the break even though the skip difficulty is set to hardcore.
    target.toggleBreak();
    EXPECT_EQ(target.status().phase, "focus");

    target.togglePause();
    EXPECT_EQ(target.status().pauseReason, "manual");
    target.togglePause();

    activity.setMicrophoneInUse(true);
    // Gives the application time to notice the microphone; the manual pause above is already over,
    // so the reason can only be the meeting.
    run(3);
    const ControlStatus inCall = target.status();
    EXPECT_TRUE(inCall.paused);
    EXPECT_EQ(inCall.pauseReason, "meeting");
    EXPECT_EQ(inCall.menuBarText, "\u23F8");

    target.openPanel();
    EXPECT_EQ(statusItem.panelOpens, 1);

    target.reset();
    EXPECT_EQ(target.status().remaining, 1200);
}

TEST_F(AppTest, StatusObserversHearOfChangesAfterTheyHappenOncePerPass) {
    start();
    AppControlTarget target(engine, settings, statusItem, scheduler);
    std::vector<double> seen;
    // The callback reads the status itself, so a notification sent before the change took effect
    // would record the old value.
    auto subscription = target.observeStatus([&] { seen.push_back(target.status().remaining); });

    run(1);
    EXPECT_EQ(seen, (std::vector<double>{1200, 1199}));  // whole seconds, as the label

    configure([](AppConfig& c) { c.menuBarStyle = MenuBarStyle::minimal; });
    // The style change is reported although the remaining time stays the same, and it adds exactly
    // one call.
    EXPECT_EQ(seen.size(), 3u);

    // Dropping the subscription is what ends the calls: five more seconds of countdown add
    // nothing.
    subscription.reset();
    run(5);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(PauseReasonReportValueTest, UsesTheReportedSpelling) {
    EXPECT_EQ(pauseReasonReportValue(std::nullopt), "none");
    // The report names only the kind of reason; the application's name does not appear in it.
    EXPECT_EQ(pauseReasonReportValue(PauseReason::app("VLC")), "app");
    EXPECT_EQ(pauseReasonReportValue(PauseReason::screenRecording()), "screen_recording");
    EXPECT_EQ(pauseReasonReportValue(PauseReason::outsideWorkHours()), "outside_work_hours");
    EXPECT_EQ(pauseReasonReportValue(PauseReason::doNotDisturb()), "do_not_disturb");
}

// The program composed with no desktop pieces at all still runs the real cycle.
TEST(NullPlatformTest, TheControllerRunsTheCycleOnStandIns) {
    // Declaration order matters: each object is built from those above it, and the controller,
    // declared last, is destroyed before everything it refers to.
    ManualClock clock{appMorning};
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    NullPlatform platform{scheduler};
    NullAnalyticsSink analytics;
    BreakEngine engine{settings, stats, clock, scheduler, platform.input};
    AppController controller({settings,
                              stats,
                              engine,
                              clock,
                              scheduler,
                              platform.activity,
                              platform.idleTime,
                              platform.power,
                              platform.displays,
                              platform.hotKeys,
                              platform.sounds,
                              platform.screenLocker,
                              platform.loginItem,
                              platform.automation,
                              analytics,
                              platform.statusItem,
                              platform.settingsWindow,
                              platform.overlay,
                              platform.headsUp,
                              platform.floating,
                              platform.dim,
                              platform.toast,
                              [] {}});
    controller.start();
    // The settings are untouched, so the default lengths apply: 1200 seconds of focus, then a
    // break of 20.
    scheduler.advance(1200);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_TRUE(platform.overlay.hasWindows());
    scheduler.advance(20);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    // A break that runs its full length counts as completed.
    EXPECT_EQ(stats.live().today.breaksCompleted, 1);

    controller.shutdown();
    // Shutdown has to leave no timer running and the statistics written to the defaults store.
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_TRUE(defaults.data(StatsStore::storageKey).has_value());
}

}  // namespace
}  // namespace davezor::testing
