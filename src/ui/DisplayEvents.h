#pragma once

#include <QObject>
#include <QScreen>

#include "platform/WindowControllers.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

// Screens added, removed or moved, reported once per burst on a later pass of the loop.
class QtDisplayEvents final : public QObject, public DisplayEvents {
    Q_OBJECT
public:
    explicit QtDisplayEvents(Scheduler& scheduler);
    ~QtDisplayEvents() override;

private:
    void watch(QScreen* screen);
    void changed();

    Scheduler& scheduler_;
    bool pending_ = false;
    Lifetime lifetime_;
};

}  // namespace davezor
