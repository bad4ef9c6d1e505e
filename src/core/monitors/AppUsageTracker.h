#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class StatsStore;
class SystemActivity;

// Credits today's focus time to the application in front. Every 5 s it credits the time
// since the previous look to the application seen then, at most 15 s at a time, and only
// when counting was allowed at both ends of the interval. This program itself is never
// counted.
class AppUsageTracker {
public:
    static constexpr Duration sampleInterval = 5.0;
    static constexpr Duration sampleTolerance = 1.5;
    // Sleep, a stalled timer or a long stretch without counting never credits more.
    static constexpr Duration maxCredit = 15.0;

    AppUsageTracker(StatsStore& stats, const SystemActivity& activity, const Clock& clock,
                    Scheduler& scheduler);
    AppUsageTracker(const AppUsageTracker&) = delete;
    AppUsageTracker& operator=(const AppUsageTracker&) = delete;

    // Starts sampling; the first sample comes one interval later. Does nothing while running.
    void start();
    // Stops sampling and forgets the remembered application.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // Asked at every sample; none installed counts as "not now".
    std::function<bool()> shouldTrack;

    const std::optional<std::string>& lastBundleID() const { return lastBundleID_; }
    const std::optional<std::string>& lastAppName() const { return lastAppName_; }

private:
    void sample();
    void forget();

    StatsStore& stats_;
    const SystemActivity& activity_;
    const Clock& clock_;
    Scheduler& scheduler_;
    std::unique_ptr<Timer> timer_;
    std::optional<TimePoint> lastSample_;
    std::optional<std::string> lastBundleID_;
    std::optional<std::string> lastAppName_;
    Lifetime lifetime_;
};

}  // namespace davezor
