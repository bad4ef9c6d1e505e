#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "runtime/Clock.h"
#include "runtime/Scheduler.h"

namespace davezor {

// A scheduler on virtual time for tests: nothing runs until advance() or runPending()
// is called, and timers fire exactly on their schedule (tolerance is recorded only).
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(ManualClock& clock);
    ~VirtualScheduler() override;

    std::unique_ptr<Timer> scheduleRepeating(Duration interval, Duration tolerance,
                                             Task tick) override;
    void after(Duration delay, Task task) override;
    void post(Task task) override;

    // Moves the clock forward by `d`, running posted tasks, delayed tasks and timer ticks
    // in time order (posted work first at each moment).
    void advance(Duration d);
    // Runs posted tasks (and what they post) without moving time.
    void runPending();

    std::size_t activeTimerCount() const;
    std::size_t pendingDelayedCount() const { return delayed_.size(); }
    // Tolerance of the last timer scheduled with the given interval (for checks).
    Duration toleranceOf(Duration interval) const;

private:
    struct TimerState {
        Duration interval;
        Duration tolerance;
        TimePoint next;
        Task tick;
        bool valid = true;
    };
    class VirtualTimer;

    bool runNextDue(TimePoint limit);

    ManualClock& clock_;
    std::deque<Task> posted_;
    std::multimap<std::pair<TimePoint, std::uint64_t>, Task> delayed_;
    std::map<std::uint64_t, std::shared_ptr<TimerState>> timers_;
    std::uint64_t sequence_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace davezor
