/*
 * Counts lock requests instead of locking the screen.
 */
#pragma once

#include "platform/ScreenLocker.h"

namespace davezor {

class FakeScreenLocker final : public ScreenLocker {
public:
    void lock() override { ++lockCount; }
    int lockCount = 0;
};

}  // namespace davezor
