/*
 * Both start() and the repeating timer lead to sample(), which compares the source's idle time
 * with the threshold and reports only when the answer flips.
 */
#include "monitors/IdleMonitor.h"

#include "platform/IdleTimeSource.h"

namespace davezor {

IdleMonitor::IdleMonitor(Scheduler& scheduler, const IdleTimeSource& source)
    : scheduler_(scheduler), source_(source) {}

void IdleMonitor::start(double newThreshold) {
    threshold = newThreshold;
    if (timer_) return;
    timer_ = scheduler_.scheduleRepeating(sampleInterval, sampleTolerance,
                                          lifetime_.guard([this] { sample(); }));
    sample();
}

void IdleMonitor::stop() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
}

void IdleMonitor::sample() {
    // At exactly the threshold the user counts as away.
    idleSeconds_ = source_.secondsSinceLastInput();
    const bool idle = idleSeconds_ >= threshold;
    if (idle == isIdle_) return;
    // Stored before the callback runs, so isIdle() already gives the new answer inside it.
    isIdle_ = idle;
    if (auto report = onIdleChange) report(idle);
}

}  // namespace davezor
