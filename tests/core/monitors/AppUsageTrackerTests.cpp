/*
 * Drives AppUsageTracker with a clock and scheduler that move only when told, then reads the
 * credited seconds from StatsStore. A tick credits the time since the previous tick to the
 * application remembered then, and remembers the one now in front. The first tick after a start,
 * or after a forbidden stretch, therefore credits nothing. UsageRig moves clock and ticks
 * together; the test of long gaps uses StepScheduler instead, to move the clock without ticking.
 */
#include <gtest/gtest.h>

#include "config/DefaultsStore.h"
#include "fakes/FakeSystemActivity.h"
#include "fakes/StepScheduler.h"
#include "monitors/AppUsageTracker.h"
#include "runtime/VirtualScheduler.h"
#include "stats/StatsStore.h"

namespace davezor {
namespace {

constexpr TimePoint nineInTheMorning = 1'779'958'800.0;

// Members are built in this order and destroyed in reverse: the tracker comes after everything its
// constructor takes, so it is gone before they are.
struct UsageRig {
    ManualClock clock{nineInTheMorning};
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    StatsStore stats{clock, defaults};
    FakeSystemActivity activity;
    AppUsageTracker tracker{stats, activity, clock, scheduler};
    bool allowed = true;

    UsageRig() {
        // Reads allowed at the time of the call, so a test can flip it between two ticks.
        tracker.shouldTrack = [this] { return allowed; };
        front("org.mozilla.firefox", "Firefox");
    }
    void front(const std::string& id, std::optional<std::string> name) {
        activity.setFrontmost(ApplicationInfo{id, std::move(name), 100, false});
    }
    // Gives 0 for a missing entry too, so tests that require no entry at all check
    // appUsage.empty() instead.
    double usage(const std::string& id) const {
        const auto& u = stats.live().appUsage;
        const auto it = u.find(id);
        return it == u.end() ? 0 : it->second;
    }
};

TEST(AppUsageTrackerTest, EachIntervalGoesToTheApplicationInFrontAtItsStart) {
    UsageRig rig;
    rig.tracker.start();
    rig.scheduler.advance(5);  // first look: remembered only
    EXPECT_EQ(rig.usage("org.mozilla.firefox"), 0);
    EXPECT_EQ(rig.tracker.lastAppName(), "Firefox");

    rig.front("org.gnome.Terminal", "Terminal");
    // Terminal is already in front at this tick, but Firefox was when the interval began, so
    // Firefox gets the 5 seconds. The next 10 seconds all start with Terminal in front.
    rig.scheduler.advance(5);
    EXPECT_EQ(rig.usage("org.mozilla.firefox"), 5);
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.usage("org.gnome.Terminal"), 10);
    EXPECT_EQ(rig.stats.live().appNames.at("org.gnome.Terminal"), "Terminal");
    EXPECT_EQ(rig.scheduler.toleranceOf(5.0), 1.5);
}

TEST(AppUsageTrackerTest, ALongGapCreditsAtMostFifteenSecondsAndAClockSetBackNothing) {
    ManualClock clock{nineInTheMorning};
    StepScheduler scheduler;  // ticks whenever told, at whatever the clock shows
    MemoryDefaultsStore defaults;
    StatsStore stats{clock, defaults};
    FakeSystemActivity activity;
    activity.setFrontmost(ApplicationInfo{"org.mozilla.firefox", "Firefox", 100, false});
    AppUsageTracker tracker{stats, activity, clock, scheduler};
    tracker.shouldTrack = [] { return true; };
    const auto firefox = [&] { return stats.live().appUsage.at("org.mozilla.firefox"); };

    tracker.start();
    clock.advance(5);
    scheduler.fire();
    // 40 seconds pass between the two ticks, and the credit stops at 15.
    clock.advance(40);  // asleep: the timer stalled
    scheduler.fire();
    EXPECT_EQ(firefox(), 15);

    // The tick after the set-back credits nothing but becomes the new starting point. The
    // following 5 seconds then count in full, 15 + 5 = 20, although the clock still shows less
    // than it did before.
    clock.advance(-100);
    scheduler.fire();
    EXPECT_EQ(firefox(), 15);
    clock.advance(5);
    scheduler.fire();
    EXPECT_EQ(firefox(), 20);
}

TEST(AppUsageTrackerTest, AnIntervalCountsOnlyWhenCountingWasAllowedAtBothEnds) {
    UsageRig rig;
    rig.tracker.start();
    rig.scheduler.advance(5);
    rig.allowed = false;
    // A tick that finds counting forbidden drops the remembered application, so the next allowed
    // tick has nothing to credit.
    rig.scheduler.advance(5);
    EXPECT_FALSE(rig.tracker.lastBundleID().has_value());
    rig.allowed = true;
    rig.scheduler.advance(5);  // remembers only
    EXPECT_EQ(rig.usage("org.mozilla.firefox"), 0);
    rig.scheduler.advance(5);
    EXPECT_EQ(rig.usage("org.mozilla.firefox"), 5);
}

TEST(AppUsageTrackerTest, ThisProgramAndNamelessApplications) {
    UsageRig rig;
    rig.front("com.davezor.menubar", "Davezor");
    rig.tracker.start();
    rig.scheduler.advance(10);
    EXPECT_TRUE(rig.stats.live().appUsage.empty());

    rig.front("htop", std::nullopt);
    // Of these 10 seconds htop gets 5: the first tick just notices it, the second credits it.
    // Having no name, it is listed under its identifier.
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.usage("htop"), 5);
    EXPECT_EQ(rig.stats.live().appNames.at("htop"), "htop");
}

TEST(AppUsageTrackerTest, WithoutPermissionNothingIsCounted) {
    UsageRig rig;
    // An empty function counts as a refusal, not as consent.
    rig.tracker.shouldTrack = nullptr;
    rig.tracker.start();
    rig.scheduler.advance(60);
    EXPECT_TRUE(rig.stats.live().appUsage.empty());
}

TEST(AppUsageTrackerTest, StartingTwiceKeepsOneTimerAndStopForgets) {
    UsageRig rig;
    rig.tracker.start();
    rig.tracker.start();
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 1u);
    rig.scheduler.advance(5);
    rig.tracker.stop();
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 0u);
    EXPECT_FALSE(rig.tracker.lastAppName().has_value());

    rig.tracker.start();
    rig.scheduler.advance(5);
    EXPECT_EQ(rig.usage("org.mozilla.firefox"), 0) << "nothing carried over the stop";
}

}  // namespace
}  // namespace davezor
