#include "app/AppController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analytics/AnalyticsSink.h"
#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "platform/AutomationRunner.h"
#include "platform/LoginItem.h"
#include "platform/PowerEvents.h"
#include "platform/ScreenLocker.h"
#include "platform/SessionPresence.h"
#include "platform/SoundPlayer.h"
#include "platform/StatusItemPort.h"
#include "platform/SystemActivity.h"
#include "platform/WindowControllers.h"
#include "stats/StatsStore.h"
#include "text/Format.h"
#include "text/L10n.h"

namespace davezor {

namespace {

// A property's changes with duplicates removed and the value at subscription dropped,
// each handed to `handle` on a later pass of the main loop.
template <class T, class F>
Subscription subscribeChanges(Published<T>& property, Scheduler& scheduler,
                              const Lifetime& lifetime, F handle) {
    auto last = std::make_shared<std::optional<T>>();
    return property.subscribe(
        [last, &scheduler, alive = lifetime.watch(), handle = std::move(handle)](const T& value) {
            if (!last->has_value()) {
                *last = value;
                return;
            }
            if (**last == value) return;
            *last = value;
            scheduler.post([alive, handle, value] {
                if (!alive.expired()) handle(value);
            });
        });
}

class NeverLocked final : public ScreenLockState {
public:
    bool isLocked() const override { return false; }
};

class NeverDoNotDisturb final : public DoNotDisturbState {
public:
    bool isActive() const override { return false; }
};

bool startsCooldown(const std::optional<PauseReason>& reason) {
    return reason && (reason->kind == PauseReason::Kind::meeting ||
                      reason->kind == PauseReason::Kind::screenRecording);
}

}  // namespace

void performHotKeyAction(BreakEngine& engine, HotKeys::Action action) {
    switch (action) {
        case HotKeys::Action::toggleBreak:
            if (engine.phase() == BreakPhase::breakTime) {
                engine.skipBreak(true);
            } else {
                engine.startBreakNow();
            }
            return;
        case HotKeys::Action::togglePause:
            engine.togglePause();
            return;
        case HotKeys::Action::reset:
            engine.reset();
            return;
    }
}

AppController::AppController(Services services)
    : s_(std::move(services)),
      idleMonitor_(s_.scheduler, s_.idleTime),
      autoPause_(s_.scheduler),
      appUsage_(s_.stats, s_.activity, s_.clock, s_.scheduler),
      lastPostureFire_(s_.clock.now()),
      lastBlinkFire_(s_.clock.now()) {
    static NeverLocked neverLocked;
    static NeverDoNotDisturb neverDoNotDisturb;
    screenLock_ = s_.screenLock != nullptr ? s_.screenLock : &neverLocked;
    doNotDisturb_ = s_.doNotDisturb != nullptr ? s_.doNotDisturb : &neverDoNotDisturb;
}

AppController::~AppController() {
    // The engine outlives us: leave it no callbacks into a controller that is gone.
    s_.engine.onBreakStart = nullptr;
    s_.engine.onBreakEnd = nullptr;
    s_.engine.onHeadsUpChange = nullptr;
    s_.engine.onDimPulse = nullptr;
    s_.engine.onOvertimeNudge = nullptr;
}

const AppConfig& AppController::config() const {
    return s_.settings.config();
}

bool AppController::breakOnScreen() const {
    return s_.overlay.hasWindows();
}

void AppController::openSettings() {
    s_.settingsWindow.show(s_.settings, s_.stats, s_.engine);
}

void AppController::requestQuit() {
    if (auto quit = s_.quit) quit();
}

// --- start and stop ---

void AppController::start() {
    if (started_) return;
    started_ = true;

    syncLaunchAtLoginState();
    startAnalytics();

    auto openSettingsAction = lifetime_.guard([this] { openSettings(); });
    auto quitAction = lifetime_.guard([this] { requestQuit(); });
    s_.statusItem.setActions(openSettingsAction, quitAction);
    s_.statusItem.installPanel(openSettingsAction, quitAction);
    // A break started from the menu or the panel finds its windows built.
    s_.statusItem.setOnBreakOffered(
        lifetime_.guard([this] { s_.overlay.prepareBriefly(s_.engine, s_.settings); }));

    wireEngine();
    wireMonitors();
    wireSettings();
    observeWorkspace();

    idleMonitor_.start(static_cast<double>(config().idleThresholdSeconds));
    autoPause_.start();
    appUsage_.start();

    s_.stats.setTargetFocusSeconds(static_cast<double>(config().focusSeconds));
    updateHotKeys(std::nullopt);
    startWellnessTimer();

    if (config().isEnabled) s_.engine.start();
    s_.statusItem.update(s_.engine, config());
    // On a first launch this stores the defaults.
    s_.settings.persist();
}

void AppController::shutdown() {
    if (!started_ || shutDown_) return;
    shutDown_ = true;

    // A break in progress ends as aborted, and is recorded so, before anything is written.
    s_.engine.stop();
    if (wellnessTimer_) {
        wellnessTimer_->invalidate();
        wellnessTimer_.reset();
    }
    idleMonitor_.stop();
    autoPause_.stop();
    appUsage_.stop();
    s_.hotKeys.unregisterAll();
    s_.settings.persist();
    s_.stats.setDirty(false);
    s_.stats.persist();
    s_.analytics.stop(analyticsStopTimeout);
}

void AppController::syncLaunchAtLoginState() {
    // The entry on disk decides.
    const bool enabled = s_.loginItem.isEnabled();
    if (config().launchAtLogin == enabled) return;
    s_.settings.update([enabled](AppConfig& c) { c.launchAtLogin = enabled; });
    s_.settings.persist();
}

void AppController::startAnalytics() {
    const bool report = s_.analytics.shouldReportLaunch();
    s_.analytics.start(report);
    if (!report) return;
    s_.analytics.reportLaunchConfig(config());
    s_.analytics.reportDailySnapshot(s_.stats.snapshot());
}

void AppController::wireEngine() {
    BreakEngine& engine = s_.engine;
    engine.onBreakStart = lifetime_.guard([this] { handleBreakStart(); });
    engine.onBreakEnd = lifetime_.guard([this](BreakOutcome outcome) { handleBreakEnd(outcome); });
    engine.onHeadsUpChange = lifetime_.guard([this](bool visible) { handleHeadsUp(visible); });
    engine.onDimPulse = lifetime_.guard([this] {
        s_.dim.pulse();
        // Where no card announces the break, the pulse has its windows built ahead.
        s_.overlay.prepare(s_.engine, s_.settings);
    });
    engine.onOvertimeNudge = lifetime_.guard([this](std::int64_t level) { handleOvertime(level); });

    // The tray title and the capsule follow the clock. The change signal comes before the
    // new value is stored, so the refresh runs on a later pass; a burst of changes within
    // one pass is refreshed once.
    cancellables_ += engine.objectWillChange.connect(lifetime_.guard([this] {
        if (engineRefreshPending_) return;
        engineRefreshPending_ = true;
        s_.scheduler.post(lifetime_.guard([this] {
            engineRefreshPending_ = false;
            engineChanged();
        }));
    }));

    cancellables_ += subscribeChanges(engine.manualPaused, s_.scheduler, lifetime_,
                                      [this](bool paused) { s_.analytics.pauseToggled(paused); });
    cancellables_ += subscribeChanges(engine.autoPauseReason, s_.scheduler, lifetime_,
                                      [this](const std::optional<PauseReason>& reason) {
                                          s_.analytics.autoPauseChanged(reason);
                                      });
    cancellables_ +=
        subscribeChanges(engine.advanceSkipPending, s_.scheduler, lifetime_, [this](bool pending) {
            if (!pending) return;
            const std::int64_t left =
                config().advanceSkipDailyLimit - s_.stats.live().today.advanceSkips;
            s_.analytics.advanceSkipUsed(std::max<std::int64_t>(0, left));
        });
}

void AppController::engineChanged() {
    checkAwayDisqualified();
    s_.statusItem.update(s_.engine, config());
    refreshFloating();
}

void AppController::wireMonitors() {
    idleMonitor_.onIdleChange = lifetime_.guard([this](bool idle) {
        idleActive_ = idle;
        reevaluateAutoPause(nullptr);
    });
    autoPause_.evaluate = [this, alive = lifetime_.watch()]() -> std::optional<PauseReason> {
        if (alive.expired()) return std::nullopt;
        // Where the desktop's change went unnoticed, the poll catches it.
        if (doNotDisturb_->isActive() != dndActive_) {
            s_.scheduler.post(lifetime_.guard([this] { handleDoNotDisturb(); }));
        }
        return evaluateScene();
    };
    autoPause_.onReasonChange = lifetime_.guard(
        [this](const std::optional<PauseReason>& reason) { handleSceneReason(reason); });
    appUsage_.shouldTrack = [this, alive = lifetime_.watch()] {
        return !alive.expired() && shouldTrackUsage();
    };
}

std::optional<PauseReason> AppController::evaluateScene() const {
    if (breakOnScreen()) return std::nullopt;
    return AutoPauseMonitor::resolveReason(config(), s_.activity, s_.clock);
}

bool AppController::shouldTrackUsage() const {
    const BreakEngine& e = s_.engine;
    return config().isEnabled && e.isRunning() && !e.isPaused() && e.phase() == BreakPhase::focus &&
           !breakOnScreen();
}

void AppController::wireSettings() {
    // Delivered on a later pass, when the store holds the record; the current record comes
    // once shortly after start-up. The engine reacts first, through its own subscription.
    cancellables_ += s_.settings.subscribeDeferred(
        s_.scheduler, lifetime_.guard([this](const AppConfig& c) { applyConfig(c); }));
}

void AppController::applyConfig(const AppConfig& c) {
    idleMonitor_.threshold = static_cast<double>(c.idleThresholdSeconds);
    s_.stats.setTargetFocusSeconds(static_cast<double>(c.focusSeconds));
    updateHotKeys(c.shortcutsEnabled);
    reevaluateAutoPause(&c);
    applyQuiet();
    s_.statusItem.update(s_.engine, config());
    refreshFloating();
    trackConfigChange(c);
}

void AppController::trackConfigChange(const AppConfig& c) {
    if (lastTrackedConfig_) {
        const AppConfig& old = *lastTrackedConfig_;
        if (old.activeRhythmID != c.activeRhythmID) s_.analytics.rhythmSwitched(c);
        if (old.themeID != c.themeID) s_.analytics.themeChanged(c.themeID);
        s_.analytics.reportSettingsDiff(old, c);
    }
    lastTrackedConfig_ = c;
}

void AppController::observeWorkspace() {
    // The time spent asleep is neither counted nor subtracted: the next tick measures from
    // the wake-up.
    cancellables_ += s_.power.didWake.connect(lifetime_.guard([this] {
        s_.engine.setLastTick(s_.clock.now());
        setAwaySource(away_.asleep, false, s_.clock.now(), 0);
    }));
    // Whatever still applies comes back with the next re-evaluation.
    cancellables_ += s_.power.willSleep.connect(lifetime_.guard([this] {
        setAwaySource(away_.asleep, true, s_.clock.now(), 0);
        s_.engine.setAutoPause(std::nullopt);
    }));
    cancellables_ += screenLock_->changed.connect(lifetime_.guard(
        [this] { setAwaySource(away_.locked, screenLock_->isLocked(), s_.clock.now(), 0); }));
    away_.locked = screenLock_->isLocked();
    if (away_.locked) away_.since = s_.clock.now();
    cancellables_ +=
        doNotDisturb_->changed.connect(lifetime_.guard([this] { handleDoNotDisturb(); }));
    dndActive_ = doNotDisturb_->isActive();
    quiet_ = quietForDoNotDisturb();
    cancellables_ += s_.displays.screensChanged.connect(lifetime_.guard([this] {
        if (!breakOnScreen()) return;
        s_.overlay.hide();
        s_.overlay.show(s_.engine, s_.settings);
    }));
}

void AppController::updateHotKeys(std::optional<bool> enabled) {
    const bool wanted = enabled.value_or(config().shortcutsEnabled);
    if (lastShortcutsEnabled_ == wanted) return;
    lastShortcutsEnabled_ = wanted;
    s_.hotKeys.unregisterAll();
    if (!wanted) return;
    for (HotKeys::Action action : HotKeys::allActions) {
        s_.hotKeys.registerAction(
            action, lifetime_.guard([this, action] { performHotKeyAction(s_.engine, action); }));
    }
}

// --- break start and end ---

void AppController::handleBreakStart() {
    s_.headsUp.hide();
    s_.toast.hide();
    if (floatingVisible_) {
        s_.floating.hide();
        floatingVisible_ = false;
    }
    s_.overlay.show(s_.engine, s_.settings);
    if (config().soundEnabled && !quietForDoNotDisturb()) {
        s_.sounds.play(std::string(config().breakStartSound), soundVolume);
    }
    {
        const AppConfig& c = config();
        s_.automation.run(c.breakStartAutomation, std::string(c.breakStartScript));
    }
    s_.analytics.breakStarted(s_.engine.breakKind(), s_.engine.breakTrigger(),
                              s_.engine.currentBreakTotal());
    // Not cancelled when the break ends within the delay.
    if (config().lockScreenOnBreak) {
        s_.scheduler.after(screenLockDelay, lifetime_.guard([this] { s_.screenLocker.lock(); }));
    }
}

void AppController::handleBreakEnd(BreakOutcome outcome) {
    s_.overlay.hide();
    // Stopping, disabling, quitting or resetting plays nothing and runs nothing.
    if (outcome != BreakOutcome::aborted) {
        if (config().soundEnabled && !quietForDoNotDisturb()) {
            s_.sounds.play(std::string(config().breakEndSound), soundVolume);
        }
        const AppConfig& c = config();
        s_.automation.run(c.breakEndAutomation, std::string(c.breakEndScript));
    }
    // The engine is in its next focus cycle; kind and total still describe the ended break.
    s_.analytics.breakEnded(outcome, s_.engine.breakKind(), s_.engine.currentBreakTotal(),
                            s_.engine.lastBreakElapsed());
    s_.statusItem.update(s_.engine, config());
    refreshFloating();
    // That break is counted: a user still away starts a new stretch from here.
    awayFloor_ = s_.clock.now();
    if (away_.since) {
        away_.since = s_.clock.now();
        away_.focusAtStart = s_.engine.focusCountedTotal();
        away_.focusBeforeNotice = 0;
    }
}

void AppController::handleHeadsUp(bool visible) {
    if (visible && showsCard(config().reminderStyle) && !quietForDoNotDisturb()) {
        s_.headsUp.show(s_.engine, s_.settings);
        s_.overlay.prepare(s_.engine, s_.settings);
    } else {
        s_.headsUp.hide();
    }
}

void AppController::handleOvertime(std::int64_t level) {
    // Held back, not queued: the next level comes in its own time.
    if (quietForDoNotDisturb()) return;
    const auto minutes =
        static_cast<std::int64_t>(std::floor(std::max(0.0, s_.engine.sessionLength()) / 60.0));
    const std::string title = L10n::t("已经连续专注 %@ 分钟", {std::to_string(minutes)});
    const std::string message =
        level >= 3 ? L10n::t("超出目标节奏 %@ 倍了，真的该起来走两步", {std::to_string(level)})
                   : L10n::t("比目标节奏长了不少，先让眼睛离开屏幕一会儿");
    s_.toast.show("exclamationmark.circle.fill", title, message, toastDuration);
    s_.analytics.overtimeNudge(level, minutes);
}

void AppController::refreshFloating() {
    const AppConfig& c = config();
    const BreakEngine& e = s_.engine;
    const double remaining = e.focusRemaining();
    const bool wanted = c.floatingCountdown && c.isEnabled && e.isRunning() && !e.isPaused() &&
                        !e.isWaitingForInput() && e.phase() == BreakPhase::focus &&
                        !breakOnScreen() && remaining > 0 &&
                        remaining <= static_cast<double>(c.floatingLeadSeconds);
    if (wanted && !floatingVisible_) {
        s_.floating.show(s_.engine, s_.settings, c.floatingFollowsCursor);
        floatingVisible_ = true;
    } else if (!wanted && floatingVisible_) {
        s_.floating.hide();
        floatingVisible_ = false;
    }
}

// --- automatic pause ---

void AppController::handleSceneReason(const std::optional<PauseReason>& reason) {
    const std::optional<PauseReason> previous = std::exchange(sceneReason_, reason);
    if (reason) {
        // Any new scene ends a running cooldown.
        cooldownUntil_.reset();
    } else if (startsCooldown(previous)) {
        beginCooldown();
    }
    // The user was at the screen until now: an idle time reaching back further is not away.
    if (previous && !reason) awayFloor_ = s_.clock.now();
    reevaluateAutoPause(nullptr);
}

void AppController::beginCooldown() {
    const std::int64_t seconds = config().cooldownSeconds;
    if (seconds < 1) {
        cooldownUntil_.reset();
        return;
    }
    const TimePoint deadline = s_.clock.now() + static_cast<double>(seconds);
    cooldownUntil_ = deadline;
    s_.scheduler.after(static_cast<double>(seconds),
                       lifetime_.guard([this, deadline] { cooldownDeadline(deadline); }));
}

void AppController::cooldownDeadline(TimePoint deadline) {
    reevaluateAutoPause(nullptr);
    // The task ran before the wall clock reached the deadline (the clock was set back, or
    // the timer came early): wait for the rest, or the cooldown would hold until some
    // unrelated re-evaluation, possibly forever.
    const TimePoint now = s_.clock.now();
    if (cooldownUntil_ == deadline && now < deadline) {
        s_.scheduler.after(deadline - now,
                           lifetime_.guard([this, deadline] { cooldownDeadline(deadline); }));
    }
}

void AppController::reevaluateAutoPause(const AppConfig* given) {
    const AppConfig& c = given != nullptr ? *given : config();
    trackIdleAway(c);
    std::optional<PauseReason> reason;
    if (breakOnScreen()) {
        // Nothing pauses a break on screen.
    } else if (sceneReason_) {
        reason = sceneReason_;
    } else if (dndActive_ && c.doNotDisturbMode == DoNotDisturbMode::pause) {
        reason = PauseReason::doNotDisturb();
    } else if (c.pauseWhenIdle && idleActive_) {
        reason = PauseReason::idle();
    } else if (cooldownUntil_) {
        if (s_.clock.now() < *cooldownUntil_) {
            reason = PauseReason::cooldown();
        } else {
            cooldownUntil_.reset();
        }
    }
    s_.engine.setAutoPause(std::move(reason));
}

// --- wellness ---

void AppController::startWellnessTimer() {
    if (wellnessTimer_) return;
    wellnessTimer_ =
        s_.scheduler.scheduleRepeating(wellnessInterval, wellnessTolerance, lifetime_.guard([this] {
            s_.scheduler.post(lifetime_.guard([this] { checkWellness(); }));
        }));
}

void AppController::checkWellness() {
    const TimePoint now = s_.clock.now();
    const AppConfig& c = config();
    // Silenced, not reset: a reminder that fell due meanwhile comes at the first check after.
    if (!c.isEnabled || breakOnScreen() || s_.engine.isPaused() || quietForDoNotDisturb()) return;

    // One toast a check: a toast replaces the one on screen, so when both are due the one
    // due first (posture on a tie) is shown and the other stays due for the next check.
    const double postureDueAt =
        lastPostureFire_ + static_cast<double>(c.postureIntervalMinutes) * 60.0;
    const double blinkDueAt = lastBlinkFire_ + static_cast<double>(c.blinkIntervalMinutes) * 60.0;
    const bool postureDue = c.postureReminderEnabled && now >= postureDueAt;
    const bool blinkDue = c.blinkReminderEnabled && now >= blinkDueAt;
    if (postureDue && (!blinkDue || postureDueAt <= blinkDueAt)) {
        lastPostureFire_ = now;
        s_.toast.show("figure.stand", "坐姿提醒", "把肩膀放下来，耳朵对齐肩膀，下巴微收",
                      toastDuration);
    } else if (blinkDue) {
        lastBlinkFire_ = now;
        s_.toast.show("eye", "眨眼提醒", "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次",
                      toastDuration);
    }
    // Switching one on later waits a full interval.
    if (!c.postureReminderEnabled) lastPostureFire_ = now;
    if (!c.blinkReminderEnabled) lastBlinkFire_ = now;
}

// --- time away ---

void AppController::setAwaySource(bool& source, bool on, TimePoint leftAt,
                                  double focusBeforeNotice) {
    if (source == on) return;
    const bool wasAway = isAway();
    source = on;
    if (on && !wasAway) {
        if (awayFloor_ && leftAt < *awayFloor_) {
            // What lies before the floor was counted already (a break, or the last away).
            focusBeforeNotice = std::max(0.0, focusBeforeNotice - (*awayFloor_ - leftAt));
            leftAt = *awayFloor_;
        }
        away_.since = leftAt;
        away_.focusAtStart = s_.engine.focusCountedTotal();
        away_.focusBeforeNotice = focusBeforeNotice;
        away_.disqualified = false;
        checkAwayDisqualified();
    } else if (on && away_.since && leftAt < *away_.since) {
        // Another source noticed that the user had left earlier (idle before the lock).
        const TimePoint from = awayFloor_ ? std::max(leftAt, *awayFloor_) : leftAt;
        if (from < *away_.since) {
            away_.focusBeforeNotice += std::min(focusBeforeNotice, *away_.since - from);
            away_.since = from;
        }
    } else if (!on && wasAway && !isAway()) {
        endAway();
    }
}

void AppController::trackIdleAway(const AppConfig& c) {
    const bool idle = idleActive_ && c.pauseWhenIdle;
    // Idle during a call, a video or a full-screen application is someone at the screen:
    // no away begins then. An away already under way is not ended by a scene that starts.
    if (idle && !away_.idle && sceneReason_) return;
    if (idle == away_.idle) return;
    const TimePoint now = s_.clock.now();
    const double idleFor = std::max(0.0, idleMonitor_.idleSeconds());
    const BreakEngine& e = s_.engine;
    // The countdown ran on until the idle monitor noticed: that much focus was not focus.
    const bool counting = e.isRunning() && !e.isPaused() && e.phase() == BreakPhase::focus;
    const double before = counting ? std::min(idleFor, e.sessionLength()) : 0.0;
    setAwaySource(away_.idle, idle, now - idleFor, before);
}

void AppController::checkAwayDisqualified() {
    if (!away_.since || away_.disqualified) return;
    const BreakEngine& e = s_.engine;
    const bool outsideHours =
        sceneReason_ && sceneReason_->kind == PauseReason::Kind::outsideWorkHours;
    if (!config().isEnabled || !e.isRunning() || e.manualPaused() || outsideHours) {
        away_.disqualified = true;
    }
}

void AppController::endAway() {
    checkAwayDisqualified();
    const std::optional<TimePoint> since = std::exchange(away_.since, std::nullopt);
    const TimePoint now = s_.clock.now();
    awayFloor_ = now;
    if (!since || away_.disqualified || !config().naturalBreakEnabled) return;
    const double reclaimed =
        s_.engine.focusCountedTotal() - away_.focusAtStart + away_.focusBeforeNotice;
    if (!s_.engine.takeNaturalBreak(*since, reclaimed)) return;
    if (!quietForDoNotDisturb()) {
        s_.toast.show(
            "cup.and.saucer.fill", "欢迎回来",
            L10n::t("离开的 %@ 已算作一次休息，新一轮专注开始了", {Format::human(now - *since)}),
            toastDuration);
    }
    s_.statusItem.update(s_.engine, config());
    refreshFloating();
}

// --- Do Not Disturb ---

bool AppController::quietForDoNotDisturb() const {
    return dndActive_ && config().doNotDisturbMode != DoNotDisturbMode::ignore;
}

void AppController::handleDoNotDisturb() {
    const bool active = doNotDisturb_->isActive();
    if (active == dndActive_) return;
    dndActive_ = active;
    applyQuiet();
    reevaluateAutoPause(nullptr);
}

void AppController::applyQuiet() {
    const bool quiet = quietForDoNotDisturb();
    if (quiet == quiet_) return;
    quiet_ = quiet;
    if (quiet) {
        s_.headsUp.hide();
        s_.toast.hide();
    } else {
        // A card that is due now comes back.
        handleHeadsUp(s_.engine.headsUpVisible());
    }
}

}  // namespace davezor
