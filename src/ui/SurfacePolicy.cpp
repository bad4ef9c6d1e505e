#include "ui/SurfacePolicy.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

#include "platform/SystemLog.h"
#include "ui/Compositing.h"
#include "ui/LayerShell.h"
#include "ui/WindowPlacement.h"

namespace davezor {

namespace {

constexpr Qt::WindowFlags floatingBase = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
constexpr Qt::WindowFlags coverBase =
    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;

Qt::WindowFlags floating(Qt::WindowFlags type, bool clickThrough) {
    return floatingBase | type | (clickThrough ? Qt::WindowTransparentForInput : Qt::WindowFlags{});
}

Qt::WindowFlags covering(Qt::WindowFlags type, bool clickThrough) {
    return coverBase | type |
           (clickThrough ? Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                         : Qt::WindowFlags{});
}

// A screen-sized window: the break view asks for the full-screen state; the translucent
// dim pulse stays a screen-sized window, since some compositors put a black backdrop
// behind full-screen windows.
void showAsToplevel(QQuickView* view, QScreen* screen, SurfacePolicy::Cover what) {
    view->setScreen(screen);
    view->setGeometry(screen->geometry());
    if (what == SurfacePolicy::Cover::dim) {
        view->show();
    } else {
        view->showFullScreen();
    }
}

// Unmanaged X11 windows: no window manager can stack a full-screen application above them
// or move them; they simply take the screen's geometry.
// Through a window manager that keeps unmanaged windows below full-screen ones (weston's),
// the break view is a managed window in the full-screen state instead; the rest stays
// unmanaged and is hidden under a full-screen application there.
class OverrideRedirectSurfaces final : public SurfacePolicy {
public:
    explicit OverrideRedirectSurfaces(bool managedBreakView) : managedBreak_(managedBreakView) {}
    Kind kind() const override { return Kind::overrideRedirect; }
    std::string describe() const override {
        return managedBreak_ ? "X11 override-redirect, the break view managed full screen"
                             : "X11 override-redirect";
    }
    Qt::WindowFlags floatingFlags(bool clickThrough) const override {
        return floating(Qt::ToolTip, clickThrough);
    }
    Qt::WindowFlags coverFlags(bool clickThrough) const override {
        if (managedBreak_ && !clickThrough) return covering(Qt::Window, false);
        return covering(Qt::Window | Qt::BypassWindowManagerHint, clickThrough);
    }
    void cover(QQuickView* view, QScreen* screen, Cover what) override {
        if (!view->flags().testFlag(Qt::BypassWindowManagerHint)) {
            showAsToplevel(view, screen, what);
            return;
        }
        view->setScreen(screen);
        view->setGeometry(screen->geometry());
        view->show();
        view->raise();
    }
    void showFloating(QQuickView* view, FloatingStack::Kind kind, FloatingStack& stack) override {
        stack.add(kind, view);
        view->show();
    }
    void putAboveFloating(QWindow* window) const override { window->raise(); }
    bool keepsCovers() const override { return true; }
    bool fadesWindows() const override { return true; }
    // Not through XWayland, whose idea of the pointer is stale away from X windows.
    bool followsPointer() const override { return placement::pointerIsCurrent(); }
    bool leavesOutSmallWindows() const override { return false; }

private:
    bool managedBreak_;
};

// Overlay-layer surfaces: above full-screen windows and panels, the keyboard only for the
// break view in use.
class LayerSurfaces final : public SurfacePolicy {
public:
    explicit LayerSurfaces(std::unique_ptr<LayerShell> layers) : layers_(std::move(layers)) {}
    Kind kind() const override { return Kind::layerShell; }
    std::string describe() const override {
        return std::string("layer shell (") + layers_->route() + ")";
    }
    Qt::WindowFlags floatingFlags(bool clickThrough) const override {
        return floating(Qt::Tool, clickThrough);
    }
    Qt::WindowFlags coverFlags(bool clickThrough) const override {
        return covering(Qt::Tool, clickThrough);
    }
    void cover(QQuickView* view, QScreen* screen, Cover what) override {
        layers_->prepare(view);
        const LayerShell::Role role = what == Cover::keyBreak ? LayerShell::Role::keyCover
                                      : what == Cover::dim    ? LayerShell::Role::dim
                                                              : LayerShell::Role::cover;
        if (!layers_->show(view, role, screen)) showAsToplevel(view, screen, what);
    }
    void showFloating(QQuickView* view, FloatingStack::Kind kind, FloatingStack& stack) override {
        // The stack places a card surface by its margins once it has one.
        layers_->prepare(view);
        const bool shown = layers_->show(view, LayerShell::Role::card, nullptr);
        stack.add(kind, view);
        if (!shown) view->show();
    }
    void putAboveFloating(QWindow*) const override {}
    bool keepsCovers() const override { return false; }
    bool fadesWindows() const override { return false; }
    // A Wayland client learns where the pointer is only over its own windows.
    bool followsPointer() const override { return false; }
    bool leavesOutSmallWindows() const override { return false; }
    LayerShell* layerShell() const override { return layers_.get(); }

private:
    std::unique_ptr<LayerShell> layers_;
};

// Frameless tool windows that stay on top, as far as the window system lets them.
class Toplevels final : public SurfacePolicy {
public:
    explicit Toplevels(bool wayland) : wayland_(wayland) {}
    Kind kind() const override { return Kind::toplevels; }
    std::string describe() const override {
        return wayland_ ? "Wayland toplevels (no layer shell)" : "toplevels";
    }
    Qt::WindowFlags floatingFlags(bool clickThrough) const override {
        return floating(Qt::Tool, clickThrough);
    }
    Qt::WindowFlags coverFlags(bool clickThrough) const override {
        return covering(Qt::Tool, clickThrough);
    }
    void cover(QQuickView* view, QScreen* screen, Cover what) override {
        showAsToplevel(view, screen, what);
    }
    void showFloating(QQuickView* view, FloatingStack::Kind kind, FloatingStack& stack) override {
        stack.add(kind, view);
        view->show();
    }
    void putAboveFloating(QWindow*) const override {}
    bool keepsCovers() const override { return true; }
    bool fadesWindows() const override { return false; }
    bool followsPointer() const override { return !wayland_; }
    bool leavesOutSmallWindows() const override { return wayland_; }

private:
    bool wayland_;
};

}  // namespace

std::unique_ptr<SurfacePolicy> SurfacePolicy::choose(SystemLog* log) {
    const QString platform = QGuiApplication::platformName();
    std::unique_ptr<SurfacePolicy> policy;
    if (platform == QLatin1String("xcb")) {
        bool managed = unmanagedWindowsStayBelowFullScreen();
        if (managed && log != nullptr) {
            log->write(LogLevel::info, "windows",
                       "the X window manager keeps unmanaged windows below full-screen ones: "
                       "the break view is a full-screen window of its own; cards, the "
                       "countdown, the dimming and toasts are hidden under full screen");
        } else if (unmanagedWindowsGetNoKeyboard()) {
            managed = true;
            if (log != nullptr) {
                log->write(LogLevel::info, "windows",
                           "the compositor gives unmanaged X windows no keyboard: the break "
                           "view is a full-screen window of its own, activated again when "
                           "the focus leaves it");
            }
        }
        policy = std::make_unique<OverrideRedirectSurfaces>(managed);
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        if (auto layers = LayerShell::connect(log)) {
            policy = std::make_unique<LayerSurfaces>(std::move(layers));
        } else {
            if (log != nullptr) {
                log->write(LogLevel::debug, "windows",
                           "the compositor offers no zwlr_layer_shell_v1: windows are toplevels");
            }
            policy = std::make_unique<Toplevels>(true);
        }
    } else {
        policy = std::make_unique<Toplevels>(false);
    }
    if (log != nullptr) log->write(LogLevel::info, "windows", "surfaces: " + policy->describe());
    return policy;
}

}  // namespace davezor
