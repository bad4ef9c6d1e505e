#include "QtScheduler.h"

#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace davezor {

namespace {

using Steady = std::chrono::steady_clock;

std::chrono::nanoseconds toNanoseconds(Duration seconds) {
    if (!(seconds > 0)) return std::chrono::nanoseconds(0);
    const double ns = std::ceil(seconds * 1e9);
    // A year is as good as forever for a timer, and keeps the arithmetic far from overflow.
    constexpr double year = 365.0 * 86400.0 * 1e9;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::min(ns, year)));
}

// How coarsely a tick with this tolerance may be aligned: the largest step that fits in it.
// Timers with similar tolerances land on the same boundaries and wake the process together.
std::chrono::nanoseconds alignmentFor(Duration tolerance) {
    using namespace std::chrono_literals;
    static constexpr std::array<std::chrono::milliseconds, 8> steps{1000ms, 500ms, 250ms, 100ms,
                                                                    50ms,   25ms,  10ms,  5ms};
    const auto allowed = toNanoseconds(tolerance);
    for (const auto step : steps) {
        if (step <= allowed) return step;
    }
    return std::chrono::nanoseconds(0);
}

// A repeating timer that never fires before its due time, and within its tolerance after
// it. Ticks are due at whole intervals from the start; one that comes late does not move
// the later ones, and ticks missed while the loop was busy come as one late tick, not a
// burst.
// Qt's coarse timers may fire up to 5 % early, so each tick is armed as a precise
// single shot at its (aligned) due time instead.
class QtTimer final : public Timer {
public:
    QtTimer(Duration interval, Duration tolerance, Scheduler::Task tick)
        : timer_(new QTimer),
          tick_(std::move(tick)),
          interval_(std::max(toNanoseconds(interval),
                             std::chrono::nanoseconds(std::chrono::milliseconds(1)))),
          alignment_(std::min(alignmentFor(tolerance), interval_)),
          due_(Steady::now() + interval_) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [this] { fired(); });
        arm();
    }
    ~QtTimer() override {
        invalidate();
        // Deleted later: we may be inside the timer's own timeout.
        timer_->disconnect();
        timer_->deleteLater();
    }
    void invalidate() override {
        valid_ = false;
        timer_->stop();
    }
    bool isValid() const override { return valid_; }

private:
    Steady::time_point aligned(Steady::time_point t) const {
        if (alignment_.count() <= 0) return t;
        const auto since = t.time_since_epoch();
        const auto rest = since % alignment_;
        return rest.count() == 0 ? t : t + (alignment_ - rest);
    }

    void arm() {
        const auto wait = aligned(due_) - Steady::now();
        // Whole milliseconds, rounded up: a precise timer then fires at or after the time.
        // QTimer counts in int; a longer wait is armed in parts (fired() re-arms early ones).
        const auto ms = std::min<std::chrono::milliseconds>(
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, Steady::duration::zero())),
            std::chrono::milliseconds(std::numeric_limits<int>::max()));
        timer_->start(ms);
    }

    void fired() {
        if (!valid_) return;
        const auto now = Steady::now();
        if (now < due_) {  // the event loop's clock ran ahead of ours: not yet
            arm();
            return;
        }
        // The next due time after now, on the grid of whole intervals.
        const auto missed = (now - due_) / interval_;
        due_ += interval_ * (missed + 1);
        arm();
        if (tick_) {
            auto run = tick_;  // the tick may destroy this timer
            run();
        }
    }

    QTimer* timer_;
    Scheduler::Task tick_;
    const std::chrono::nanoseconds interval_;
    const std::chrono::nanoseconds alignment_;
    Steady::time_point due_;
    bool valid_ = true;
};

}  // namespace

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default;

std::unique_ptr<Timer> QtScheduler::scheduleRepeating(Duration interval, Duration tolerance,
                                                      Task tick) {
    return std::make_unique<QtTimer>(interval, tolerance, std::move(tick));
}

void QtScheduler::after(Duration delay, Task task) {
    // Rounded up, so the task never runs before its delay is over.
    const auto ms = std::min<std::chrono::milliseconds>(
        std::chrono::ceil<std::chrono::milliseconds>(toNanoseconds(delay)),
        std::chrono::milliseconds(std::numeric_limits<int>::max()));
    QTimer::singleShot(ms, Qt::PreciseTimer, &context_, std::move(task));
}

void QtScheduler::post(Task task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

}  // namespace davezor
