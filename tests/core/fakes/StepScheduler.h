#pragma once

#include <memory>
#include <utility>

#include "runtime/Scheduler.h"

namespace davezor {

// Repeating timers that fire only when told, at whatever time the clock shows: lets a
// test set the clock back or jump it between two ticks. Delayed and posted work is not
// needed by its users and is dropped.
class StepScheduler final : public Scheduler {
public:
    std::unique_ptr<Timer> scheduleRepeating(Duration interval, Duration tolerance,
                                             Task tick) override {
        state_ = std::make_shared<State>(State{interval, tolerance, std::move(tick), true});
        return std::make_unique<StepTimer>(state_);
    }
    void after(Duration, Task) override {}
    void post(Task) override {}

    bool hasTimer() const { return state_ && state_->valid; }
    void fire() {
        if (!hasTimer()) return;
        Task t = state_->tick;
        t();
    }

private:
    struct State {
        Duration interval;
        Duration tolerance;
        Task tick;
        bool valid;
    };
    class StepTimer final : public Timer {
    public:
        explicit StepTimer(std::shared_ptr<State> s) : s_(std::move(s)) {}
        ~StepTimer() override { invalidate(); }
        void invalidate() override { s_->valid = false; }
        bool isValid() const override { return s_->valid; }

    private:
        std::shared_ptr<State> s_;
    };
    std::shared_ptr<State> state_;
};

}  // namespace davezor
