/*
 * Feeds IdleMonitor chosen idle times and checks when it samples them and which changes it
 * reports. start() samples at once and a timer samples every two seconds after that; onIdleChange
 * is called when the result differs from the state held so far. stop() ends the sampling but not
 * the state, so a later start compares against the old one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/FakeIdleTimeSource.h"
#include "monitors/IdleMonitor.h"
#include "runtime/VirtualScheduler.h"

namespace davezor {
namespace {

struct IdleRig {
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    FakeIdleTimeSource source;
    IdleMonitor monitor{scheduler, source};
    std::vector<bool> reports;

    IdleRig() {
        monitor.onIdleChange = [this](bool idle) { reports.push_back(idle); };
    }
};

TEST(IdleMonitorTest, AtTheThresholdTheUserIsAway) {
    // The threshold itself counts as idle: 120.0 reaches 120, 119.9 does not.
    for (const auto& [seconds, idle] : {std::pair{119.9, false}, std::pair{120.0, true}}) {
        IdleRig rig;
        rig.source.setSeconds(seconds);
        rig.monitor.start(120);  // samples at once
        EXPECT_EQ(rig.monitor.isIdle(), idle) << seconds;
        EXPECT_EQ(rig.reports.size(), idle ? 1u : 0u);
    }
}

TEST(IdleMonitorTest, ReportsEachChangeOnceEveryTwoSeconds) {
    IdleRig rig;
    rig.monitor.start(60);
    EXPECT_EQ(rig.scheduler.toleranceOf(2.0), 0.5);
    rig.source.setSeconds(300);
    rig.scheduler.advance(1.9);
    EXPECT_TRUE(rig.reports.empty());
    // Completes the two seconds, so the first timer sample falls here and reports idle. The
    // samples in the next 10 seconds see the same state and add nothing.
    rig.scheduler.advance(0.1);
    rig.scheduler.advance(10);
    rig.source.setSeconds(1);
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.reports, (std::vector<bool>{true, false}));
}

TEST(IdleMonitorTest, ANewThresholdAppliesFromTheNextSample) {
    IdleRig rig;
    rig.source.setSeconds(90);
    rig.monitor.start(120);
    // Assigning takes no sample by itself. The 90 idle seconds lie below 120 but above 60, so the
    // change shows at the next tick.
    rig.monitor.threshold = 60;
    EXPECT_TRUE(rig.reports.empty());
    rig.scheduler.advance(2);
    EXPECT_EQ(rig.reports, (std::vector<bool>{true}));
}

TEST(IdleMonitorTest, StartingAgainOnlyChangesTheThreshold) {
    IdleRig rig;
    rig.monitor.start(120);
    rig.monitor.start(30);
    EXPECT_EQ(rig.source.samples(), 1);
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 1u);
    EXPECT_EQ(rig.monitor.threshold, 30);
}

TEST(IdleMonitorTest, StoppingKeepsTheStateAndAFreshStartReportsOnlyChanges) {
    IdleRig rig;
    rig.source.setSeconds(500);
    rig.monitor.start(120);
    rig.monitor.stop();
    EXPECT_TRUE(rig.monitor.isIdle());
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 0u);
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.source.samples(), 1);

    // The source still says 500 seconds and the state is still idle, so this start has no change
    // to report.
    rig.monitor.start(120);
    EXPECT_EQ(rig.reports, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace davezor
