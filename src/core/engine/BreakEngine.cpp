/*
 * Runs a cycle of focus and break periods from a repeating timer: tick() measures the time since
 * the last tick, adds it to the statistics as focus or break time and counts the current period
 * down. When focus reaches zero, the break starts, is passed over by a pending advance skip, or is
 * held back while the user types; beginFocusCycle() then sets up the next focus period. A manual
 * or automatic pause leaves the timer ticking but stops the counting. Commands and setting changes
 * alter the same state between ticks, and many move lastTick_ to the present so that time is
 * counted under the right state. Callbacks may call back into the engine, so tick() reads the
 * state again after them.
 */
#include "engine/BreakEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "config/AppSettings.h"
#include "platform/InputActivity.h"
#include "runtime/Calendar.h"
#include "stats/StatsStore.h"
#include "text/DayKey.h"
#include "text/Format.h"
#include "text/L10n.h"

namespace davezor {

namespace {

// Minutes to seconds, at least one minute, saturating instead of overflowing.
double minutesToSeconds(std::int64_t minutes) {
    // The largest count whose product with 60 still fits in 64 bits. 5 gives 300 s; 0 or a
    // negative number gives 60 s.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() / 60;
    return static_cast<double>(std::clamp<std::int64_t>(minutes, 1, most) * 60);
}

double atLeast(std::int64_t seconds, std::int64_t floor) {
    return static_cast<double>(std::max(seconds, floor));
}

// An unknown input age counts as "long ago".
double inputAge(double seconds) {
    // NaN compares false with everything, so std::min in holdBackForTyping() would depend on the
    // order of its arguments. Infinity lets the other input source decide.
    return std::isnan(seconds) ? std::numeric_limits<double>::infinity() : seconds;
}

}  // namespace

BreakEngine::BreakEngine(AppSettings& settings, StatsStore& stats, const Clock& clock,
                         Scheduler& scheduler, InputActivity& input)
    : settings_(settings), stats_(stats), clock_(clock), scheduler_(scheduler), input_(input) {
    const AppConfig& c = config();
    // The full period is shown before the engine runs; counting waits for start(). The last known
    // values are the baseline configChanged() compares with.
    currentFocusTotal = atLeast(c.focusSeconds, 1);
    focusRemaining = currentFocusTotal();
    lastKnownFocusSeconds_ = c.focusSeconds;
    lastKnownEnabled_ = c.isEnabled;
    // Delivered synchronously inside the store's assignment, before it holds the record.
    cancellables_ += settings_.subscribe(
        lifetime_.guard([this](const AppConfig& next) { configChanged(next); }));
}

BreakEngine::~BreakEngine() = default;

const AppConfig& BreakEngine::config() const {
    return settings_.config();
}

// --- callbacks: copied first, so a callback may replace itself safely ---

void BreakEngine::notifyHeadsUp(bool visible) {
    if (auto f = onHeadsUpChange) f(visible);
}
void BreakEngine::notifyBreakStart() {
    if (auto f = onBreakStart) f();
}
void BreakEngine::notifyBreakEnd(BreakOutcome outcome) {
    if (auto f = onBreakEnd) f(outcome);
}

// --- the cycle ---

void BreakEngine::start() {
    if (config().isEnabled) beginRunning(std::nullopt);
}

// `focusSeconds` is passed by configChanged(), because config() still answers the old record at
// that moment; other callers pass nothing and get the stored length.
void BreakEngine::beginRunning(std::optional<std::int64_t> focusSeconds) {
    if (isRunning()) return;
    isRunning = true;
    clearManualPause();
    // A countdown interrupted by stop() goes on where it was. It is refilled only when used up, as
    // after stopping while a due break was held back for typing.
    if (phase() == BreakPhase::focus && focusRemaining() <= 0) {
        currentFocusTotal = atLeast(focusSeconds.value_or(config().focusSeconds), 1);
        focusRemaining = currentFocusTotal();
    }
    startTimer();
}

void BreakEngine::startTimer() {
    // Set even when the timer already exists, so the first tick measures from here.
    lastTick_ = clock_.now();
    if (timer_) return;
    timer_ = scheduler_.scheduleRepeating(tickInterval, tickTolerance,
                                          lifetime_.guard([this] { tick(); }));
}

void BreakEngine::tick() {
    const TimePoint now = clock_.now();
    const TimePoint previous = lastTick_.value_or(now);
    double delta = now - previous;
    // Moved on even on ticks that count nothing, so stopped or paused time is not made up for
    // later.
    lastTick_ = now;
    if (!isRunning()) return;
    if (manualPaused() && pausedUntil()) {
        // With ticks at 100 and 102 and a pause ending at 101.5, this tick counts 0.5 s. The pause
        // is cleared before isPaused() is asked below, or that half second would be lost.
        if (now >= *pausedUntil()) {
            // Counted time starts at the moment the pause ended, not at the tick that saw it.
            delta = std::min(delta, now - *pausedUntil());
            clearManualPause();
        } else if (calendar::startOfDay(clock_, now) != calendar::startOfDay(clock_, previous)) {
            // A new day: "tomorrow" in the texts of the moment is today now. Told again so
            // that they are read again.
            pausedUntil = pausedUntil();
        }
    }
    // Clock set back, or a long sleep without a wake notice: count 0..5 s, never more.
    delta = delta > 0 ? std::min(delta, maxTickDelta) : 0.0;
    // lastTick_ already holds the new time, so after the clock is set back the next tick counts
    // normally again.
    if (delta == 0) return;
    // The amount saved includes this tick, and the save comes before the next tick could
    // take the time since the last one past the save interval: what a kill -9 loses stays
    // within it.
    if (!isPaused()) {
        // Added before the phase can change below, so the whole step belongs to the phase it was
        // spent in. With 1 s left and a step of 2 s, 2 s are recorded although the countdown stops
        // at 0.
        if (phase() == BreakPhase::breakTime) {
            stats_.addBreakSeconds(delta);
        } else {
            stats_.addFocusSeconds(delta);
        }
    }
    // Stands before the pause check, so the store is called during a pause too.
    stats_.publish(false, tickInterval + tickTolerance);
    if (isPaused()) return;

    if (phase() == BreakPhase::breakTime) {
        // Kept apart from the countdown, because beginFocusCycle() hands it on as the elapsed
        // length of the break.
        breakAccumulated_ += delta;
        breakRemaining = std::max(0.0, breakRemaining() - delta);
        if (breakRemaining() <= 0) finishBreak(true);
        return;
    }
    focusCountedTotal_ += delta;
    // Goes on growing while a due break is held back at 0 remaining, and across postponed breaks;
    // checkOvertime() relies on this.
    sessionLength = sessionLength() + delta;
    focusRemaining = std::max(0.0, focusRemaining() - delta);
    refreshHeadsUp();
    checkOvertime();
    // A callback above may have started a break or stopped the engine.
    if (focusRemaining() <= 0 && phase() == BreakPhase::focus && isRunning()) {
        handleFocusFinished();
    }
}

void BreakEngine::handleFocusFinished() {
    // A pending advance skip comes before the typing check and is used up by this one break. It
    // does not touch shortBreaksSinceLong, so a long break that was due is due again after the
    // next focus period.
    if (advanceSkipPending()) {
        advanceSkipPending = false;
        stats_.recordAdvanceSkip();
        beginFocusCycle(static_cast<double>(config().focusSeconds), true);
        return;
    }
    // Nothing is changed here when the break is held back: focusRemaining stays 0, so the next
    // counting tick comes here again and asks anew.
    if (holdBackForTyping()) return;
    isWaitingForInput = false;
    waitStartedAt_.reset();
    beginBreak(BreakTrigger::scheduled);
}

bool BreakEngine::holdBackForTyping() {
    const AppConfig& c = config();
    if (!c.delayWhileTyping) return false;
    // The more recent of the two inputs decides, so dragging with the left button holds a break
    // back just as typing does.
    const double idleFor = std::min(inputAge(input_.secondsSinceLastKeyDown()),
                                    inputAge(input_.secondsSinceLastLeftDrag()));
    // A grace below one second, zero and negative values included, becomes half a second.
    const double grace =
        c.typingGraceSeconds >= 1 ? static_cast<double>(c.typingGraceSeconds) : 0.5;
    if (!(idleFor < grace)) return false;

    const TimePoint now = clock_.now();
    // A start in the future means the clock was set back: measure from now instead, or
    // the wait would grow by the size of the jump.
    if (!waitStartedAt_ || *waitStartedAt_ > now) waitStartedAt_ = now;
    // The wait is measured from the first tick that held the break back. With a limit of 60 s, the
    // break is held at 59 s and released at 60 s even if typing goes on; a limit of 0 never holds
    // it.
    const double waited = now - *waitStartedAt_;
    if (!(waited < static_cast<double>(c.typingMaxWaitSeconds))) return false;
    // The card is hidden and the flag published once per wait, not on each tick of it.
    if (!isWaitingForInput()) {
        isWaitingForInput = true;
        hideHeadsUp();
    }
    return true;
}

bool BreakEngine::nextBreakIsLong() const {
    // With longBreaksEvery at 4, three counted short breaks make the next one long (3 + 1 >= 4).
    // The test is >= so that lowering the setting below the current count makes a long break due
    // at once.
    const AppConfig& c = config();
    return c.longBreakEnabled && c.longBreakSeconds > 0 && c.longBreaksEvery > 0 &&
           shortBreaksSinceLong() + 1 >= c.longBreaksEvery;
}

double BreakEngine::dueBreakSeconds() const {
    const AppConfig& c = config();
    return nextBreakIsLong() ? static_cast<double>(c.longBreakSeconds) : atLeast(c.breakSeconds, 1);
}

bool BreakEngine::takeNaturalBreak(TimePoint awayStart, double reclaimedFocus) {
    // Treats time away from the computer as the break that was due. An automatic pause does not
    // prevent this, but a manual one does. Neither break callback is called; the caller learns the
    // result from the return value.
    if (!config().isEnabled || !isRunning() || manualPaused() || phase() != BreakPhase::focus) {
        return false;
    }
    const TimePoint now = clock_.now();
    const double away = now - awayStart;
    // The absence must last as long as the due break: when a long break of 180 s is due, 60 s away
    // are not enough.
    if (!(away >= dueBreakSeconds())) return false;
    const bool isLong = nextBreakIsLong();
    // Kept within the session so that the focus time left over cannot be negative; NaN and
    // infinity count as 0. A session of 1200 s with 300 s reclaimed is recorded as 900 and 300.
    const double reclaim =
        std::isfinite(reclaimedFocus) ? std::clamp(reclaimedFocus, 0.0, sessionLength()) : 0.0;
    stats_.recordNaturalBreak(awayStart, sessionLength() - reclaim, reclaim);
    breakKind = isLong ? BreakKind::long_ : BreakKind::short_;
    shortBreaksSinceLong = isLong ? 0 : shortBreaksSinceLong() + 1;
    beginFocusCycle(static_cast<double>(config().focusSeconds), true);
    // Must follow beginFocusCycle(), which overwrites this with breakAccumulated_.
    lastBreakElapsed_ = away;
    // beginFocusCycle() forgets when the card was shown but leaves the card itself visible.
    if (headsUpVisible()) hideHeadsUp();
    return true;
}

void BreakEngine::beginBreak(BreakTrigger trigger) {
    if (phase() == BreakPhase::breakTime) return;
    const bool isLong = nextBreakIsLong();
    // Sessions of a second or less are not recorded. After a postponed break the session was not
    // reset: 1200 s and a further 300 s are reported as 1500.
    if (sessionLength() > 1) stats_.recordSessionLength(sessionLength());
    const AppConfig& c = config();
    enterBreak(isLong ? BreakKind::long_ : BreakKind::short_, trigger,
               isLong ? static_cast<double>(c.longBreakSeconds) : atLeast(c.breakSeconds, 1));
}

// Sets up the whole break before announcing it, so onBreakStart finds a consistent state. Coming
// from startCustomBreak() it may replace a break already running, which then starts over with the
// new total.
void BreakEngine::enterBreak(BreakKind kind, BreakTrigger trigger, double total) {
    breakTrigger_ = trigger;
    phase = BreakPhase::breakTime;
    breakKind = kind;
    currentBreakTotal = total;
    breakRemaining = currentBreakTotal();
    breakAccumulated_ = 0;
    // The card's property and its callback are separate steps here: the other resets
    // are published between them (the order observers see is fixed).
    headsUpVisible = false;
    clearHeadsUpShownAt();
    dimFiredThisCycle_ = false;
    isWaitingForInput = false;
    waitStartedAt_.reset();
    notifyHeadsUp(false);
    // The break is counted from here, not from the last tick.
    lastTick_ = clock_.now();
    notifyBreakStart();
}

void BreakEngine::hideHeadsUp() {
    // Keeps headsUpShownAt_ and headsUpExpired_, unlike withdrawHeadsUp(), and calls the callback
    // even when the card was already hidden.
    headsUpVisible = false;
    notifyHeadsUp(false);
}

void BreakEngine::withdrawHeadsUp() {
    // Forgets the card's timing as well, so it can appear again for its full duration.
    clearHeadsUpShownAt();
    hideHeadsUp();
}

void BreakEngine::finishBreak(bool completed) {
    if (phase() != BreakPhase::breakTime) return;
    // Custom breaks leave the count alone. So do skipBreak() and postponeBreak(), which means a
    // long break that was skipped or postponed is still due next time.
    if (completed) {
        stats_.recordCompletedBreak();
        if (breakKind() == BreakKind::short_) {
            shortBreaksSinceLong = shortBreaksSinceLong() + 1;
        } else if (breakKind() == BreakKind::long_) {
            shortBreaksSinceLong = 0;
        }
    }
    beginFocusCycle(static_cast<double>(config().focusSeconds), true);
    notifyBreakEnd(completed ? BreakOutcome::completed : BreakOutcome::skipped);
}

void BreakEngine::beginFocusCycle(double seconds, bool resetSession) {
    // Read before breakAccumulated_ is cleared below. The visible card is not touched here;
    // callers or the next refreshHeadsUp() see to it.
    lastBreakElapsed_ = breakAccumulated_;
    phase = BreakPhase::focus;
    currentFocusTotal = std::max(seconds, 1.0);
    focusRemaining = currentFocusTotal();
    breakRemaining = 0.0;
    breakAccumulated_ = 0;
    dimFiredThisCycle_ = false;
    clearHeadsUpShownAt();
    isWaitingForInput = false;
    waitStartedAt_.reset();
    // A postponed break passes false: the user has not rested, so the session and the overtime
    // levels already announced carry on.
    if (resetSession) {
        sessionLength = 0.0;
        lastOvertimeLevel_ = 0;
    }
    lastTick_ = clock_.now();
}

void BreakEngine::stop() {
    // A running break is aborted and replaced by a full focus period. Stopping during focus keeps
    // the remaining time for the next start.
    if (phase() == BreakPhase::breakTime) {
        beginFocusCycle(static_cast<double>(config().focusSeconds), true);
        notifyBreakEnd(BreakOutcome::aborted);
    }
    isRunning = false;
    // As at a break start, the waiting flag is published between the card's property and
    // its callback. When the card was shown is kept: started again in the same lead window
    // after its time was up, the card stays away.
    headsUpVisible = false;
    isWaitingForInput = false;
    waitStartedAt_.reset();
    notifyHeadsUp(false);
    // Dropped as well as invalidated, because startTimer() creates a timer only when there is
    // none.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    lastTick_.reset();
}

void BreakEngine::reset() {
    // Noted first, since beginFocusCycle() changes the phase. The break's end is announced only
    // after the new focus period is in place.
    const bool wasBreak = phase() == BreakPhase::breakTime;
    beginFocusCycle(static_cast<double>(config().focusSeconds), true);
    if (wasBreak) notifyBreakEnd(BreakOutcome::aborted);
    shortBreaksSinceLong = 0;
    headsUpVisible = false;
    clearManualPause();
    autoPauseReason = std::nullopt;
    advanceSkipPending = false;
    notifyHeadsUp(false);
    // Does nothing when the engine is already running; a stopped one is started.
    if (config().isEnabled) beginRunning(std::nullopt);
}

void BreakEngine::configChanged(const AppConfig& next) {
    // The store still holds the previous record while this runs.
    if (next.isEnabled != lastKnownEnabled_) {
        lastKnownEnabled_ = next.isEnabled;
        if (!next.isEnabled) {
            stop();
        } else {
            beginRunning(next.focusSeconds);
        }
    }
    // A stopped engine shows a new length at once. A running one finishes its current countdown,
    // and the next focus period takes the new length.
    if (!isRunning() && next.focusSeconds != lastKnownFocusSeconds_) {
        currentFocusTotal = atLeast(next.focusSeconds, 1);
        focusRemaining = currentFocusTotal();
    }
    // Updated while running too; otherwise, after a later stop, an unrelated setting change would
    // look like a new focus length and refill the countdown.
    lastKnownFocusSeconds_ = next.focusSeconds;
    if (phase() == BreakPhase::focus && isRunning()) refreshHeadsUp();
}

// --- pre-break signals ---

void BreakEngine::clearHeadsUpShownAt() {
    headsUpShownAt_.reset();
    headsUpExpired_ = false;
}

void BreakEngine::refreshHeadsUp() {
    const double remaining = focusRemaining();
    // With a lead of 30 s, the window covers the last 30 s of focus and closes at 0, so the card
    // is gone by the time the break is due.
    const bool inWindow = !isPaused() && isRunning() && remaining > 0 &&
                          remaining <= static_cast<double>(config().headsUpLeadSeconds);
    const TimePoint now = clock_.now();
    bool visible = false;
    if (inWindow) {
        // The flag is set before the callback and limits dimming to one pulse per window. dimPulse
        // is a counter, so each pulse is a new value to observers.
        if (!dimFiredThisCycle_ && showsDim(config().reminderStyle)) {
            dimFiredThisCycle_ = true;
            dimPulse = dimPulse() + 1;
            if (auto f = onDimPulse) f();
        }
        if (showsCard(config().reminderStyle) && !headsUpExpired_) {
            // With a lead of 30 s and a duration of 10 s, the card shows from about 30 s to 20 s
            // before the break.
            if (!headsUpShownAt_ ||
                now - *headsUpShownAt_ < static_cast<double>(config().headsUpDurationSeconds)) {
                visible = true;
            } else {
                headsUpExpired_ = true;  // its time is up: not again in this lead window
            }
        }
    } else {
        // Leaving the window, for instance through extendFocus(), arms both signals for the next
        // time it is entered.
        dimFiredThisCycle_ = false;
        headsUpExpired_ = false;
    }
    if (visible != headsUpVisible()) {
        headsUpVisible = visible;
        if (visible) {
            headsUpShownAt_ = now;
        } else {
            // The start time is forgotten here, so it is headsUpExpired_ that keeps a timed-out
            // card from coming back on the next tick.
            headsUpShownAt_.reset();
        }
        notifyHeadsUp(visible);
    }
}

void BreakEngine::checkOvertime() {
    const AppConfig& c = config();
    // A focus length below 1 would also make the division below meaningless.
    if (!c.overtimeNudgeEnabled || c.focusSeconds < 1) return;
    // Whole focus lengths in the session: with 1200 s, level 2 comes at 2400 s and level 3 at 3600
    // s. Level 1 is the normal end of a period and is not announced.
    const auto level =
        static_cast<std::int64_t>(sessionLength() / static_cast<double>(c.focusSeconds));
    if (level < 2 || lastOvertimeLevel_ >= level) return;
    // Stored before the callback, so each level is announced at most once per session.
    lastOvertimeLevel_ = level;
    if (auto f = onOvertimeNudge) f(level);
}

// --- user commands ---

void BreakEngine::skipBreak(bool force) {
    if (phase() != BreakPhase::breakTime) return;
    // At hardcore difficulty the command is ignored unless forced.
    if (config().skipDifficulty == SkipDifficulty::hardcore && !force) return;
    stats_.recordSkippedBreak();
    beginFocusCycle(static_cast<double>(config().focusSeconds), true);
    notifyBreakEnd(BreakOutcome::skipped);
}

void BreakEngine::postponeBreak(std::int64_t minutes) {
    if (phase() != BreakPhase::breakTime) return;
    stats_.recordPostponedBreak();
    // The postponement becomes a focus period of its own length, so progress() runs from 0 again,
    // while the session continues.
    beginFocusCycle(minutesToSeconds(minutes), false);
    notifyBreakEnd(BreakOutcome::postponed);
}

void BreakEngine::startBreakNow() {
    if (!config().isEnabled) return;
    if (!isRunning()) {
        // beginRunning() is not needed to refill the countdown, since focus ends right here. The
        // timer is, or the break would never count down.
        isRunning = true;
        startTimer();
    }
    if (phase() == BreakPhase::focus) beginBreak(BreakTrigger::manual);
}

void BreakEngine::startCustomBreak(std::int64_t seconds) {
    if (!config().isEnabled) return;
    if (!isRunning()) {
        isRunning = true;
        startTimer();
    }
    if (phase() == BreakPhase::focus && sessionLength() > 1) {
        stats_.recordSessionLength(sessionLength());
    }
    // A custom break cancels a pending advance skip, so the next scheduled break takes place. Its
    // length is at least 10 s.
    advanceSkipPending = false;
    enterBreak(BreakKind::custom, BreakTrigger::manual, atLeast(seconds, 10));
}

void BreakEngine::extendFocus(std::int64_t minutes) {
    const double extra = minutesToSeconds(minutes);
    // Total and remaining grow together, so the elapsed part stays the same: 300 of 1200 s left
    // becomes 600 of 1500 s after five more minutes, with 900 s elapsed either way.
    currentFocusTotal = currentFocusTotal() + extra;
    focusRemaining = focusRemaining() + extra;
    withdrawHeadsUp();
}

void BreakEngine::togglePause() {
    // On a stopped engine the pause button acts as a start button.
    if (!isRunning()) {
        if (config().isEnabled) beginRunning(std::nullopt);
        return;
    }
    // The moment of pausing or resuming bounds the counted time.
    lastTick_ = clock_.now();
    if (manualPaused()) {
        clearManualPause();
        return;
    }
    manualPaused = true;
    withdrawHeadsUp();
}

void BreakEngine::clearManualPause() {
    // The moment is changed before manualPaused, here and in pauseUntil(), so an observer of
    // manualPaused finds the matching moment. The check avoids publishing an empty value again.
    if (pausedUntil()) pausedUntil = std::nullopt;
    manualPaused = false;
}

void BreakEngine::pauseFor(Duration seconds) {
    // The negated comparison turns away NaN along with zero and negative lengths.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    pauseUntil(clock_.now() + seconds);
}

void BreakEngine::pauseUntilTomorrow() {
    // Working hours need no second rule: past midnight their own pause holds the night.
    pauseUntil(calendar::startOfNextDay(clock_, clock_.now()));
}

void BreakEngine::pauseUntil(TimePoint moment) {
    if (!isRunning()) return;
    // During a manual pause only its end moves, and an open-ended pause gains one. The card was
    // withdrawn when the pause began.
    const bool wasPaused = manualPaused();
    if (!wasPaused) lastTick_ = clock_.now();
    pausedUntil = moment;
    manualPaused = true;
    if (!wasPaused) {
        withdrawHeadsUp();
    }
}

void BreakEngine::setAutoPause(std::optional<PauseReason> reason) {
    // The same reason again changes nothing. The automatic reason is kept apart from the manual
    // pause, so lifting one leaves the other in force.
    if (reason == autoPauseReason()) return;
    const bool pausing = reason.has_value();
    autoPauseReason = std::move(reason);
    lastTick_ = clock_.now();
    if (pausing) {
        withdrawHeadsUp();
    }
}

bool BreakEngine::canUseAdvanceSkip() const {
    const AppConfig& c = config();
    // A pending skip is not in this number yet: it is recorded when its break comes due, so
    // cancelling it before then costs nothing.
    return c.advanceSkipEnabled && stats_.live().today.advanceSkips < c.advanceSkipDailyLimit;
}

void BreakEngine::toggleAdvanceSkip() {
    // Cancelling works even when the daily limit is reached or the feature has been switched off
    // since.
    if (advanceSkipPending()) {
        advanceSkipPending = false;
    } else if (canUseAdvanceSkip() && phase() == BreakPhase::focus) {
        advanceSkipPending = true;
        withdrawHeadsUp();
    }
}

void BreakEngine::switchRhythm() {
    lastKnownFocusSeconds_ = config().focusSeconds;
    shortBreaksSinceLong = 0;
    // A running break keeps its length, and the new focus length applies after it. During focus
    // the period and the session start over, and a stopped engine is started if enabled.
    if (phase() == BreakPhase::focus) {
        beginFocusCycle(atLeast(config().focusSeconds, 1), true);
        if (config().isEnabled) beginRunning(std::nullopt);
    }
}

// --- presentation ---

std::optional<PauseReason> BreakEngine::pauseReason() const {
    // The manual pause hides an automatic one while both are in force.
    if (manualPaused()) return PauseReason::manual();
    return autoPauseReason();
}

double BreakEngine::progress() const {
    const bool inBreak = phase() == BreakPhase::breakTime;
    const double total = inBreak ? currentBreakTotal() : currentFocusTotal();
    const double remaining = inBreak ? breakRemaining() : focusRemaining();
    // With 300 of 1200 s left the answer is 0.75; a total of zero answers 0 instead of dividing by
    // it.
    if (!(total > 0)) return 0;
    return std::clamp(1 - remaining / total, 0.0, 1.0);
}

std::string BreakEngine::displayClock() const {
    return Format::clock(phase() == BreakPhase::breakTime ? breakRemaining() : focusRemaining());
}

bool BreakEngine::isBreakNearlyDone() const {
    // The last quarter or the last 10 s, whichever is longer: 10 s of a 20 s break, 45 s of a 180
    // s one.
    return phase() == BreakPhase::breakTime &&
           breakRemaining() <= std::max(0.25 * currentBreakTotal(), 10.0);
}

std::string BreakEngine::statusSymbol() const {
    // The first match wins, so a pause is shown even during a break. A custom break shares the
    // symbol of a short one.
    if (!config().isEnabled) return "eye.slash";
    if (const auto reason = pauseReason()) return std::string(pauseKindInfo(reason->kind).symbol);
    if (!isRunning()) return "pause.circle";
    if (isWaitingForInput()) return "keyboard";
    if (phase() == BreakPhase::focus) return "eye";
    if (breakKind() == BreakKind::long_) return "figure.walk.motion";
    return "figure.walk";
}

std::string BreakEngine::menuBarText() const {
    const AppConfig& c = config();
    if (!c.isEnabled) return "\u2014";
    // The fixed signs for disabled, paused and waiting replace the time in each style, iconOnly
    // included.
    if (manualPaused() || autoPauseReason()) return "\u23F8";
    if (isWaitingForInput()) return "\u2026";
    const double remaining = phase() == BreakPhase::breakTime ? breakRemaining() : focusRemaining();
    switch (c.menuBarStyle) {
        case MenuBarStyle::full:
            return Format::clock(remaining);
        case MenuBarStyle::minimal:
            return Format::minutes(remaining);
        case MenuBarStyle::iconOnly:
            return "";
    }
    return "";
}

std::string BreakEngine::pauseButtonTitle() const {
    // Names what a press will do, not the current state, except for the text shown when the app is
    // disabled.
    if (isRunning()) return L10n::t(manualPaused() ? "继续" : "暂停");
    return L10n::t(config().isEnabled ? "开始" : "已关闭");
}

std::string BreakEngine::pauseButtonSymbol() const {
    return !isRunning() || manualPaused() ? "play.fill" : "pause.fill";
}

std::string BreakEngine::pausedUntilText() const {
    const std::optional<TimePoint> until = pausedUntil();
    if (!manualPaused() || !until) return {};
    const TimePoint now = clock_.now();
    const std::string time = Format::timeOfDay(clock_, *until);
    const std::string day = DayKey::of(clock_, *until);
    if (day == DayKey::of(clock_, now)) return L10n::t("暂停至 %@", {time});
    // Tomorrow is found through the calendar rather than by adding 24 hours, which could miss the
    // day when the clocks change.
    if (day == DayKey::of(clock_, calendar::startOfNextDay(clock_, now))) {
        // The time is left out for a pause that ends as tomorrow begins, as pauseUntilTomorrow()
        // sets it. A pause until 01:00 tomorrow keeps its time.
        if (time == "00:00") return L10n::t("暂停至明天");
        return L10n::t("暂停至明天 %@", {time});
    }
    return L10n::t("暂停至 %@", {day + " " + time});
}

}  // namespace davezor
