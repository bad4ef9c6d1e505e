#include "QtScheduler.h"

#include <QTimer>
#include <cmath>
#include <limits>

namespace davezor {

namespace {

int toMilliseconds(Duration seconds) {
    if (!(seconds > 0)) return 0;
    const double ms = std::round(seconds * 1000.0);
    if (ms > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

class QtTimer final : public Timer {
public:
    QtTimer(Duration interval, Duration tolerance, Scheduler::Task tick)
        : timer_(new QTimer), tick_(std::move(tick)) {
        timer_->setInterval(std::max(1, toMilliseconds(interval)));
        timer_->setTimerType(tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [this] {
            if (valid_ && tick_) {
                auto run = tick_;  // the tick may destroy this timer
                run();
            }
        });
        timer_->start();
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
    QTimer* timer_;
    Scheduler::Task tick_;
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
    QTimer::singleShot(toMilliseconds(delay), Qt::PreciseTimer, &context_, std::move(task));
}

void QtScheduler::post(Task task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

}  // namespace davezor
