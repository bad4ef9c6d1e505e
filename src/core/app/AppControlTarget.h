#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "engine/EngineEnums.h"
#include "platform/ControlTarget.h"

namespace davezor {

class AppSettings;
class BreakEngine;
class Scheduler;
class StatusItemPort;

// The reported spelling of a pause reason: "screen_recording", "outside_work_hours", ...,
// "app" without the application's name, "none" for no reason.
std::string_view pauseReasonReportValue(const std::optional<PauseReason>& reason);

// Outside control (session bus, command line) on the running cycle: the three hot-key
// actions, pauses that end by themselves, opening the panel, and the status. Main thread only.
class AppControlTarget final : public ControlTarget {
public:
    AppControlTarget(BreakEngine& engine, AppSettings& settings, StatusItemPort& statusItem,
                     Scheduler& scheduler);

    void toggleBreak() override;
    void togglePause() override;
    void reset() override;
    void openPanel() override;
    void pauseFor(std::uint32_t seconds) override;
    void pauseUntilTomorrow() override;

    ControlStatus status() const override;
    // Called on a later pass after the engine or the configuration changed, once per burst.
    Subscription observeStatus(std::function<void()> changed) override;

private:
    BreakEngine& engine_;
    AppSettings& settings_;
    StatusItemPort& statusItem_;
    Scheduler& scheduler_;
};

}  // namespace davezor
