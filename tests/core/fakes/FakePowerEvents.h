#pragma once

#include "platform/PowerEvents.h"

namespace davezor {

// Sleep and wake on demand.
class FakePowerEvents final : public PowerEvents {
public:
    void sleep() { willSleep.emit(); }
    void wake() { didWake.emit(); }
};

}  // namespace davezor
