#pragma once

#include <QObject>
#include <memory>

#include "runtime/Scheduler.h"

namespace davezor {

struct TimerSet;

// The main loop's timers on Qt's event loop. A tick is never early; a tolerance only lets
// it come later, aligned with other timers' ticks to save wake-ups.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    std::unique_ptr<Timer> scheduleRepeating(Duration interval, Duration tolerance,
                                             Task tick) override;
    void after(Duration delay, Task task) override;
    void post(Task task) override;

private:
    QObject context_;
    std::shared_ptr<TimerSet> timers_;
};

}  // namespace davezor
