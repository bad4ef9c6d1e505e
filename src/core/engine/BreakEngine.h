#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "runtime/Clock.h"
#include "runtime/Published.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class AppSettings;
class StatsStore;
class InputActivity;

// The break cycle: a focus countdown and a break countdown alternating on a 0.5 s clock,
// with short and long breaks in rotation, time and break counts recorded into the
// statistics, the signals before a break, and the user's commands on the cycle.
//
// Everything runs on the main thread. Commands that do not apply in the current state do
// nothing. Callbacks are called after the state change they report.
class BreakEngine {
public:
    static constexpr Duration tickInterval = 0.5;
    static constexpr Duration tickTolerance = 0.15;
    // Longest stretch one tick may count: sleep or a stall never skips more than this.
    static constexpr Duration maxTickDelta = 5;

    // Reads the configuration once and follows its changes; does not start the cycle.
    BreakEngine(AppSettings& settings, StatsStore& stats, const Clock& clock, Scheduler& scheduler,
                InputActivity& input);
    ~BreakEngine();
    BreakEngine(const BreakEngine&) = delete;
    BreakEngine& operator=(const BreakEngine&) = delete;

    Signal<> objectWillChange;

    // Observable state. Only the engine assigns these.
    Published<BreakPhase> phase{objectWillChange, BreakPhase::focus};
    Published<BreakKind> breakKind{objectWillChange, BreakKind::short_};
    Published<bool> isRunning{objectWillChange, false};
    Published<bool> manualPaused{objectWillChange, false};
    // When a manual pause ends by itself; none for a pause that waits for the user.
    Published<std::optional<TimePoint>> pausedUntil{objectWillChange, std::nullopt};
    Published<std::optional<PauseReason>> autoPauseReason{objectWillChange, std::nullopt};
    Published<double> focusRemaining{objectWillChange, 0.0};
    Published<double> currentFocusTotal{objectWillChange, 0.0};
    // Focus seconds since the session began; survives postponements and extensions.
    Published<double> sessionLength{objectWillChange, 0.0};
    Published<double> breakRemaining{objectWillChange, 0.0};
    Published<double> currentBreakTotal{objectWillChange, 0.0};
    Published<bool> headsUpVisible{objectWillChange, false};
    Published<std::int64_t> dimPulse{objectWillChange, 0};
    Published<bool> isWaitingForInput{objectWillChange, false};
    Published<std::int64_t> shortBreaksSinceLong{objectWillChange, 0};
    Published<bool> advanceSkipPending{objectWillChange, false};

    // Installed by the application controller.
    std::function<void()> onBreakStart;
    std::function<void(BreakOutcome)> onBreakEnd;
    std::function<void(bool)> onHeadsUpChange;
    std::function<void()> onDimPulse;
    std::function<void(std::int64_t)> onOvertimeNudge;

    BreakTrigger breakTrigger() const { return breakTrigger_; }
    // How long the last break actually ran (paused time not counted).
    double lastBreakElapsed() const { return lastBreakElapsed_; }
    // Seconds counted in the current break.
    double breakAccumulated() const { return breakAccumulated_; }
    // The reference for the next tick's elapsed time. The controller moves it on wake.
    std::optional<TimePoint> lastTick() const { return lastTick_; }
    void setLastTick(std::optional<TimePoint> t) { lastTick_ = t; }

    // --- the cycle ---
    void start();
    // Ends the running cycle; a running break ends as aborted. The focus countdown, the
    // pauses and the long-break counter are kept, so start() resumes where it stood.
    void stop();
    // A fresh focus cycle with pauses, the long-break counter and an advance skip cleared.
    void reset();
    void finishBreak(bool completed);

