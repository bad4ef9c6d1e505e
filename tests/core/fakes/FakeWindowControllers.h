/*
 * Replaces windows with flags and counters. For the overlay, heads-up and countdown windows,
 * show() counts each call but stops there if the window is already up, so `builds` counts only the
 * changes from hidden to shown, and hide() makes the next show() build again. The dim overlay
 * follows the same pattern with pulse() and finish(). Toasts differ: each one is recorded, even
 * over another.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WindowControllers.h"

namespace davezor {

// Window controllers that keep the shown state by the same rules as the real ones and
// record every call, for the controller's tests.

class FakeOverlayWindowController final : public OverlayWindowController {
public:
    // Show, show, hide, show gives 3 in showCalls and 2 in builds.
    void show(BreakEngine& engine, AppSettings&) override {
        ++showCalls;
        if (shown) return;
        shown = true;
        ++builds;
        // Not owned, and set only when windows go up: a repeated show() with another engine leaves
        // it as it was, and hide() does not clear it.
        lastEngine = &engine;
    }
    void hide() override {
        // Counts also when nothing is shown.
        ++hideCalls;
        shown = false;
    }
    bool hasWindows() const override { return shown; }
    // Preparing is only counted; it does not make hasWindows() true.
    void prepare(BreakEngine&, AppSettings&) override { ++prepareCalls; }
    void prepareBriefly(BreakEngine&, AppSettings&) override { ++briefPrepareCalls; }

    bool shown = false;
    int showCalls = 0;
    int prepareCalls = 0;
    int briefPrepareCalls = 0;
    int builds = 0;  // shows that put windows up
    int hideCalls = 0;
    BreakEngine* lastEngine = nullptr;
};

class FakeHeadsUpWindowController final : public HeadsUpWindowController {
public:
    void show(BreakEngine&, AppSettings&) override {
        ++showCalls;
        if (shown) return;
        shown = true;
        ++builds;
    }
    void hide() override {
        ++hideCalls;
        shown = false;
    }
    bool isShown() const override { return shown; }

    bool shown = false;
    int showCalls = 0;
    int builds = 0;
    int hideCalls = 0;
};

class FakeFloatingCountdownWindowController final : public FloatingCountdownWindowController {
public:
    void show(BreakEngine&, AppSettings&, bool follows) override {
        ++showCalls;
        if (shown) return;
        shown = true;
        // Read only when the window goes up. To change it, the window must be hidden and shown
        // again.
        followsCursor = follows;
        ++builds;
    }
    void hide() override {
        ++hideCalls;
        shown = false;
    }
    bool isShown() const override { return shown; }

    bool shown = false;
    bool followsCursor = false;
    int showCalls = 0;
    int builds = 0;
    int hideCalls = 0;
};

class FakeDimOverlayWindowController final : public DimOverlayWindowController {
public:
    void pulse() override {
        ++pulseCalls;
        // A pulse lasts until the test calls finish(). Pulse, pulse, finish, pulse gives 3 in
        // pulseCalls and 2 in pulses.
        if (pulsing) return;
        pulsing = true;
        ++pulses;
    }
    bool isPulsing() const override { return pulsing; }
    // What the real controller's fade-out does after its 3 s.
    void finish() { pulsing = false; }

    bool pulsing = false;
    int pulseCalls = 0;
    int pulses = 0;  // pulses actually started
};

class FakeToastWindowController final : public ToastWindowController {
public:
    struct Toast {
        std::string symbol;
        std::string title;
        std::string message;
        Duration duration = 0;
        bool operator==(const Toast&) const = default;
    };

    void show(const std::string& symbol, const std::string& title, const std::string& message,
              Duration duration) override {
        shown = true;
        // The duration is only recorded: no timer runs, and the toast counts as shown until
        // hide().
        toasts.push_back({symbol, title, message, duration});
        // Entries line up with `toasts` by index only if `now` is set before the first toast.
        if (now) shownAt.push_back(now());
    }
    void hide() override {
        ++hideCalls;
        shown = false;
    }
    bool isShown() const override { return shown; }

    bool shown = false;
    std::vector<Toast> toasts;  // every toast shown, oldest first
    int hideCalls = 0;
    std::function<double()> now;  // when set, the time of each toast goes to shownAt
    std::vector<double> shownAt;
};

// Keeps no shown state, so a repeated show() counts like the first.
class FakeSettingsWindowController final : public SettingsWindowController {
public:
    void show(AppSettings&, StatsStore&, BreakEngine&) override { ++showCalls; }
    int showCalls = 0;
};

class FakeDisplayEvents final : public DisplayEvents {
public:
    void change() { screensChanged(); }
};

}  // namespace davezor
