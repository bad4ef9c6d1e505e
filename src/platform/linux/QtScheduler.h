#pragma once

#include <QObject>

#include "runtime/Scheduler.h"

namespace davezor {

// The main loop's timers on Qt's event loop. Timers with a tolerance use coarse timers,
// which let the system batch wake-ups.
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
};

}  // namespace davezor
