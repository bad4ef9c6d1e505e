#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/EngineEnums.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

struct AppConfig;
class SystemActivity;

// Asks its owner once a second which automatic pause reason applies and reports a change
// only once the new answer has come on two polls in a row, so a reason seen on a single
// poll never pauses anything.
class AutoPauseMonitor {
public:
    static constexpr Duration pollInterval = 1.0;
    static constexpr Duration pollTolerance = 0.2;

    explicit AutoPauseMonitor(Scheduler& scheduler);
    AutoPauseMonitor(const AutoPauseMonitor&) = delete;
    AutoPauseMonitor& operator=(const AutoPauseMonitor&) = delete;

    // Starts polling and polls once at once. Does nothing while running.
    void start();
    // Stops polling, drops a candidate, and reports "no reason" once if a reason was current.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // The question asked on each poll; none installed counts as no reason.
    std::function<std::optional<PauseReason>()> evaluate;
    // Every confirmed change, after currentReason() holds it.
    std::function<void(const std::optional<PauseReason>&)> onReasonChange;

    const std::optional<PauseReason>& currentReason() const { return currentReason_; }
    const std::optional<PauseReason>& pendingReason() const { return pendingReason_; }
    std::int64_t pendingCount() const { return pendingCount_; }

    // Which scene pauses reminders now, from the configuration and the machine's state.
    // The checks run in a fixed order and the first reason found ends the call: this
    // program in front (none), working hours, the user's pause list, calls, video,
    // screen recording, full screen. Only what the enabled checks need is asked.
    static std::optional<PauseReason> resolveReason(const AppConfig& config,
                                                    const SystemActivity& activity,
                                                    const Clock& clock);

private:
    void poll();
    void clearCandidate();

    Scheduler& scheduler_;
    std::unique_ptr<Timer> timer_;
    std::optional<PauseReason> currentReason_;
    // A none candidate is either no candidate or "no reason" being confirmed; the count
    // tells them apart.
    std::optional<PauseReason> pendingReason_;
    std::int64_t pendingCount_ = 0;
    Lifetime lifetime_;
};

}  // namespace davezor
