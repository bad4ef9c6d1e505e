/*
 * Lets a test observe commands and play the status source. Commands only leave counts or recorded
 * lengths and do not change the status. setStatus() stores the new status before it signals, so an
 * observer that reads status() back gets the new value.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ControlTarget.h"
#include "runtime/Signal.h"

namespace davezor {

// Counts the actions and serves a status the test sets.
class FakeControlTarget final : public ControlTarget {
public:
    void toggleBreak() override { ++toggleBreakCount; }
    void togglePause() override { ++togglePauseCount; }
    void reset() override { ++resetCount; }
    void openPanel() override { ++openPanelCount; }
    void pauseFor(std::uint32_t seconds) override { pausedFor.push_back(seconds); }
    void pauseUntilTomorrow() override { ++pauseUntilTomorrowCount; }

    ControlStatus status() const override { return current; }
    Subscription observeStatus(std::function<void()> changed) override {
        return changed_.connect([changed = std::move(changed)] { changed(); });
    }

    // Replaces the status and tells the observers.
    void setStatus(ControlStatus s) {
        current = std::move(s);
        changed_.emit();
    }

    // A test may also assign this directly, but then the observers are not told.
    ControlStatus current;
    int toggleBreakCount = 0;
    int togglePauseCount = 0;
    int resetCount = 0;
    int openPanelCount = 0;
    // One entry per call, in call order.
    std::vector<std::uint32_t> pausedFor;
    int pauseUntilTomorrowCount = 0;

private:
    Signal<> changed_;
};

}  // namespace davezor
