#pragma once

#include <limits>

#include "platform/InputActivity.h"
#include "runtime/Clock.h"

namespace davezor {

// Key presses and drags on the test's clock. Until something is typed, the last input
// lies infinitely far back.
class FakeInputActivity final : public InputActivity {
public:
    explicit FakeInputActivity(const Clock& clock) : clock_(clock) {}

    // Keys go down without a pause from now until stopTyping().
    void startTyping() { typing_ = true; }
    void stopTyping() {
        typing_ = false;
        lastKey_ = clock_.now();
    }
    void keyDown() { lastKey_ = clock_.now(); }
    void leftDrag() { lastDrag_ = clock_.now(); }

    double secondsSinceLastKeyDown() const override {
        return typing_ ? 0.0 : clock_.now() - lastKey_;
    }
    double secondsSinceLastLeftDrag() const override { return clock_.now() - lastDrag_; }

private:
    static constexpr double never = -std::numeric_limits<double>::infinity();
    const Clock& clock_;
    bool typing_ = false;
    double lastKey_ = never;
    double lastDrag_ = never;
};

}  // namespace davezor
