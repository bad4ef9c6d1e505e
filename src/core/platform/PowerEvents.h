#pragma once

#include "runtime/Signal.h"

namespace davezor {

// The machine going to sleep and coming back, delivered on the main thread. An
// implementation that cannot observe them simply never emits.
class PowerEvents {
public:
    virtual ~PowerEvents() = default;

    Signal<> willSleep;
    Signal<> didWake;
};

}  // namespace davezor
