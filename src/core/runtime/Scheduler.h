#pragma once

#include <functional>
#include <memory>

#include "runtime/Clock.h"

namespace davezor {

// A repeating timer. Destroying it, or calling invalidate(), stops further ticks.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// The main loop's timers and deferred work. All callbacks run on the main thread.
class Scheduler {
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;

    // First tick after one interval; `tolerance` is how late a tick may come to save
    // wake-ups. The timer belongs to the caller: keep it in a field, drop it to stop.
    [[nodiscard]] virtual std::unique_ptr<Timer> scheduleRepeating(Duration interval,
                                                                   Duration tolerance,
                                                                   Task tick) = 0;
    // Runs once after the delay. Cannot be cancelled: guard the closure with a Lifetime.
    virtual void after(Duration delay, Task task) = 0;
    // Runs on a later pass of the main loop, never inside the caller.
    virtual void post(Task task) = 0;
};

}  // namespace davezor
