#include "QtScheduler.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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

}  // namespace

class QtTimer;

// The repeating timers of one scheduler, so that a wake-up for one also serves the others
// that are due by then.
struct TimerSet {
    std::vector<QtTimer*> timers;

    // Posted tasks. One made while a tick runs is run when the tick is over, in the same
    // wake-up: a queued call would cost another pass of the loop and a write to wake it,
    // which for the clock's ticks was much of the idle program's time. Elsewhere the first
    // task of a batch queues one call that runs them all.
    std::vector<Scheduler::Task> posted;
    QObject* context = nullptr;
    bool flushQueued = false;
    int serving = 0;       // ticks running (nested loops inside one may start more)
    int servingLoop = -1;  // the event-loop level those ticks run at
    std::vector<QTimer*> inTimeout;  // timers whose timeout runs now (nested loops: several)

    void post(Scheduler::Task task);
    // Runs the tasks posted so far; those they post go to a later pass.
    void drain();
    // Runs `f` as a tick, then the tasks it posted.
    template <typename F>
    void serve(F&& f);
    // Runs, once each, the timers other than `woken` that are due at `now`.
    void serveDue(const QtTimer* woken, Steady::time_point now);
    // The earliest moment in [from, to] at which a timer held to a tighter tolerance than
    // `tolerance` fires anyway; `to` when there is none.
    Steady::time_point carrierIn(Steady::time_point from, Steady::time_point to,
                                 std::chrono::nanoseconds tolerance) const;
};

// A repeating timer that never fires before its due time, and within its tolerance after
// it. Ticks are due at whole intervals from the start; one that comes late does not move
// the later ones, and ticks missed while the loop was busy come as one late tick, not a
// burst.
// Qt's coarse timers may fire up to 5 % early, so each tick is armed as a precise timer at
// its (aligned) due time instead. A timer with room in its tolerance is armed to fire just
// after a tighter timer's tick within that room, and is run by that tick's wake-up: the
// process wakes once for both.
// The Qt timer repeats, and is left running while its next timeout is the one wanted: on
// a steady rhythm (the clock's) a tick then costs no unregistering and registering of a
// timer with the event dispatcher, which was a good part of an idle wake-up's work. (Qt
// does not run a timer inside its own timeout: a tick that runs an event loop of its own
// has its next tick when it returns; the other timers tick meanwhile.)
class QtTimer final : public Timer {
public:
    QtTimer(std::shared_ptr<TimerSet> set, Duration interval, Duration tolerance,
            Scheduler::Task tick)
        : set_(std::move(set)),
          timer_(new QTimer),
          tick_(std::move(tick)),
          interval_(std::max(toNanoseconds(interval),
                             std::chrono::nanoseconds(std::chrono::milliseconds(1)))),
          tolerance_(toNanoseconds(tolerance)),
          alignment_(std::min(alignmentFor(tolerance), interval_)),
          keepSlack_(std::clamp<std::chrono::nanoseconds>(
              tolerance_ / 10, std::chrono::milliseconds(1), std::chrono::milliseconds(10))),
          due_(Steady::now() + interval_) {
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [this] { fired(); });
        set_->timers.push_back(this);
        arm();
    }
    ~QtTimer() override {
        invalidate();
        std::erase(set_->timers, this);
        timer_->disconnect();
        // Inside the timer's own timeout it is deleted later; elsewhere at once, so that
        // none is left behind when the event loop has already ended (a quit by signal).
        if (std::find(set_->inTimeout.begin(), set_->inTimeout.end(), timer_) !=
            set_->inTimeout.end()) {
            timer_->deleteLater();
        } else {
            delete timer_;
        }
    }
    void invalidate() override {
        valid_ = false;
        timer_->stop();
    }
    bool isValid() const override { return valid_; }

    // When this timer's next ticks come, as far as it knows now.
    Steady::time_point nextTick() const { return firesAt_; }
    Steady::time_point tickAfter(Steady::time_point t) const {
        if (t <= firesAt_) return firesAt_;
        const auto steps = (t - due_ + interval_ - std::chrono::nanoseconds(1)) / interval_;
        return aligned(due_ + interval_ * std::max<std::int64_t>(steps, 0));
    }
    std::chrono::nanoseconds tolerance() const { return tolerance_; }
    bool isDue(Steady::time_point now) const { return valid_ && now >= due_; }

    // Runs the tick now, for a wake-up that came for another timer.
    void serve(Steady::time_point now) { run(now); }

