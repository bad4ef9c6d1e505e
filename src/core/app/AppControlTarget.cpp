/*
 * Lets outside callers drive the running break cycle and read its state. Commands go on to the
 * engine or the status item, and status builds a fresh snapshot on each call. observeStatus joins
 * the change signals of engine and settings into one delayed callback; it carries no values, so
 * the observer has to call status for them.
 */
#include "app/AppControlTarget.h"

#include <cmath>
#include <memory>
#include <utility>

#include "analytics/VuvazavOvivizara.h"
#include "app/AppController.h"
#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "platform/StatusItemPort.h"
#include "runtime/Scheduler.h"

namespace davezor {

std::string_view pauseReasonReportValue(const std::optional<PauseReason>& reason) {
    return VuvazavOvivizara::pauseReasonValue(reason);
}

AppControlTarget::AppControlTarget(BreakEngine& engine, AppSettings& settings,
                                   StatusItemPort& statusItem, Scheduler& scheduler)
    : engine_(engine), settings_(settings), statusItem_(statusItem), scheduler_(scheduler) {}

void AppControlTarget::toggleBreak() {
    performHotKeyAction(engine_, HotKeys::Action::toggleBreak);
}

void AppControlTarget::togglePause() {
    performHotKeyAction(engine_, HotKeys::Action::togglePause);
}

void AppControlTarget::reset() {
    performHotKeyAction(engine_, HotKeys::Action::reset);
}

void AppControlTarget::pauseFor(std::uint32_t seconds) {
    engine_.pauseFor(static_cast<double>(seconds));
}

void AppControlTarget::pauseUntilTomorrow() {
    engine_.pauseUntilTomorrow();
}

void AppControlTarget::openPanel() {
    statusItem_.openPanel();
}

ControlStatus AppControlTarget::status() const {
    ControlStatus s;
    const bool inBreak = engine_.phase() == BreakPhase::breakTime;
    s.menuBarText = engine_.menuBarText();
    s.phase = inBreak ? "break" : "focus";
    // Whole seconds, rounded up as the label shows them: the value then changes on the tick
    // that changes the label, and one wake-up sends both.
    s.remaining = std::ceil(inBreak ? engine_.breakRemaining() : engine_.focusRemaining());
    s.paused = engine_.isPaused();
    s.pauseReason = std::string(pauseReasonReportValue(engine_.pauseReason()));
    s.running = engine_.isRunning();
    // A deadline is reported only for a manual pause, and is rounded up so that it does not lie
    // before the engine's own.
    if (const auto until = engine_.pausedUntil(); until && engine_.manualPaused()) {
        s.pausedUntil = static_cast<std::int64_t>(std::ceil(*until));
    }
    return s;
}

Subscription AppControlTarget::observeStatus(std::function<void()> changed) {
    struct State {
        bool alive = true;
        bool pending = false;
        std::function<void()> changed;
    };
    auto state = std::make_shared<State>();
    state->changed = std::move(changed);
    // Both signals come before the new value is stored: tell the observer on a later pass.
    auto notify = [state, &scheduler = scheduler_] {
        // While a pass is queued, further signals are absorbed: ten changes in a row post one
        // callback.
        if (state->pending) return;
        state->pending = true;
        std::weak_ptr<State> weak = state;
        // The closure holds the scheduler by reference and not this, so the scheduler must outlive
        // the subscription but the target need not.
        scheduler.post([weak] {
            // The pass may run after the subscription was dropped; the weak pointer and alive stop
            // the callback then.
            auto s = weak.lock();
            if (!s || !s->alive) return;
            // Cleared before the callback runs, so a change made inside it posts another pass
            // instead of being lost.
            s->pending = false;
            if (auto f = s->changed) f();
        });
    };
    auto engineSub = std::make_shared<Subscription>(engine_.objectWillChange.connect(notify));
    auto settingsSub = std::make_shared<Subscription>(settings_.objectWillChange.connect(notify));
    return Subscription([state, engineSub, settingsSub] {
        state->alive = false;
        engineSub->reset();
        settingsSub->reset();
    });
}

}  // namespace davezor
