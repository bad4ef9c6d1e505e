#pragma once

#include "analytics/AnalyticsSink.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"

namespace davezor {

// The desktop shell the application controller drives: the break screens, the heads-up
// card, the countdown capsule, the dim pulse and the toasts, sharing one Qt Quick runtime.
struct QuickShell {
    QuickShell(const Clock& clock, Scheduler& scheduler, AnalyticsSink& analytics)
        : overlay(runtime, clock, scheduler),
          headsUp(runtime, clock, scheduler),
          floating(runtime, clock, scheduler),
          dim(runtime, scheduler),
          toast(runtime, scheduler) {
        // The card's own buttons are usage events of their own.
        headsUp.setActionObserver(
            [&analytics](const std::string& action, std::optional<std::int64_t> minutes) {
                analytics.headsUpAction(action, minutes);
            });
    }

    QuickRuntime runtime;
    QtOverlayWindowController overlay;
    QtHeadsUpWindowController headsUp;
    QtFloatingCountdownWindowController floating;
    QtDimOverlayWindowController dim;
    QtToastWindowController toast;
};

}  // namespace davezor
