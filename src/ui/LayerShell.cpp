#include "ui/LayerShell.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include <string>

#include "platform/SystemLog.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace davezor {

namespace {

constexpr const char* surfaceObjectName = "davezor-layer-surface";

QPlatformNativeInterface* native() {
    return QGuiApplication::platformNativeInterface();
}

void* resource(const char* name, QWindow* window) {
    return native() ? native()->nativeResourceForWindow(name, window) : nullptr;
}

}  // namespace

// The layer role of one window, a child of it.
class LayerShell::Surface final : public QObject {
public:
    Surface(LayerShell* shell, QWindow* window, zwlr_layer_surface_v1* surface, bool fills)
        : QObject(window), shell_(shell), window_(window), surface_(surface), fills_(fills) {
        setObjectName(QLatin1String(surfaceObjectName));
        static const zwlr_layer_surface_v1_listener listener{
            [](void* data, zwlr_layer_surface_v1* s, uint32_t serial, uint32_t w, uint32_t h) {
                static_cast<Surface*>(data)->configure(s, serial, w, h);
            },
            [](void* data, zwlr_layer_surface_v1*) { static_cast<Surface*>(data)->closed(); }};
        zwlr_layer_surface_v1_add_listener(surface_, &listener, this);
        if (shell_) shell_->surfaceAdded();
    }
    ~Surface() override {
        if (surface_) zwlr_layer_surface_v1_destroy(surface_);
        if (shell_) shell_->surfaceRemoved();
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool configured() const { return configured_; }
    bool fills() const { return fills_; }
    zwlr_layer_surface_v1* handle() const { return surface_; }

private:
    void configure(zwlr_layer_surface_v1* s, uint32_t serial, uint32_t width, uint32_t height) {
        zwlr_layer_surface_v1_ack_configure(s, serial);
        configured_ = true;
        // A covering surface takes the size of its output, as the compositor gives it.
        QWindow* window = window_;  // one read of the guarded pointer
        if (fills_ && width > 0 && height > 0 && window != nullptr) {
            const QSize size(static_cast<int>(width), static_cast<int>(height));
            if (window->size() != size) window->resize(size);
        }
    }
    void closed() {
        // The output went away: the surface shows nowhere any more.
        if (surface_) zwlr_layer_surface_v1_destroy(surface_);
        surface_ = nullptr;
        if (window_) QMetaObject::invokeMethod(window_, &QWindow::hide, Qt::QueuedConnection);
    }

    QPointer<LayerShell> shell_;
    QPointer<QWindow> window_;
    zwlr_layer_surface_v1* surface_;
    bool fills_;
    bool configured_ = false;
};

std::unique_ptr<LayerShell> LayerShell::connect(SystemLog* log) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !native()) {
        return nullptr;
    }
    auto* display =
        static_cast<wl_display*>(native()->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) return nullptr;
    // Our own queue on Qt's connection: the globals and the layer surfaces' events come
    // here, and reading them never runs Qt's handlers out of turn.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);

    zwlr_layer_shell_v1* shell = nullptr;
    static const wl_registry_listener listener{
        [](void* data, wl_registry* r, uint32_t id, const char* interface, uint32_t version) {
            auto** found = static_cast<zwlr_layer_shell_v1**>(data);
            if (*found || std::strcmp(interface, zwlr_layer_shell_v1_interface.name) != 0) return;
            // Version 3 can destroy the shell object; nothing newer is used.
            *found = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
                r, id, &zwlr_layer_shell_v1_interface, std::min<uint32_t>(version, 3)));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &shell);
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    if (!answered || shell == nullptr) {
        if (shell) zwlr_layer_shell_v1_destroy(shell);
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    return std::unique_ptr<LayerShell>(new LayerShell(display, queue, shell, log));
}

LayerShell::LayerShell(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1* shell,
                       SystemLog* log)
    : log_(log), display_(display), queue_(queue), shell_(shell) {
    // Later configures (a new output size) and closings are read while surfaces exist.
    poll_.setInterval(250);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] { dispatch(); });
}

LayerShell::~LayerShell() {
    poll_.stop();
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(shell_)) >= 3) {
        zwlr_layer_shell_v1_destroy(shell_);
    } else {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
    }
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
}

