/*
 * Checks when posture and blink reminders appear as toasts, when they are held back and how they
 * share the screen. Checks come every 15 s of virtual time, and the fake toast window records what
 * was shown for titles() and count() to examine. The fixture makes focus so long that no scheduled
 * break interferes. Settings written before start() are in place when the application starts,
 * while configure() afterwards tests a change at run time.
 */
#include <algorithm>

#include "app/AppHarness.h"

namespace davezor::testing {
namespace {

class WellnessTest : public AppTest {
protected:
    void SetUp() override {
        // Reminders are independent of the cycle: keep breaks out of the way.
        settings.update([](AppConfig& c) {
            // 100000 s is more than 27 hours, far beyond the longest run here, which is 3645 s.
            c.focusSeconds = 100000;
            c.postureReminderEnabled = true;
            c.blinkReminderEnabled = true;
        });
    }
    // Titles keep the order of showing, which the tests on turn-taking rely on.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& t : toast.toasts) out.push_back(t.title);
        return out;
    }
    static int count(const std::vector<std::string>& list, const std::string& item) {
        return static_cast<int>(std::count(list.begin(), list.end(), item));
    }
};

TEST_F(WellnessTest, AnUndisturbedHourBringsFourBlinkAndTwoPostureToastsEachSeenWhole) {
    // Gives the fake the virtual clock, so that shownAt can be compared with the toasts'
    // durations.
    toast.now = [this] { return clock.now(); };
    start();
    // The hour, and the checks just after it: a blink reminder that waited for the posture
    // toast at 30 minutes comes a check later from then on.
    run(3600 + 45);

    const auto seen = titles();
    // Blink toasts come at 15:00, 30:15, 45:15 and 60:15, posture toasts at 30:00 and 60:00. The
    // last blink toast is why the run goes beyond the hour.
    EXPECT_EQ(count(seen, "眨眼提醒"), 4);
    EXPECT_EQ(count(seen, "坐姿提醒"), 2);
    // Both fall due at 30 minutes: the posture toast comes first, the blink toast at a
    // later check, after the posture toast's time on screen.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1], "坐姿提醒");
    EXPECT_EQ(seen[2], "眨眼提醒");
    ASSERT_EQ(toast.shownAt.size(), seen.size());
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // The gap between two toasts must be at least the earlier one's duration, or it was cut
        // short.
        EXPECT_GE(toast.shownAt[i] - toast.shownAt[i - 1], toast.toasts[i - 1].duration)
            << seen[i - 1] << " was replaced by " << seen[i] << " while on screen";
    }
    EXPECT_EQ(toast.toasts[2],
              (FakeToastWindowController::Toast{"eye", "眨眼提醒",
                                                "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次", 7}));
    EXPECT_EQ(toast.toasts[1],
              (FakeToastWindowController::Toast{"figure.stand", "坐姿提醒",
                                                "把肩膀放下来，耳朵对齐肩膀，下巴微收", 7}));
}

TEST_F(WellnessTest, RemindersDueAtEveryCheckTakeTurns) {
    settings.update([](AppConfig& c) {
        // Zero makes both reminders due at each check. If posture always went first, blink would
        // never be seen, so no title may follow itself.
        c.postureIntervalMinutes = 0;
        c.blinkIntervalMinutes = 0;
    });
    start();
    run(60);
    const auto seen = titles();
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
}

TEST_F(WellnessTest, APauseHoldsADueReminderUntilTheFirstCheckAfterIt) {
    settings.update([](AppConfig& c) { c.blinkReminderEnabled = false; });
    start();
    engine.togglePause();
    // Forty minutes is past the posture interval, so the reminder falls due during the pause. The
    // 15 s after resuming hold a single check.
    run(40 * 60);
    EXPECT_TRUE(toast.toasts.empty());

    engine.togglePause();
    run(15);
    EXPECT_EQ(titles(), (std::vector<std::string>{"坐姿提醒"}));
}

TEST_F(WellnessTest, ABreakOnScreenHoldsBothButAStoppedCycleDoesNot) {
    settings.update([](AppConfig& c) {
        c.postureReminderEnabled = false;
        c.blinkIntervalMinutes = 1;
    });
    start();
    engine.startCustomBreak(600);
    // The one-minute blink interval runs out during the 600 s break, yet nothing is shown.
    run(120);
    EXPECT_TRUE(toast.toasts.empty());

    engine.skipBreak(true);
    // Stopping the engine leaves isEnabled on, so the due reminder appears at the next check.
    engine.stop();
    run(15);
    EXPECT_EQ(titles(), (std::vector<std::string>{"眨眼提醒"}));
}

TEST_F(WellnessTest, SwitchingAReminderOnWaitsAFullInterval) {
    settings.update([](AppConfig& c) { c.blinkReminderEnabled = false; });
    start();
    run(40 * 60);
    toast.toasts.clear();

    configure([](AppConfig& c) { c.blinkReminderEnabled = true; });
    // The interval counts from the switch, not from start(): nothing after 14 minutes, one toast
    // by 16. Counted from start(), it would have been due at the first check.
    run(14 * 60);
    EXPECT_EQ(count(titles(), "眨眼提醒"), 0);
    run(2 * 60);
    EXPECT_EQ(count(titles(), "眨眼提醒"), 1);
}

TEST_F(WellnessTest, AZeroIntervalRemindsOnEveryCheck) {
    settings.update([](AppConfig& c) {
        c.postureReminderEnabled = false;
        c.blinkIntervalMinutes = 0;
    });
    start();
    run(60);
    // Four checks fit in 60 s, one each 15 s.
    EXPECT_EQ(count(titles(), "眨眼提醒"), 4);
}

TEST_F(WellnessTest, TheMasterSwitchSilencesThem) {
    // Unlike a stopped engine, the switched-off application shows no reminders, even over an hour
    // in which both would fall due.
    settings.update([](AppConfig& c) { c.isEnabled = false; });
    start();
    run(3600);
    EXPECT_TRUE(toast.toasts.empty());
}

}  // namespace
}  // namespace davezor::testing
