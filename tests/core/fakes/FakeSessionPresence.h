#pragma once

#include "platform/SessionPresence.h"

namespace davezor {

// A screen lock set by hand.
class FakeScreenLockState final : public ScreenLockState {
public:
    bool isLocked() const override { return locked_; }
    void set(bool locked) {
        if (locked == locked_) return;
        locked_ = locked;
        changed.emit();
    }

private:
    bool locked_ = false;
};

// Do Not Disturb set by hand; `silently` changes it without the signal, as a desktop that
// only answers when asked.
class FakeDoNotDisturbState final : public DoNotDisturbState {
public:
    bool isActive() const override { return active_; }
    void set(bool active) {
        if (active == active_) return;
        active_ = active;
        changed.emit();
    }
    void silently(bool active) { active_ = active; }

private:
    bool active_ = false;
};

}  // namespace davezor
