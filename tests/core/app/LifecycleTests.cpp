/*
 * Checks the app from launch to quit: start-up work, hot keys, tray, sleep and wake, screen
 * changes, analytics and the order of writes at shutdown. Settings changed before start() act as
 * the stored configuration of a launch, while changes made afterwards test how the running app
 * reacts. Calls and events land in the harness's records, and `timeline` puts analytics events and
 * store writes in one sequence, so the order between them can be compared.
 */
#include <algorithm>

#include "app/AppHarness.h"
#include "config/RhythmActions.h"

namespace davezor::testing {
namespace {

using ::testing::ElementsAre;

// Gives the position of the first match, or -1 when there is none. Since -1 is less than any real
// position, a caller comparing positions must first rule it out for the earlier item.
std::ptrdiff_t indexOf(const std::vector<std::string>& list, const std::string& item) {
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : it - list.begin();
}

TEST_F(AppTest, FirstLaunchRunsTheCycleRegistersHotKeysAndStoresTheDefaults) {
    start();

    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(statusItem.title, "20:00");
    EXPECT_EQ(statusItem.panelInstalls, 1);
    EXPECT_THAT(hotKeys.registrations,
                ElementsAre(HotKeys::Action::toggleBreak, HotKeys::Action::togglePause,
                            HotKeys::Action::reset));
    // The defaults are written at the first launch even though nothing was changed.
    EXPECT_TRUE(defaults.data(AppSettings::storageKey).has_value());
    EXPECT_FALSE(settings.config().launchAtLogin);
    // Analytics starts before anything else is reported; a developer launch reports nothing.
    EXPECT_THAT(analytics.events, ElementsAre("start false"));
    // Monitors, usage, wellness and the engine clock are all running.
    EXPECT_EQ(scheduler.activeTimerCount(), 5u);
}

TEST_F(AppTest, AReportedLaunchSendsItsConfigurationAndSnapshotRightAfterStarting) {
    // Must be set before start(), because the launch report is sent from there.
    analytics.reportLaunch = true;
    start();
    EXPECT_THAT(analytics.events, ElementsAre("start true", "app_config", "daily_snapshot"));
}

TEST_F(AppTest, ADisabledReminderIsNotStarted) {
    settings.update([](AppConfig& c) { c.isEnabled = false; });
    start();
    EXPECT_FALSE(engine.isRunning());
    // An em dash takes the place of the remaining time when no cycle is running.
    EXPECT_EQ(statusItem.title, "\u2014");
}

TEST_F(AppTest, TheLoginEntryOnDiskDecidesLaunchAtLogin) {
    struct Case {
        bool stored;
        bool entryExists;
    };
    // The two cases where setting and entry disagree show that the entry wins in both directions.
    // The third shows that agreement is left alone.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        AppHarness h;
        h.settings.update([&](AppConfig& cfg) { cfg.launchAtLogin = c.stored; });
        h.loginItem.exists = c.entryExists;
        h.start();
        EXPECT_EQ(h.settings.config().launchAtLogin, c.entryExists);
        // Decoding the stored data proves that the corrected value was also saved, not just
        // changed in memory.
        const auto stored = decodeConfig(*h.defaults.data(AppSettings::storageKey));
        EXPECT_EQ(stored->launchAtLogin, c.entryExists);
        EXPECT_EQ(h.loginItem.setCount, 0) << "the entry itself is never touched";
    }
}

TEST_F(AppTest, TheTrayActionsOpenTheSettingsWindowAndQuit) {
    start();
    // The tray callbacks are connected by start(). The menu and the panel have separate ones that
    // lead to the same window.
    statusItem.openSettings();
    statusItem.panelOpenSettings();
    EXPECT_EQ(settingsWindow.showCalls, 2);
    statusItem.quit();
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(AppTest, HotKeysFollowOnlyTheShortcutSwitch) {
    start();
    // Baselines are taken after start(), which already registers the keys, so the checks below see
    // just the effect of later changes.
    const auto registered = hotKeys.registrations.size();
    const int unregistered = hotKeys.unregisterCount;

    configure([](AppConfig& c) { c.breakSeconds = 30; });
    configure([](AppConfig& c) { c.soundEnabled = false; });
    EXPECT_EQ(hotKeys.registrations.size(), registered);
    EXPECT_EQ(hotKeys.unregisterCount, unregistered);

    configure([](AppConfig& c) { c.shortcutsEnabled = false; });
    EXPECT_EQ(hotKeys.unregisterCount, unregistered + 1);
    EXPECT_FALSE(hotKeys.isRegistered(HotKeys::Action::togglePause));

    configure([](AppConfig& c) { c.shortcutsEnabled = true; });
    // Switching back on registers all three actions again, and the key press below shows that they
    // are connected.
    EXPECT_EQ(hotKeys.registrations.size(), registered + 3);
    EXPECT_TRUE(hotKeys.press(HotKeys::Action::togglePause));
    EXPECT_TRUE(engine.manualPaused());
}

TEST_F(AppTest, ToggleBreakStartsABreakAndSkipsItEvenUnderHardcore) {
    settings.update([](AppConfig& c) { c.skipDifficulty = SkipDifficulty::hardcore; });
    start();

    // The same key starts a break or ends the current one, depending on the phase.
    hotKeys.press(HotKeys::Action::toggleBreak);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_TRUE(overlay.shown);

    engine.skipBreak(false);  // the break view's own skip is refused
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);

    // The hot key gets through where the break view's skip was refused, so the hardcore setting
    // does not bind it.
    hotKeys.press(HotKeys::Action::toggleBreak);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_FALSE(overlay.shown);
    // No time has run since the start, so the elapsed seconds are 0. The break still counts as
    // skipped.
    EXPECT_EQ(analytics.named("break_ended").back(), "break_ended skipped short 20 0");
    EXPECT_EQ(stats.live().today.breaksSkipped, 1);
}

TEST_F(AppTest, ResetHotKeyStartsTheFocusPeriodAfresh) {
    start();
    run(300);
    hotKeys.press(HotKeys::Action::reset);
    // Exact, because no time passes between the key press and the check.
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), 1200);
}