private:
    Steady::time_point aligned(Steady::time_point t) const {
        if (alignment_.count() <= 0) return t;
        const auto since = t.time_since_epoch();
        const auto rest = since % alignment_;
        return rest.count() == 0 ? t : t + (alignment_ - rest);
    }

    void arm() {
        using namespace std::chrono_literals;
        auto at = aligned(due_);
        // Just after a tighter timer's tick in our room, its wake-up runs us first.
        if (tolerance_ > 2ms) {
            const auto carrier = set_->carrierIn(due_, due_ + tolerance_ - 2ms, tolerance_);
            if (carrier < due_ + tolerance_ - 2ms) at = carrier + 2ms;
        }
        firesAt_ = at;
        // The running Qt timer's next timeout is not early and late by less than the slack:
        // keep it. It repeats from its own timeouts, so it does not drift.
        if (timer_->isActive() && qtNext_ >= at && qtNext_ < at + keepSlack_) return;
        const auto now = Steady::now();
        const auto wait = at - now;
        // Whole milliseconds, rounded up: a precise timer then fires at or after the time.
        // QTimer counts in int; a longer wait is armed in parts (fired() re-arms early ones).
        auto ms = std::min<std::chrono::milliseconds>(
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, Steady::duration::zero())),
            std::chrono::milliseconds(std::numeric_limits<int>::max()));
        // A tick that came a little late re-arms for a whole interval, within the slack, so
        // that the Qt timer's period is the interval and the next ticks keep it.
        const auto period = std::chrono::ceil<std::chrono::milliseconds>(interval_);
        if (ms < period && period - wait < keepSlack_) ms = period;
        ms = std::max(ms, 1ms);
        timer_->start(ms);
        // Qt reads its clock after ours: its timeouts come at or after these.
        qtPeriod_ = ms;
        qtNext_ = now + ms;
    }

    void fired() {
        // Qt has set its next timeout one period on from this one (from now, when this one
        // came a period or more late; ours is then in the past and arm() starts it afresh).
        qtNext_ += qtPeriod_;
        if (!valid_) return;
        const auto now = Steady::now();
        if (now < due_) {  // the event loop's clock ran ahead of ours, or served already
            arm();
            return;
        }
        const std::shared_ptr<TimerSet> set = set_;  // the tick may destroy this timer
        set->inTimeout.push_back(timer_);
        set->serve([&] {
            run(now);
            set->serveDue(this, now);
        });
        set->inTimeout.pop_back();
    }

    void run(Steady::time_point now) {
        // The next due time after now, on the grid of whole intervals.
        const auto missed = (now - due_) / interval_;
        due_ += interval_ * (missed + 1);
        arm();
        if (tick_) {
            auto tick = tick_;  // the tick may destroy this timer
            tick();
        }
    }

    std::shared_ptr<TimerSet> set_;
    QTimer* timer_;
    Scheduler::Task tick_;
    const std::chrono::nanoseconds interval_;
    const std::chrono::nanoseconds tolerance_;
    const std::chrono::nanoseconds alignment_;
    // How much later than wanted the running Qt timer may fire and still be kept.
    const std::chrono::nanoseconds keepSlack_;
    Steady::time_point due_;
    Steady::time_point firesAt_{};
    // What the repeating Qt timer does as far as we know: its next timeout and its period.
    Steady::time_point qtNext_{};
    std::chrono::nanoseconds qtPeriod_{0};
    bool valid_ = true;
};

void TimerSet::post(Scheduler::Task task) {
    if (context == nullptr) return;  // the scheduler is gone, as a queued call would be
    posted.push_back(std::move(task));
    // Inside a tick (not in an event loop nested in one) the tick's end runs it.
    if (serving > 0 && QThread::currentThread()->loopLevel() == servingLoop) return;
    if (flushQueued) return;
    flushQueued = true;
    QMetaObject::invokeMethod(
        context,
        [this] {
            flushQueued = false;
            drain();
        },
        Qt::QueuedConnection);
}

void TimerSet::drain() {
    // Most ticks post nothing; an empty batch is not even built.
    if (posted.empty()) return;
    std::vector<Scheduler::Task> batch;
    batch.swap(posted);
    for (auto& task : batch) {
        if (task) task();
    }
}

template <typename F>
void TimerSet::serve(F&& f) {
    const int loop = QThread::currentThread()->loopLevel();
    const int outerLoop = servingLoop;
    ++serving;
    servingLoop = loop;
    f();
    --serving;
    servingLoop = outerLoop;
    // The tasks posted before or during this tick run now (also at the end of a tick in an
    // event loop nested in another); any they post, on a later pass.
    if (serving == 0 || loop != outerLoop) drain();
}

void TimerSet::serveDue(const QtTimer* woken, Steady::time_point now) {
    // A tick may create or destroy timers: work from a copy, and only on timers still here.
    const std::vector<QtTimer*> snapshot = timers;
    for (QtTimer* t : snapshot) {
        if (t == woken || std::find(timers.begin(), timers.end(), t) == timers.end()) continue;
        if (t->isDue(now)) t->serve(now);
    }
}

Steady::time_point TimerSet::carrierIn(Steady::time_point from, Steady::time_point to,
                                       std::chrono::nanoseconds tolerance) const {
    Steady::time_point best = to;
    for (const QtTimer* t : timers) {
        if (!t->isValid() || !(t->tolerance() < tolerance)) continue;
        const auto at = t->tickAfter(from);
        if (at >= from && at < best) best = at;
    }
    return best;
}

QtScheduler::QtScheduler() : timers_(std::make_shared<TimerSet>()) {
    timers_->context = &context_;
}

QtScheduler::~QtScheduler() {
    // Timers may outlive us (dropped later by their owners); posting then goes nowhere.
    timers_->context = nullptr;
    timers_->posted.clear();
}

std::unique_ptr<Timer> QtScheduler::scheduleRepeating(Duration interval, Duration tolerance,
                                                      Task tick) {
    return std::make_unique<QtTimer>(timers_, interval, tolerance, std::move(tick));
}

void QtScheduler::after(Duration delay, Task task) {
    // Rounded up, so the task never runs before its delay is over.
    const auto ms = std::min<std::chrono::milliseconds>(
        std::chrono::ceil<std::chrono::milliseconds>(toNanoseconds(delay)),
        std::chrono::milliseconds(std::numeric_limits<int>::max()));
    QTimer::singleShot(ms, Qt::PreciseTimer, &context_,
                       [set = timers_, task = std::move(task)] { set->serve(task); });
}

void QtScheduler::post(Task task) {
    timers_->post(std::move(task));
}

}  // namespace davezor
