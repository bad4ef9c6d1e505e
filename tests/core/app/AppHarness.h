/*
 * Builds an AppController on virtual time with fakes around it, so that tests can play through
 * minutes of use at once and without a desktop. A test sets up settings and fakes, calls start(),
 * changes a fake, moves time with run() or runUntil(), and reads the result from the engine, the
 * controller or a fake. Time moves only through the scheduler, so nothing happens between calls.
 * Writes to the defaults and the analytics fake share one timeline, which lets a test check their
 * order.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppController.h"
#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "engine/BreakEngine.h"
#include "fakes/FakeAnalyticsSink.h"
#include "fakes/FakeAutomationRunner.h"
#include "fakes/FakeHotKeys.h"
#include "fakes/FakeIdleTimeSource.h"
#include "fakes/FakeInputActivity.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakePowerEvents.h"
#include "fakes/FakeScreenLocker.h"
#include "fakes/FakeSessionPresence.h"
#include "fakes/FakeSoundPlayer.h"
#include "fakes/FakeStatusItem.h"
#include "fakes/FakeSystemActivity.h"
#include "fakes/FakeWindowControllers.h"
#include "runtime/VirtualScheduler.h"
#include "stats/StatsStore.h"

namespace davezor::testing {

// 09:00 UTC (the clock's zone) on a weekday: far from midnight.
inline constexpr TimePoint appMorning = 1'779'958'800.0;

// Defaults in memory that note every write on a shared timeline.
class TimelineDefaults final : public DefaultsStore {
public:
    explicit TimelineDefaults(std::vector<std::string>& timeline) : timeline_(timeline) {}
    Read read(const std::string& key) const override { return inner_.read(key); }
    bool setData(const std::string& key, const std::string& bytes) override {
        // Noted before the write and whatever its result; only the key is recorded, not the bytes.
        timeline_.push_back("write " + key);
        return inner_.setData(key, bytes);
    }
    // Removals leave no entry on the timeline.
    void remove(const std::string& key) override { inner_.remove(key); }
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override {
        return inner_.keysWithPrefix(prefix);
    }

private:
    // Not owned: the vector must outlive this store.
    std::vector<std::string>& timeline_;
    MemoryDefaultsStore inner_;
};

// The wall clock as the controller reads it: the virtual clock, possibly stepped. Timers
// keep running on the virtual clock, as real timers run on a monotonic one.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(const Clock& base) : base_(base) {}
    // With a step of -30 the controller reads a time 30 seconds before the virtual clock.
    TimePoint now() const override { return base_.now() + step; }
    std::int64_t utcOffset(TimePoint moment) const override { return base_.utcOffset(moment); }
    Duration step = 0;

private:
    const Clock& base_;
};

// The whole controller on virtual time, every collaborator a fake.
struct AppHarness {
    // Members are declared in dependency order, as later ones hold references to earlier ones: the
    // timeline before the defaults, the clock before the scheduler, settings and stats before the
    // engine. Keep that order when adding one.
    std::vector<std::string> timeline;
    ManualClock clock{appMorning};
    // Only the controller gets this clock. The engine, stats, input and scheduler use `clock`
    // directly, so a step moves the controller's wall time and no timer.
    SteppedClock wall{clock};
    VirtualScheduler scheduler{clock};
    TimelineDefaults defaults{timeline};
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    FakeInputActivity input{clock};
    BreakEngine engine{settings, stats, clock, scheduler, input};

    FakeSystemActivity activity;
    FakeIdleTimeSource idleTime;
    FakePowerEvents power;
    FakeDisplayEvents displays;
    FakeHotKeys hotKeys;
    FakeSoundPlayer sounds;
    FakeScreenLocker screenLocker;
    FakeLoginItem loginItem;
    FakeAutomationRunner automation;
    FakeAnalyticsSink analytics;
    FakeStatusItem statusItem;
    FakeSettingsWindowController settingsWindow;
    FakeOverlayWindowController overlay;
    FakeHeadsUpWindowController headsUp;
    FakeFloatingCountdownWindowController floating;
    FakeDimOverlayWindowController dim;
    FakeToastWindowController toast;
    FakeScreenLockState screenLock;
    FakeDoNotDisturbState doNotDisturb;
    int quitRequests = 0;

    // Declared last, so it is destroyed first, while the collaborators it was given still exist.
    // It stays empty until build(), which leaves a test time to prepare them.
    std::unique_ptr<AppController> controller;

    // Puts analytics on the same timeline as the defaults' writes.
    AppHarness() { analytics.timeline = &timeline; }

    AppController& build() {
        // Builds once; later calls return the same controller, so a test may call build() to reach
        // it before start(). The initialiser is positional and must follow the order of the fields
        // in Services. The quit callback captures `this`, so the harness must stay where it is.
        if (!controller) {
            controller = std::make_unique<AppController>(
                AppController::Services{settings,
                                        stats,
                                        engine,
                                        wall,
                                        scheduler,
                                        activity,
                                        idleTime,
                                        power,
                                        displays,
                                        hotKeys,
                                        sounds,
                                        screenLocker,
                                        loginItem,
                                        automation,
                                        analytics,
                                        statusItem,
                                        settingsWindow,
                                        overlay,
                                        headsUp,
                                        floating,
                                        dim,
                                        toast,
                                        [this] { ++quitRequests; },
                                        &screenLock,
                                        &doNotDisturb});
        }
        return *controller;
    }
    // Starts the controller and lets the deliveries of start-up run.
    void start() {
        build().start();
        scheduler.runPending();
    }

    void configure(const std::function<void(AppConfig&)>& change) {
        settings.update(change);
        // Delivers what the change has queued without moving time. Calling settings.update() alone
        // suits changes made before start().
        scheduler.runPending();
    }
    void run(Duration d) { scheduler.advance(d); }
    // Runs until `done` holds, at most `limit` seconds; answers whether it held.
    bool runUntil(const std::function<bool()>& done, Duration limit, Duration step = 0.1) {
        for (Duration t = 0; t <= limit; t += step) {
            // Tested before time moves, so a condition that already holds costs no time. Otherwise
            // it is noticed up to one `step` late, which callers must allow for in their
            // tolerances.
            if (done()) return true;
            scheduler.advance(step);
        }
        return done();
    }
    // Runs the focus countdown out (no typing) until a break is on screen.
    void runToBreak() {
        // Looks every half second, up to five seconds beyond the configured focus time. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(runUntil([this] { return engine.phase() == BreakPhase::breakTime; },
                             static_cast<double>(settings.config().focusSeconds) + 5, 0.5));
    }
    std::optional<PauseReason::Kind> autoReason() const {
        // Keeps the kind and drops details such as an app's name; compare engine.autoPauseReason()
        // itself when those matter.
        const auto& r = engine.autoPauseReason();
        return r ? std::optional(r->kind) : std::nullopt;
    }
    // The application `id` in front, running, with a window.
    void bringToFront(const std::string& id, const std::string& name, std::int32_t pid = 4242) {
        ApplicationInfo app{id, name, pid, false};
        activity.setFrontmost(app);
        // Replaces the whole list, so applications set as running earlier are gone.
        activity.setRunning({app});
    }
};

// Lets a test use the harness members by bare name. AppHarness also works alone, for tests that
// need a fresh one for each case.
class AppTest : public ::testing::Test, public AppHarness {};

}  // namespace davezor::testing
