// The layer role through KDE's layer-shell-qt, where the build found it.
#include <LayerShellQt/window.h>

#include <QMargins>
#include <QScreen>
#include <QWindow>

#include "ui/LayerShell.h"

namespace davezor {

namespace {

class LayerShellQtRole final : public LayerShell {
public:
    explicit LayerShellQtRole(SystemLog* log) : LayerShell(log) {}

    const char* route() const override { return "layer-shell-qt"; }

    void prepare(QWindow* window) override {
        // The library gives the window its shell integration here, on the native window it
        // creates; Qt then makes a layer surface of it, not a toplevel, when it is shown.
        // No BypassWindowManagerHint: Qt would make that no surface with a role at all.
        window->setFlags(window->flags() & ~Qt::BypassWindowManagerHint);
        LayerShellQt::Window::get(window);
    }

    bool show(QWindow* window, Role role, QScreen* screen, int right, int top) override {
        using W = LayerShellQt::Window;
        W* layer = W::get(window);
        if (layer == nullptr) {
            fellBack("layer-shell-qt gave the window no layer surface");
            return false;
        }
        const bool fills = role != Role::card;
        layer->setLayer(W::LayerOverlay);
        layer->setScope(QString::fromLatin1(scopeOf(role)));
        if (fills) {
            if (screen) {
                window->setScreen(screen);
                window->setGeometry(screen->geometry());
            }
            layer->setScreenConfiguration(screen != nullptr ? W::ScreenFromQWindow
                                                            : W::ScreenFromCompositor);
            layer->setAnchors(
                W::Anchors(W::AnchorTop | W::AnchorBottom | W::AnchorLeft | W::AnchorRight));
            // Over panels too, ignoring the room they keep for themselves.
            layer->setExclusiveZone(-1);
        } else {
            // A card on the output the compositor chooses (usually the one in use).
            layer->setScreenConfiguration(W::ScreenFromCompositor);
            layer->setAnchors(W::Anchors(W::AnchorTop | W::AnchorRight));
            layer->setMargins(QMargins(0, top, right, 0));
        }
        layer->setKeyboardInteractivity(role == Role::keyCover ? W::KeyboardInteractivityExclusive
                                                               : W::KeyboardInteractivityNone);
        // The output going away closes the window, as it hides it on the other route.
        layer->setCloseOnDismissed(true);
        new Surface(window, layer, fills);
        window->show();
        if (role == Role::dim) passPointerThrough(window);
        return true;
    }

private:
    class Surface final : public Attached {
    public:
        Surface(QWindow* window, LayerShellQt::Window* layer, bool fills)
            : Attached(window, fills), layer_(layer) {}
        bool place(int right, int top) override {
            if (!layer_) return false;
            layer_->setMargins(QMargins(0, top, right, 0));
            return true;
        }

    private:
        QPointer<LayerShellQt::Window> layer_;
    };
};

}  // namespace

namespace layer_shell_detail {

std::unique_ptr<LayerShell> throughLayerShellQt(SystemLog* log) {
    return std::make_unique<LayerShellQtRole>(log);
}

}  // namespace layer_shell_detail

}  // namespace davezor