TEST_F(AppTest, QuittingDuringABreakEndsItAsAbortedBeforeTheStoresAreWritten) {
    settings.update([](AppConfig& c) { c.focusSeconds = 60; });
    start();
    runToBreak();
    run(5);
    // Leaves only what shutdown() adds, so that positions in the timeline describe the quitting
    // sequence alone.
    timeline.clear();
    sounds.requests.clear();

    controller->shutdown();

    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_FALSE(overlay.shown);
    EXPECT_TRUE(sounds.requests.empty()) << "an aborted break plays nothing";
    const auto ended = indexOf(timeline, "break_ended aborted short 20 5");
    const auto configWrite = indexOf(timeline, "write com.davezor.config.v1");
    const auto statsWrite = indexOf(timeline, "write com.davezor.stats.v1");
    // If the event were missing, its -1 would pass the next comparison. With this check in place,
    // a missing write fails as well, because -1 cannot follow a real position.
    ASSERT_GE(ended, 0);
    EXPECT_LT(ended, configWrite);
    EXPECT_LT(configWrite, statsWrite);
    // The stop event comes last, after both stores have been written.
    EXPECT_EQ(timeline.back(), "stop 2");
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_FALSE(hotKeys.isRegistered(HotKeys::Action::toggleBreak));
    // The final statistics write is unconditional and holds the aborted break's time.
    const auto stored = StatsStore::decode(*defaults.data(StatsStore::storageKey));
    EXPECT_NEAR(stored->today.breakSeconds, 5, 0.01);

    controller->shutdown();  // once only
    EXPECT_EQ(analytics.named("stop").size(), 1u);
}

