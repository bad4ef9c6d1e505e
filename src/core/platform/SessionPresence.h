#pragma once

#include "runtime/Signal.h"

namespace davezor {

// Whether the session's screen is locked (or its screen saver running), delivered on the
// main thread. An implementation that cannot tell answers false and never emits.
class ScreenLockState {
public:
    virtual ~ScreenLockState() = default;
    virtual bool isLocked() const = 0;
    // After every change of isLocked().
    Signal<> changed;
};

// Whether the desktop's Do Not Disturb is on, delivered on the main thread. Where no
// desktop says, it is off and never changes.
class DoNotDisturbState {
public:
    virtual ~DoNotDisturbState() = default;
    virtual bool isActive() const = 0;
    // After every change of isActive().
    Signal<> changed;
};

}  // namespace davezor
