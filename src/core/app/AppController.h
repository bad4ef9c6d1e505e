#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "monitors/AppUsageTracker.h"
#include "monitors/AutoPauseMonitor.h"
#include "monitors/IdleMonitor.h"
#include "platform/HotKeys.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class AnalyticsSink;
class AppSettings;
class AutomationRunner;
class BreakEngine;
class DimOverlayWindowController;
class DisplayEvents;
class DoNotDisturbState;
class FloatingCountdownWindowController;
class HeadsUpWindowController;
class IdleTimeSource;
class LoginItem;
class OverlayWindowController;
class PowerEvents;
class ScreenLockState;
class ScreenLocker;
class SettingsWindowController;
class SoundPlayer;
class StatsStore;
class StatusItemPort;
class SystemActivity;
class ToastWindowController;

// What a hot key (or outside control) does to the cycle. `toggleBreak` ends a running break
// even where the skip difficulty refuses a normal skip.
void performHotKeyAction(BreakEngine& engine, HotKeys::Action action);

// Owns everything long-lived around the break engine: connects the engine to the windows,
// monitors and services, turns its callbacks into what the user sees and hears, merges the
// automatic pause sources, runs the posture and blink reminders, and starts and stops it
// all in a fixed order. Main thread only.
class AppController {
public:
    // The collaborators, all owned by the program and outliving the controller.
    struct Services {
        AppSettings& settings;
        StatsStore& stats;
        BreakEngine& engine;
        const Clock& clock;
        Scheduler& scheduler;

        SystemActivity& activity;
        IdleTimeSource& idleTime;
        PowerEvents& power;
        DisplayEvents& displays;
        HotKeys& hotKeys;
        SoundPlayer& sounds;
        ScreenLocker& screenLocker;
        LoginItem& loginItem;
        AutomationRunner& automation;
        AnalyticsSink& analytics;

        StatusItemPort& statusItem;
        SettingsWindowController& settingsWindow;
        OverlayWindowController& overlay;
        HeadsUpWindowController& headsUp;
        FloatingCountdownWindowController& floating;
        DimOverlayWindowController& dim;
        ToastWindowController& toast;

        // Ends the program (the event loop returns, then the program calls shutdown()).
        std::function<void()> quit;

        // The screen lock and the desktop's Do Not Disturb; none where the program has no
        // way to tell (never locked, never on).
        ScreenLockState* screenLock = nullptr;
        DoNotDisturbState* doNotDisturb = nullptr;
    };

    static constexpr Duration wellnessInterval = 15;
    static constexpr Duration wellnessTolerance = 3;
    static constexpr Duration screenLockDelay = 0.8;
    static constexpr float soundVolume = 0.6f;
    static constexpr Duration toastDuration = 7;
    static constexpr Duration analyticsStopTimeout = 2;

    explicit AppController(Services services);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Each runs once; a second call does nothing.
    void start();
    void shutdown();

    // For tests and outside control: what the controller currently holds.
    bool floatingVisible() const { return floatingVisible_; }
    bool idleActive() const { return idleActive_; }
    const std::optional<PauseReason>& sceneReason() const { return sceneReason_; }
    const std::optional<TimePoint>& cooldownUntil() const { return cooldownUntil_; }
    const IdleMonitor& idleMonitor() const { return idleMonitor_; }
    const AutoPauseMonitor& autoPause() const { return autoPause_; }
    const AppUsageTracker& appUsage() const { return appUsage_; }
    // Whether the user counts as away (idle pause, screen locked, machine asleep), and
    // since when.
    std::optional<TimePoint> awaySince() const { return away_.since; }
    bool doNotDisturbActive() const { return dndActive_; }

private:
    const AppConfig& config() const;
    bool breakOnScreen() const;
    void openSettings();
    void requestQuit();

    // --- start-up steps ---
    void syncLaunchAtLoginState();
    void startAnalytics();
    void wireEngine();
    void wireMonitors();
    void wireSettings();
    void observeWorkspace();
    void updateHotKeys(std::optional<bool> enabled);
    void startWellnessTimer();
    void trackConfigChange(const AppConfig& config);
    void applyConfig(const AppConfig& config);

    // --- the engine's callbacks ---
    void handleBreakStart();
    void handleBreakEnd(BreakOutcome outcome);
    void handleHeadsUp(bool visible);
    void handleOvertime(std::int64_t level);
    void refreshFloating();
    void engineChanged();

    // --- automatic pause ---
    void handleSceneReason(const std::optional<PauseReason>& reason);
    void beginCooldown();
    // With the store's record when `config` is null.
    void reevaluateAutoPause(const AppConfig* config);
    void cooldownDeadline(TimePoint deadline);
    std::optional<PauseReason> evaluateScene() const;
    bool shouldTrackUsage() const;

    // --- wellness ---
    void checkWellness();

    // --- time away ---
    // The user counts as away from `leftAt` while any source holds; `focusBeforeNotice` is
    // focus counted between leaving and the source noticing it.
    void setAwaySource(bool& source, bool on, TimePoint leftAt, double focusBeforeNotice);
    bool isAway() const { return away_.idle || away_.locked || away_.asleep; }
    void trackIdleAway(const AppConfig& c);
    void checkAwayDisqualified();
    void endAway();

    // --- Do Not Disturb ---
    // Reminders are held back: Do Not Disturb is on and the option does not ignore it.
    bool quietForDoNotDisturb() const;
    void handleDoNotDisturb();
    void applyQuiet();

    Services s_;
    IdleMonitor idleMonitor_;
    AutoPauseMonitor autoPause_;
    AppUsageTracker appUsage_;
    SubscriptionSet cancellables_;
    std::unique_ptr<Timer> wellnessTimer_;
    bool floatingVisible_ = false;
    bool idleActive_ = false;
    std::optional<PauseReason> sceneReason_;
    std::optional<TimePoint> cooldownUntil_;
    std::optional<bool> lastShortcutsEnabled_;
    std::optional<AppConfig> lastTrackedConfig_;
    TimePoint lastPostureFire_;
    TimePoint lastBlinkFire_;
    // A burst of engine changes refreshes the tray and the capsule once, on the next pass.
    bool engineRefreshPending_ = false;
    struct Away {
        bool idle = false;
        bool locked = false;
        bool asleep = false;
        std::optional<TimePoint> since;
        double focusAtStart = 0;  // the engine's focus count when the away was noticed
        double focusBeforeNotice = 0;
        // Paused by hand, switched off, stopped or outside working hours meanwhile.
        bool disqualified = false;
    } away_;
    // A new away never reaches back before the last one ended or the last break ended.
    std::optional<TimePoint> awayFloor_;
    ScreenLockState* screenLock_;
    DoNotDisturbState* doNotDisturb_;
    bool dndActive_ = false;
    bool quiet_ = false;
    bool started_ = false;
    bool shutDown_ = false;
    Lifetime lifetime_;
};

}  // namespace davezor
