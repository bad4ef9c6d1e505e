#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Signal.h"

namespace davezor {

// What outside control (session bus, command line) sees of the running cycle.
struct ControlStatus {
    std::string menuBarText;
    std::string phase = "focus";  // "focus" or "break"
    double remaining = 0;         // whole seconds left in the current phase, rounded up
    bool paused = false;
    std::string pauseReason = "none";  // the analytics spelling; "none" when not paused
    bool running = false;
    // When a timed manual pause ends, in whole Unix seconds rounded up; 0 without one.
    std::int64_t pausedUntil = 0;

    bool operator==(const ControlStatus&) const = default;
};

// The side of the application that outside control drives: the three hot-key actions, a
// pause that ends by itself, opening the panel, and the status. Main thread only.
class ControlTarget {
public:
    virtual ~ControlTarget() = default;

    virtual void toggleBreak() = 0;
    virtual void togglePause() = 0;
    virtual void reset() = 0;
    virtual void openPanel() = 0;
    // A manual pause ending `seconds` from now, or at the next local midnight. The caller
    // checks the length; both do nothing while the cycle is not running.
    virtual void pauseFor(std::uint32_t seconds) = 0;
    virtual void pauseUntilTomorrow() = 0;

    virtual ControlStatus status() const = 0;
    // `changed` is called on the main thread whenever status() may have changed (as often
    // as the engine changes; callers throttle). Stops when the subscription goes.
    [[nodiscard]] virtual Subscription observeStatus(std::function<void()> changed) = 0;
};

}  // namespace davezor
