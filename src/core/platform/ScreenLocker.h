#pragma once

namespace davezor {

// Locks the screen at the start of a break.
class ScreenLocker {
public:
    virtual ~ScreenLocker() = default;
    // Locks the session, or puts the display to sleep when locking is not possible.
    // Returns at once; failures are silent. Main thread.
    virtual void lock() = 0;
};

}  // namespace davezor
