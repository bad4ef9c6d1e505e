#pragma once

#include <QWindow>
#include <memory>
#include <string>

#include "ui/FloatingStack.h"

class QQuickView;
class QScreen;

namespace davezor {

class LayerShell;
class SystemLog;

// How the shell's own windows (the break view, the dimming, cards, the capsule, toasts)
// reach the screen on one kind of session, chosen once by the runtime at the first
// window: unmanaged X11 windows (override-redirect), layer surfaces (a Wayland compositor
// with a layer shell), or plain toplevels (a Wayland compositor without one, or a platform
// with no window system). The policy owns the windows' flags, how they cover a screen, how
// they fade, whether the capsule follows the pointer and how the dimming stacks; the
// floating windows take their places from the floating stack on every kind.
class SurfacePolicy {
public:
    enum class Kind { overrideRedirect, layerShell, toplevels };
    // What covers a screen: the break view that takes the keyboard, the break view on the
    // other screens, the dim pulse (neither keyboard nor pointer).
    enum class Cover { keyBreak, break_, dim };

    virtual ~SurfacePolicy() = default;

    // The policy for the platform Qt runs on; the layer shell is asked for once here.
    static std::unique_ptr<SurfacePolicy> choose(SystemLog* log);

    virtual Kind kind() const = 0;
    // One line for the log and `davezor status`, e.g. "layer shell (layer-shell-qt)".
    virtual std::string describe() const = 0;

    // Cards, toasts and the capsule: no frame, no task-bar entry, never the focus.
    virtual Qt::WindowFlags floatingFlags(bool clickThrough) const = 0;
    // The windows that cover a whole screen, above full-screen applications and panels.
    virtual Qt::WindowFlags coverFlags(bool clickThrough) const = 0;

    // Shows `view` over the whole of `screen`.
    virtual void cover(QQuickView* view, QScreen* screen, Cover what) = 0;
    // Shows a card, toast or capsule in its place in `stack`.
    virtual void showFloating(QQuickView* view, FloatingStack::Kind kind, FloatingStack& stack) = 0;
    // Brings the dimming above the cards that came up with it, where the client stacks.
    virtual void putAboveFloating(QWindow* window) const = 0;

    // The break's windows are kept hidden for the next break (a layer role ends with the
    // surface: there they are made anew).
    virtual bool keepsCovers() const = 0;
    // The window's own opacity is blended by the window system (else the content fades).
    virtual bool fadesWindows() const = 0;
    // The capsule may follow the pointer: the pointer's place is known.
    virtual bool followsPointer() const = 0;
    // Cards, the capsule, the dimming and toasts are left out: as ordinary toplevels they
    // would take the keyboard from the user's window.
    virtual bool leavesOutSmallWindows() const = 0;

    // The compositor's layer shell, where this policy uses one.
    virtual LayerShell* layerShell() const { return nullptr; }
};

}  // namespace davezor
