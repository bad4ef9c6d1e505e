#pragma once

#include <functional>
#include <memory>

#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class IdleTimeSource;

// Tells its owner when the user has not touched keyboard or pointer for `threshold`
// seconds, and when they come back. Samples every 2 s; no smoothing.
class IdleMonitor {
public:
    static constexpr Duration sampleInterval = 2.0;
    static constexpr Duration sampleTolerance = 0.5;
    static constexpr double defaultThreshold = 120.0;

    IdleMonitor(Scheduler& scheduler, const IdleTimeSource& source);
    IdleMonitor(const IdleMonitor&) = delete;
    IdleMonitor& operator=(const IdleMonitor&) = delete;

    // Sets the threshold; when not yet running, starts sampling and samples once at once.
    void start(double threshold);
    // Stops sampling. The last reported state is kept and nothing is reported.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // Applies from the next sample.
    double threshold = defaultThreshold;
    // Every change of isIdle().
    std::function<void(bool)> onIdleChange;

    bool isIdle() const { return isIdle_; }
    // The idle time read by the last sample.
    double idleSeconds() const { return idleSeconds_; }

private:
    void sample();

    Scheduler& scheduler_;
    const IdleTimeSource& source_;
    std::unique_ptr<Timer> timer_;
    bool isIdle_ = false;
    double idleSeconds_ = 0;
    Lifetime lifetime_;
};

}  // namespace davezor