    // --- user commands ---
    void skipBreak(bool force);
    void postponeBreak(std::int64_t minutes);
    void startBreakNow();
    void startCustomBreak(std::int64_t seconds);
    void extendFocus(std::int64_t minutes);
    void togglePause();
    // A manual pause that ends by itself `seconds` from now (or at the next local
    // midnight): on the first tick at or past that moment, also after a sleep. Replaces the
    // end of a manual pause already in force. Only while running; a length that is not
    // positive does nothing.
    void pauseFor(Duration seconds);
    void pauseUntilTomorrow();
    void setAutoPause(std::optional<PauseReason> reason);
    void toggleAdvanceSkip();
    // After the configuration already holds the new rhythm's lengths.
    void switchRhythm();
    // The user is back after being away since `awayStart`. When the engine runs in focus,
    // not paused by the user, and the time away is at least the break due next
    // (`dueBreakSeconds`), that counts as the break: it is recorded as completed, the
    // rotation moves as after a completed break and a full focus period begins.
    // `reclaimedFocus` is focus counted while the user was already gone; it leaves the
    // session and the day's focus time. Answers whether the break was taken.
    bool takeNaturalBreak(TimePoint awayStart, double reclaimedFocus);

    // --- derived values ---
    bool isPaused() const { return manualPaused() || autoPauseReason().has_value(); }
    bool nextBreakIsLong() const;
    // Length of the break that would come next: long or short by the rotation.
    double dueBreakSeconds() const;
    // Every focus second counted since construction; only grows.
    double focusCountedTotal() const { return focusCountedTotal_; }
    bool canUseAdvanceSkip() const;
    std::optional<PauseReason> pauseReason() const;
    double progress() const;  // 0...1 of the current countdown
    std::string displayClock() const;
    bool isBreakNearlyDone() const;
    std::string statusSymbol() const;
    std::string menuBarText() const;
    std::string pauseButtonTitle() const;
    std::string pauseButtonSymbol() const;
    // When a timed pause ends: "暂停至 14:30", "暂停至明天", "暂停至明天 00:30", or with the
    // date when it is further off; empty without one.
    std::string pausedUntilText() const;

private:
    const AppConfig& config() const;
    void beginRunning(std::optional<std::int64_t> focusSeconds);
    void startTimer();
    void pauseUntil(TimePoint moment);
    void clearManualPause();
    void tick();
    void handleFocusFinished();
    // The typing delay: true while the due break is held back.
    bool holdBackForTyping();
    void beginBreak(BreakTrigger trigger);
    // What every break start does once its kind and length are known.
    void enterBreak(BreakKind kind, BreakTrigger trigger, double total);
    // Takes the heads-up card away; when it was shown still counts.
    void hideHeadsUp();
    // Takes the heads-up card away and forgets when it was shown.
    void withdrawHeadsUp();
    void beginFocusCycle(double seconds, bool resetSession);
    void configChanged(const AppConfig& next);
    void refreshHeadsUp();
    void checkOvertime();
    // Forgets when the card was shown, so it may be shown again in this lead window.
    void clearHeadsUpShownAt();

    void notifyHeadsUp(bool visible);
    void notifyBreakStart();
    void notifyBreakEnd(BreakOutcome outcome);

    BreakTrigger breakTrigger_ = BreakTrigger::scheduled;
    double lastBreakElapsed_ = 0;
    AppSettings& settings_;
    StatsStore& stats_;
    const Clock& clock_;
    Scheduler& scheduler_;
    InputActivity& input_;
    std::unique_ptr<Timer> timer_;
    std::optional<TimePoint> lastTick_;
    double breakAccumulated_ = 0;
    double focusCountedTotal_ = 0;
    bool dimFiredThisCycle_ = false;
    std::optional<TimePoint> headsUpShownAt_;
    // The card was hidden because its duration ran out; it stays hidden until the
    // countdown leaves the lead window or another hide path clears `headsUpShownAt_`.
    bool headsUpExpired_ = false;
    std::optional<TimePoint> waitStartedAt_;
    std::int64_t lastOvertimeLevel_ = 0;
    std::int64_t lastKnownFocusSeconds_ = 0;
    bool lastKnownEnabled_ = false;
    Lifetime lifetime_;
    SubscriptionSet cancellables_;
};

}  // namespace davezor