TEST_F(AppTest, WakingAfterAnHourDoesNotEatIntoTheFocusPeriod) {
    // With time away counted as a break the hour would start a fresh period instead.
    configure([](AppConfig& c) { c.naturalBreakEnabled = false; });
    start();
    run(60);
    const double before = engine.focusRemaining();

    power.sleep();
    // Advancing the clock without run() imitates suspended timers. On waking, the engine sees a
    // gap of an hour that it must not subtract.
    clock.advance(3600);  // asleep: no timer fires
    power.wake();
    run(0.5);

    // Only the half second run after waking is taken from the focus period.
    EXPECT_NEAR(engine.focusRemaining(), before - 0.5, 0.01);
}

TEST_F(AppTest, GoingToSleepClearsAnAutomaticPauseUntilItIsConfirmedAgain) {
    activity.setMicrophoneInUse(true);
    start();
    // Lets the microphone be recognised as a call, so that a pause exists before the machine
    // sleeps.
    run(3);
    ASSERT_EQ(autoReason(), PauseReason::Kind::meeting);

    power.sleep();
    EXPECT_EQ(autoReason(), std::nullopt);
    // Sleep clears the pause in the engine, while the controller still remembers the call as the
    // scene. That remembered reason is what can be applied again later.
    EXPECT_EQ(controller->sceneReason()->kind, PauseReason::Kind::meeting);

    // Idleness coming back re-evaluates: the call still applies.
    idleTime.setSeconds(500);
    run(2);
    EXPECT_EQ(autoReason(), PauseReason::Kind::meeting);
}

TEST_F(AppTest, AScreenChangeRebuildsABreakOnScreenOnly) {
    start();
    displays.change();
    // With no break on screen there is nothing to rebuild, and windows are not built ahead either.
    EXPECT_EQ(overlay.builds, 0);

    engine.startBreakNow();
    displays.change();
    // One build for the start of the break and one for the screen change.
    EXPECT_EQ(overlay.builds, 2);
    EXPECT_TRUE(overlay.shown);
}

TEST_F(AppTest, ConfigurationChangesAreReportedAgainstTheLaunchBaseline) {
    start();
    // The launch configuration is the baseline, so starting up is not reported as a change.
    EXPECT_TRUE(analytics.named("settings_diff").empty());

    configure([](AppConfig& c) { c.soundEnabled = false; });
    EXPECT_THAT(analytics.named("settings_diff"), ElementsAre("settings_diff"));

    analytics.events.clear();
    rhythms::chooseRhythm(settings, "deep-focus", [this] { engine.switchRhythm(); });
    configure([](AppConfig& c) { c.themeID = "mint"; });
    // The specific event comes before the general difference, for the rhythm as well as for the
    // theme.
    EXPECT_THAT(analytics.events, ElementsAre("rhythm_switched deep-focus", "settings_diff",
                                              "theme_changed mint", "settings_diff"));
}

TEST_F(AppTest, PauseAndAdvanceSkipChangesAreReportedOncePerChange) {
    settings.update([](AppConfig& c) {
        c.advanceSkipEnabled = true;
        c.advanceSkipDailyLimit = 3;
    });
    start();
    EXPECT_TRUE(analytics.named("pause_toggled").empty());

    engine.togglePause();
    engine.togglePause();
    // Both toggles happen before the queued work runs, and both must still be reported rather than
    // cancelling each other out.
    scheduler.runPending();
    EXPECT_THAT(analytics.named("pause_toggled"),
                ElementsAre("pause_toggled pause", "pause_toggled resume"));

    engine.toggleAdvanceSkip();
    engine.toggleAdvanceSkip();
    scheduler.runPending();
    // Switching it on and back again gives a single event, unlike pausing, where both directions
    // are reported.
    EXPECT_THAT(analytics.named("advance_skip_used"), ElementsAre("advance_skip_used 3"));
}

TEST_F(AppTest, TheTrayTitleFollowsTheClock) {
    start();
    run(61);
    // 1200 s less 61 s are 1139 s, shown as 18:59.
    EXPECT_EQ(statusItem.title, "18:59");
    engine.togglePause();
    // The title follows the pause through queued work, and the pause symbol then replaces the
    // time.
    scheduler.runPending();
    EXPECT_EQ(statusItem.title, "\u23F8");
}

}  // namespace
}  // namespace davezor::testing
