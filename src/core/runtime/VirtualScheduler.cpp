/*
 * Runs callbacks on a clock that moves only when told to, so time-dependent code can be driven
 * step by step. Immediate tasks wait in a queue, while delayed tasks and repeating timers share
 * one sequence counter that settles ties. advance() drains the queue, then asks runNextDue() for
 * the earliest entry up to its target, draining again after each one. Timer handles share their
 * state with the scheduler, so dropping a handle cancels the timer.
 */
#include "runtime/VirtualScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace davezor {

class VirtualScheduler::VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(std::shared_ptr<TimerState> s) : state_(std::move(s)) {}
    ~VirtualTimer() override { invalidate(); }
    // Only marks the shared state; the entry stays in timers_ until runNextDue() next sweeps it.
    // Clearing the task also releases what it captured.
    void invalidate() override {
        state_->valid = false;
        state_->tick = nullptr;
    }
    bool isValid() const override { return state_->valid; }

private:
    std::shared_ptr<TimerState> state_;
};

VirtualScheduler::VirtualScheduler(ManualClock& clock) : clock_(clock) {}
VirtualScheduler::~VirtualScheduler() = default;

std::unique_ptr<Timer> VirtualScheduler::scheduleRepeating(Duration interval, Duration tolerance,
                                                           Task tick) {
    auto state = std::make_shared<TimerState>();
    // The floor keeps next moving forward and the division in runNextDue() away from zero.
    state->interval = std::max(interval, 1e-3);
    state->tolerance = tolerance;
    state->next = clock_.now() + state->interval;
    state->tick = std::move(tick);
    timers_.emplace(++sequence_, state);
    return std::make_unique<VirtualTimer>(state);
}

void VirtualScheduler::after(Duration delay, Task task) {
    delayed_.emplace(std::make_pair(clock_.now() + std::max(delay, 0.0), ++sequence_),
                     std::move(task));
}

void VirtualScheduler::post(Task task) {
    posted_.push_back(std::move(task));
}

void VirtualScheduler::runPending() {
    while (!posted_.empty()) {
        // Taken off the queue before it runs, because the task may post more.
        Task t = std::move(posted_.front());
        posted_.pop_front();
        if (t) t();
    }
}

bool VirtualScheduler::runNextDue(TimePoint limit) {
    // Drop timers that were invalidated.
    std::erase_if(timers_, [](const auto& kv) { return !kv.second->valid; });

    TimePoint best = std::numeric_limits<double>::infinity();
    std::uint64_t bestSeq = 0;
    bool isTimer = false;
    if (!delayed_.empty()) {
        best = delayed_.begin()->first.first;
        bestSeq = delayed_.begin()->first.second;
    }
    std::shared_ptr<TimerState> timer;
    for (const auto& [seq, st] : timers_) {
        // At equal times the lower sequence number, scheduled earlier, wins.
        if (st->next < best || (st->next == best && seq < bestSeq)) {
            best = st->next;
            bestSeq = seq;
            timer = st;
            isTimer = true;
        }
    }
    // With nothing waiting, best is still infinity and fails a finite limit.
    if (!(best <= limit)) return false;

    if (best > clock_.now()) clock_.set(best);
    if (isTimer) {
        // Rescheduled before the tick runs. With interval 10, due at 10 and the clock already at
        // 35, next becomes 20, missed is 2, and next ends at 40.
        timer->next += timer->interval;
        // A clock moved forward by hand skips missed ticks, as a real timer does.
        if (timer->next <= clock_.now()) {
            const double missed = std::floor((clock_.now() - timer->next) / timer->interval) + 1;
            timer->next += missed * timer->interval;
        }
        Task tick = timer->tick;  // the tick may invalidate its own timer
        if (tick) tick();
    } else {
        auto it = delayed_.begin();
        Task t = std::move(it->second);
        delayed_.erase(it);
        if (t) t();
    }
    return true;
}

void VirtualScheduler::advance(Duration d) {
    const TimePoint target = clock_.now() + std::max(d, 0.0);
    runPending();
    while (runNextDue(target)) runPending();
    if (clock_.now() < target) clock_.set(target);
    runPending();
}

std::size_t VirtualScheduler::activeTimerCount() const {
    return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(),
                                                  [](const auto& kv) { return kv.second->valid; }));
}

Duration VirtualScheduler::toleranceOf(Duration interval) const {
    // Stays -1 without a match; a later timer overwrites an earlier one.
    Duration result = -1;
    for (const auto& [seq, st] : timers_) {
        if (st->valid && std::abs(st->interval - interval) < 1e-9) result = st->tolerance;
    }
    return result;
}

}  // namespace davezor