void LayerShell::prepare(QWindow* window) {
    window->setFlags(window->flags() | Qt::BypassWindowManagerHint);
}

bool LayerShell::show(QWindow* window, Role role, QScreen* screen, int right, int top) {
    const bool fills = role != Role::card;
    if (screen) {
        window->setScreen(screen);
        if (fills) window->setGeometry(screen->geometry());
    }
    // Qt makes the surface without a role and draws into it on a later pass of the loop.
    window->show();
    auto* surface = static_cast<wl_surface*>(resource("surface", window));
    if (surface == nullptr) {
        window->hide();
        fellBack("Qt made no wl_surface for the window");
        return false;
    }
    auto* output = screen != nullptr
                       ? static_cast<wl_output*>(native()->nativeResourceForScreen("output", screen))
                       : nullptr;
    const char* name = role == Role::dim    ? "davezor-dim"
                       : role == Role::card ? "davezor-card"
                                            : "davezor-break";
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        shell_, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, name);
    auto* owner = new Surface(this, window, layer, fills);
    if (fills) {
        zwlr_layer_surface_v1_set_anchor(
            layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(layer, 0, 0);
        // Over panels too, ignoring the room they keep for themselves.
        zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    } else {
        zwlr_layer_surface_v1_set_anchor(
            layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(layer, static_cast<uint32_t>(std::max(1, window->width())),
                                       static_cast<uint32_t>(std::max(1, window->height())));
        zwlr_layer_surface_v1_set_margin(layer, top, right, 0, 0);
        // A card grows with its content; the new size goes with Qt's next frame.
        const auto resize = [window, owner] {
            if (owner->handle() == nullptr) return;
            zwlr_layer_surface_v1_set_size(owner->handle(),
                                           static_cast<uint32_t>(std::max(1, window->width())),
                                           static_cast<uint32_t>(std::max(1, window->height())));
        };
        QObject::connect(window, &QWindow::widthChanged, owner, resize);
        QObject::connect(window, &QWindow::heightChanged, owner, resize);
    }
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, role == Role::keyCover ? 1 : 0);
    if (role == Role::dim) {
        // Clicks go through to the windows below.
        auto* compositor = static_cast<wl_compositor*>(
            native()->nativeResourceForIntegration("compositor"));
        if (compositor != nullptr) {
            wl_region* none = wl_compositor_create_region(compositor);
            wl_surface_set_input_region(surface, none);
            wl_region_destroy(none);
        }
    }
    wl_surface_commit(surface);
    // The first configure must be acknowledged before Qt attaches its first frame.
    if (wl_display_roundtrip_queue(display_, queue_) < 0 || !owner->configured()) {
        delete owner;
        window->hide();
        fellBack("the compositor did not configure the layer surface");
        return false;
    }
    wl_display_flush(display_);
    return true;
}

namespace {

template <class Surface>
Surface* surfaceOf(QWindow* window) {
    if (window == nullptr) return nullptr;
    for (QObject* child : window->children()) {
        if (child->objectName() == QLatin1String(surfaceObjectName)) {
            return dynamic_cast<Surface*>(child);
        }
    }
    return nullptr;
}

}  // namespace

bool LayerShell::place(QWindow* window, int right, int top) {
    Surface* owner = surfaceOf<Surface>(window);
    if (owner == nullptr || owner->fills()) return false;
    if (owner->handle() == nullptr) return true;  // shown nowhere any more
    zwlr_layer_surface_v1_set_margin(owner->handle(), top, right, 0, 0);
    // The margins take effect with the surface's next commit: Qt's next frame.
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
        quick->update();
    } else {
        window->requestUpdate();
    }
    return true;
}

void LayerShell::release(QWindow* window) {
    delete surfaceOf<Surface>(window);
}

void LayerShell::fellBack(const char* why) const {
    if (log_ == nullptr) return;
    log_->write(LogLevel::debug, "windows",
                std::string("layer shell: ") + why + "; the window is shown as a plain one");
}

void LayerShell::surfaceAdded() {
    if (++surfaces_ == 1) poll_.start();
}

void LayerShell::surfaceRemoved() {
    if (--surfaces_ == 0) poll_.stop();
}

void LayerShell::dispatch() {
    wl_display_dispatch_queue_pending(display_, queue_);
}

}  // namespace davezor
