#pragma once

#include <string>

#include "runtime/Clock.h"
#include "runtime/Signal.h"

namespace davezor {

class AppSettings;
class BreakEngine;
class StatsStore;

// The windows the application controller puts on screen. Every operation runs on the main
// thread, never fails and never reports an error: `show` and `pulse` do nothing while their
// windows are up, `hide` does nothing while nothing is shown. Windows that fade out are
// detached first, so a new `show` during a fade builds a new window.

// One full-screen break window per screen, bound to the engine and the settings.
class OverlayWindowController {
public:
    virtual ~OverlayWindowController() = default;
    // Builds one window per screen present now; the screen under the pointer gets the buttons.
    virtual void show(BreakEngine& engine, AppSettings& settings) = 0;
    // Closes every window at once; hasWindows() is false on return.
    virtual void hide() = 0;
    // A break is on screen.
    virtual bool hasWindows() const = 0;
    // A break is coming: get ready to show it quickly, showing nothing yet.
    virtual void prepare(BreakEngine& /*engine*/, AppSettings& /*settings*/) {}
    // A break may be started by hand soon (what offers it is open): get ready as for
    // `prepare`, but keep nothing loaded for longer than any closed window would.
    virtual void prepareBriefly(BreakEngine& /*engine*/, AppSettings& /*settings*/) {}
};

// The heads-up card in the top-right corner of the screen under the pointer.
class HeadsUpWindowController {
public:
    virtual ~HeadsUpWindowController() = default;
    virtual void show(BreakEngine& engine, AppSettings& settings) = 0;
    // Fades the card out.
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
};

// The countdown capsule beside the pointer or in the top-right corner. Once shown it
// follows the engine and the pointer by itself.
class FloatingCountdownWindowController {
public:
    virtual ~FloatingCountdownWindowController() = default;
    // `followsCursor` applies until the next hide.
    virtual void show(BreakEngine& engine, AppSettings& settings, bool followsCursor) = 0;
    // Closes at once, no fade.
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
};

// A short dimming of every screen that fades in, stays and fades out by itself.
class DimOverlayWindowController {
public:
    virtual ~DimOverlayWindowController() = default;
    // Ignored while a pulse is up; one asked for during the fade-out starts anew.
    virtual void pulse() = 0;
    virtual bool isPulsing() const = 0;
};

// One short notice in the top-right corner. The view looks `title` and `message` up in the
// translation table, so callers pass source texts (or already formatted texts).
class ToastWindowController {
public:
    virtual ~ToastWindowController() = default;
    // Replaces a toast on screen (its pending dismissal is cancelled) and hides itself
    // `duration` seconds later.
    virtual void show(const std::string& symbol, const std::string& title,
                      const std::string& message, Duration duration) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
};

// The one settings window, created on first use and brought to the front afterwards.
class SettingsWindowController {
public:
    virtual ~SettingsWindowController() = default;
    virtual void show(AppSettings& settings, StatsStore& stats, BreakEngine& engine) = 0;
};

// The screens being added, removed or rearranged, on the main thread. The controller
// rebuilds a break overlay that is up (hide, then show).
class DisplayEvents {
public:
    virtual ~DisplayEvents() = default;
    Signal<> screensChanged;
};

}  // namespace davezor
