/*
 * Assembles a running break engine with its statistics and Qt windows, without real input
 * monitoring. The engine's callbacks drive the windows: a break start clears the smaller ones and
 * shows the overlay, and a break end hides it again. The floating countdown has no callback of its
 * own; refreshFloating() decides on it after engine changes and break ends. Callers hold the shell
 * through a handle and reach its parts through the accessor functions at the end.
 */
#include "ui/DevWiring.h"

#include <cstdint>
#include <limits>
#include <string>

#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "platform/InputActivity.h"
#include "runtime/Clock.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"

namespace davezor {

namespace {

// No typing is ever seen, so the typing delay never holds a break back.
class NoInputActivity final : public InputActivity {
public:
    double secondsSinceLastKeyDown() const override {
        return std::numeric_limits<double>::infinity();
    }
    double secondsSinceLastLeftDrag() const override {
        return std::numeric_limits<double>::infinity();
    }
};

}  // namespace

class DevShell {
public:
    DevShell(AppSettings& settings, DefaultsStore& defaults, Scheduler& scheduler)
        : settings_(settings),
          scheduler_(scheduler),
          stats_(clock_, defaults),
          engine_(settings, stats_, clock_, scheduler, input_),
          overlay_(runtime_, clock_, scheduler),
          headsUp_(runtime_, clock_, scheduler),
          floating_(runtime_, clock_, scheduler),
          dim_(runtime_, scheduler),
          toast_(runtime_, scheduler),
          displays_(scheduler) {
        engine_.onBreakStart = [this] {
            // The smaller windows go first, so none is left on screen with the break overlay.
            headsUp_.hide();
            toast_.hide();
            if (floatingVisible_) {
                floating_.hide();
                // The flag is cleared along with the window, or refreshFloating() would believe it
                // still visible and not show it again.
                floatingVisible_ = false;
            }
            overlay_.show(engine_, settings_);
        };
        engine_.onBreakEnd = [this](BreakOutcome) {
            overlay_.hide();
            // Runs after the overlay is hidden, because refreshFloating() checks the overlay for
            // windows.
            refreshFloating();
        };
        engine_.onHeadsUpChange = [this](bool visible) {
            const ReminderStyle style = settings_.config().reminderStyle;
            // A reminder style without a heads-up window ends in the hide branch even when visible
            // is true.
            if (visible && (style == ReminderStyle::headsUp || style == ReminderStyle::both)) {
                headsUp_.show(engine_, settings_);
            } else {
                headsUp_.hide();
            }
        };
        engine_.onDimPulse = [this] { dim_.pulse(); };
        engine_.onOvertimeNudge = [this](std::int64_t level) {
            // The cast drops the fraction: 3119 seconds are reported as 51 minutes.
            const auto minutes = static_cast<std::int64_t>(engine_.sessionLength() / 60);
            const std::string title = L10n::t("已经连续专注 %@ 分钟", {std::to_string(minutes)});
            const std::string message =
                level >= 3
                    ? L10n::t("超出目标节奏 %@ 倍了，真的该起来走两步", {std::to_string(level)})
                    : L10n::t("比目标节奏长了不少，先让眼睛离开屏幕一会儿");
            toast_.show("exclamationmark.circle.fill", title, message, 7);
        };
        subscriptions_ += engine_.objectWillChange.connect(
            [this] { scheduler_.post(lifetime_.guard([this] { refreshFloating(); })); });
        subscriptions_ += displays_.screensChanged.connect([this] {
            if (!overlay_.hasWindows()) return;
            // Hiding and showing again fits the overlay to the new set of screens. Without a break
            // on screen there is nothing to redo.
            overlay_.hide();
            overlay_.show(engine_, settings_);
        });
        // The engine starts last, once the callbacks and subscriptions are in place, so no early
        // event is missed.
        engine_.start();
    }

    BreakEngine& engine() { return engine_; }
    StatsStore& stats() { return stats_; }
    QuickRuntime& runtime() { return runtime_; }

    ~DevShell() {
        // The engine stops before the statistics are saved, so anything recorded on stopping is
        // still written.
        engine_.stop();
        stats_.persist();
    }

private:
    void refreshFloating() {
        const AppConfig& c = settings_.config();
        const double left = engine_.focusRemaining();
        const bool wanted = c.floatingCountdown && c.isEnabled && engine_.isRunning() &&
                            !engine_.isPaused() && !engine_.isWaitingForInput() &&
                            engine_.phase() == BreakPhase::focus && !overlay_.hasWindows() &&
                            left > 0 && left <= static_cast<double>(c.floatingLeadSeconds);
        // Acting only when the wish and the flag differ avoids showing or hiding the window again
        // on each engine change.
        if (wanted && !floatingVisible_) {
            floating_.show(engine_, settings_, c.floatingFollowsCursor);
            floatingVisible_ = true;
        } else if (!wanted && floatingVisible_) {
            floating_.hide();
            floatingVisible_ = false;
        }
    }

    AppSettings& settings_;
    Scheduler& scheduler_;
    // Members are built in this order: the clock, input source and statistics must precede the
    // engine that takes them, and the runtime must precede the window controllers.
    SystemClock clock_;
    NoInputActivity input_;
    StatsStore stats_;
    BreakEngine engine_;
    QuickRuntime runtime_;
    QtOverlayWindowController overlay_;
    QtHeadsUpWindowController headsUp_;
    QtFloatingCountdownWindowController floating_;
    QtDimOverlayWindowController dim_;
    QtToastWindowController toast_;
    QtDisplayEvents displays_;
    bool floatingVisible_ = false;
    SubscriptionSet subscriptions_;
    // Declared last and so destroyed first, before the members that a posted refreshFloating()
    // would touch.
    Lifetime lifetime_;
};

void DevShellDeleter::operator()(DevShell* shell) const {
    // DevShell is a complete type here, so delete runs its destructor.
    delete shell;
}

DevShellHandle startDevShell(AppSettings& settings, DefaultsStore& defaults, Scheduler& scheduler) {
    return DevShellHandle(new DevShell(settings, defaults, scheduler));
}

BreakEngine& devEngine(DevShell& shell) { return shell.engine(); }
StatsStore& devStats(DevShell& shell) { return shell.stats(); }
QuickRuntime& devRuntime(DevShell& shell) { return shell.runtime(); }

}  // namespace davezor
