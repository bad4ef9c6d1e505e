/*
 * Returns the idle time a test has set and counts how often it was asked.
 */
#pragma once

#include "platform/IdleTimeSource.h"

namespace davezor {

// Idle seconds set by hand.
class FakeIdleTimeSource final : public IdleTimeSource {
public:
    void setSeconds(double s) { seconds_ = s; }
    int samples() const { return samples_; }
    double secondsSinceLastInput() const override {
        ++samples_;
        return seconds_;
    }

private:
    double seconds_ = 0.0;
    // Mutable because the const query raises it.
    mutable int samples_ = 0;
};

}  // namespace davezor
