/*
 * Puts windows on a Wayland compositor's overlay layer by giving Qt's own wl_surface the layer
 * role. connect() asks the compositor for the protocol on a private event queue and returns either
 * the library's route, the one implemented here, or null. show() lets Qt create the surface,
 * attaches the role, commits its state and waits for the first configure before Qt draws. The role
 * lives in a child object of the window, which place() and release() find by its object name.
 * Later events are picked up by a timer that runs while such surfaces exist.
 */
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

// attachedTo() finds a window's role by this object name, so no other child of the window may
// carry it.
constexpr const char* attachedObjectName = "davezor-layer-surface";

QPlatformNativeInterface* native() {
    return QGuiApplication::platformNativeInterface();
}

void* resource(const char* name, QWindow* window) {
    return native() ? native()->nativeResourceForWindow(name, window) : nullptr;
}

// Null on other platforms, which is how connect() learns that there is nothing to do.
wl_display* qtDisplay() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || !native()) {
        return nullptr;
    }
    return static_cast<wl_display*>(native()->nativeResourceForIntegration("wl_display"));
}

// The layer role given by the shell itself, on Qt's own wl_surface.
class OwnLayerShell final : public LayerShell {
public:
    OwnLayerShell(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1* shell,
                  SystemLog* log);
    ~OwnLayerShell() override;

    const char* route() const override { return "own role"; }
    void prepare(QWindow* window) override;
    bool show(QWindow* window, Role role, QScreen* screen, int right, int top) override;

private:
    class Surface;
    void dispatch();
    void surfaceAdded();
    void surfaceRemoved();

    // The display is Qt's and only borrowed; the queue and the shell object are owned and
    // destroyed with this object.
    wl_display* display_;
    wl_event_queue* queue_;
    zwlr_layer_shell_v1* shell_;
    QTimer poll_;
    // Counts the living Surface objects; the timer runs only while it is above zero.
    int surfaces_ = 0;
};

// The layer role of one window, a child of it.
class OwnLayerShell::Surface final : public LayerShell::Attached {
public:
    Surface(OwnLayerShell* shell, QWindow* window, zwlr_layer_surface_v1* surface, bool fills)
        : Attached(window, fills), shell_(shell), window_(window), surface_(surface) {
        // libwayland keeps the pointer to the listener, so it must outlive the surface; being
        // static, one serves every window.
        static const zwlr_layer_surface_v1_listener listener{
            [](void* data, zwlr_layer_surface_v1* s, uint32_t serial, uint32_t w, uint32_t h) {
                static_cast<Surface*>(data)->configure(s, serial, w, h);
            },
            [](void* data, zwlr_layer_surface_v1*) { static_cast<Surface*>(data)->closed(); }};
        zwlr_layer_surface_v1_add_listener(surface_, &listener, this);
        if (OwnLayerShell* owner = shell_) owner->surfaceAdded();  // one read of the pointer
    }
    // Runs through release(), a failed show() or the window's own end. The shell is told only if
    // it still exists.
    ~Surface() override {
        if (surface_) zwlr_layer_surface_v1_destroy(surface_);
        if (OwnLayerShell* owner = shell_) owner->surfaceRemoved();
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool configured() const { return configured_; }
    zwlr_layer_surface_v1* handle() const { return surface_; }

    // The protocol takes the margins as top, right, bottom, left; the last two are for edges a
    // card is not anchored to. False means that the compositor has closed the surface.
    bool place(int right, int top) override {
        if (surface_ == nullptr) return false;
        zwlr_layer_surface_v1_set_margin(surface_, top, right, 0, 0);
        return true;
    }

private:
    void configure(zwlr_layer_surface_v1* s, uint32_t serial, uint32_t width, uint32_t height) {
        // The configure must be acknowledged before the next frame is committed. show() relies on
        // the flag below to know that the first one arrived.
        zwlr_layer_surface_v1_ack_configure(s, serial);
        configured_ = true;
        // A covering surface takes the size of its output, as the compositor gives it.
        QWindow* window = window_;  // one read of the guarded pointer
        // A zero in either direction leaves the size to the client, so the window keeps its own.
        // Cards are not resized here, since their content sets their size.
        if (fills() && width > 0 && height > 0 && window != nullptr) {
            const QSize size(static_cast<int>(width), static_cast<int>(height));
            if (window->size() != size) window->resize(size);
        }
    }
    void closed() {
        // The output went away: the surface shows nowhere any more.
        if (surface_) zwlr_layer_surface_v1_destroy(surface_);
        // Keeps the destructor from destroying the surface twice, and tells place() and the resize
        // handler that nothing is left to change.
        surface_ = nullptr;
        // This runs inside event dispatch. The hide is queued, so whatever it sets off happens
        // after the callback has returned.
        if (window_) QMetaObject::invokeMethod(window_, &QWindow::hide, Qt::QueuedConnection);
    }

    QPointer<OwnLayerShell> shell_;
    QPointer<QWindow> window_;
    zwlr_layer_surface_v1* surface_;
    bool configured_ = false;
};

OwnLayerShell::OwnLayerShell(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1* shell,
                             SystemLog* log)
    : LayerShell(log), display_(display), queue_(queue), shell_(shell) {
    // Later configures (a new output size) and closings are read while surfaces exist.
    poll_.setInterval(250);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] { dispatch(); });
}

OwnLayerShell::~OwnLayerShell() {
    poll_.stop();
    // The protocol has a destroy request from version 3 on. With an older binding only the
    // client's own proxy can be dropped.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(shell_)) >= 3) {
        zwlr_layer_shell_v1_destroy(shell_);
    } else {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
    }
    wl_display_flush(display_);
    // The shell object was bound on this queue, so the queue goes after it.
    wl_event_queue_destroy(queue_);
}

void OwnLayerShell::prepare(QWindow* window) {
    // With this flag Qt's Wayland plugin gives the surface no role of its own. A wl_surface can
    // hold only one, so this has to be set before show() makes the surface.
    window->setFlags(window->flags() | Qt::BypassWindowManagerHint);
}

// On failure the window is hidden again, the reason is logged and false is returned, so the caller
// can show it another way. On success the role stays with the window until release() or the
// window's end.
bool OwnLayerShell::show(QWindow* window, Role role, QScreen* screen, int right, int top) {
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
    // A null output leaves the choice of screen to the compositor.
    auto* output =
        screen != nullptr
            ? static_cast<wl_output*>(native()->nativeResourceForScreen("output", screen))
            : nullptr;
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        shell_, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, scopeOf(role));
    // The window owns this object as its parent. Its constructor adds the listener, which must be
    // there before the round trip below delivers the first configure.
    auto* owner = new Surface(this, window, layer, fills);
    if (fills) {
        zwlr_layer_surface_v1_set_anchor(
            layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Zero leaves both sizes to the compositor, which the protocol permits only with opposite
        // edges anchored, as they are here.
        zwlr_layer_surface_v1_set_size(layer, 0, 0);
        // Over panels too, ignoring the room they keep for themselves.
        zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    } else {
        zwlr_layer_surface_v1_set_anchor(
            layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Anchored at one corner, a size of zero would be a protocol error, hence at least 1.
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
        // With the role object as context, the handler is disconnected once the role is gone.
        QObject::connect(window, &QWindow::widthChanged, owner, resize);
        QObject::connect(window, &QWindow::heightChanged, owner, resize);
    }
    // 1 gives the surface the keyboard exclusively and 0 gives it none, so only the key cover
    // takes key presses.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, role == Role::keyCover ? 1 : 0);
    if (role == Role::dim) passPointerThrough(window);
    // This first commit must carry no buffer; it asks the compositor for the configure awaited
    // below.
    wl_surface_commit(surface);
    // The first configure must be acknowledged before Qt attaches its first frame.
    if (wl_display_roundtrip_queue(display_, queue_) < 0 || !owner->configured()) {
        // Deleting the role destroys the layer surface and lowers the surface count before the
        // window is hidden.
        delete owner;
        window->hide();
        fellBack("the compositor did not configure the layer surface");
        return false;
    }
    wl_display_flush(display_);
    return true;
}

void OwnLayerShell::surfaceAdded() {
    if (++surfaces_ == 1) poll_.start();
}

void OwnLayerShell::surfaceRemoved() {
    if (--surfaces_ == 0) poll_.stop();
}

void OwnLayerShell::dispatch() {
    // Runs only events that have already been read into our queue. It neither reads from the
    // connection nor blocks.
    wl_display_dispatch_queue_pending(display_, queue_);
}

// Searches the direct children only. Null means that the window has no layer role, for example
// because it is shown as a plain one.
LayerShell::Attached* attachedTo(QWindow* window) {
    if (window == nullptr) return nullptr;
    for (QObject* child : window->children()) {
        if (child->objectName() == QLatin1String(attachedObjectName)) {
            return dynamic_cast<LayerShell::Attached*>(child);
        }
    }
    return nullptr;
}

}  // namespace

namespace layer_shell_detail {

bool offered(wl_display* display, wl_event_queue* queue, zwlr_layer_shell_v1** bound) {
    // Made through a wrapper, the registry is on our queue from its first moment. Moving it there
    // afterwards could let early events land in Qt's queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);

    // Lives on the stack, which is enough because the registry is destroyed before this returns.
    struct Found {
        zwlr_layer_shell_v1** bound;
        bool listed = false;
    } found{bound};
    static const wl_registry_listener listener{
        [](void* data, wl_registry* r, uint32_t id, const char* interface, uint32_t version) {
            auto* f = static_cast<Found*>(data);
            if (f->listed || std::strcmp(interface, zwlr_layer_shell_v1_interface.name) != 0) {
                return;
            }
            // Only the first match counts. The version bound is the lower of the offered one and
            // 3: an offer of 4 gives 3, an offer of 1 stays 1.
            f->listed = true;
            if (f->bound == nullptr) return;
            // Version 3 can destroy the shell object; nothing newer is used.
            *f->bound = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(
                r, id, &zwlr_layer_shell_v1_interface, std::min<uint32_t>(version, 3)));
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry, &listener, &found);
    // The compositor lists its globals before it answers the round trip, so one is enough to know
    // whether the protocol is there.
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    if (!answered && bound != nullptr && *bound != nullptr) {
        zwlr_layer_shell_v1_destroy(*bound);
        *bound = nullptr;
    }
    return answered && found.listed;
}

#ifndef DAVEZOR_LAYER_SHELL_QT
// Used when the build leaves the library out; null sends connect() on to its own route.
std::unique_ptr<LayerShell> throughLayerShellQt(SystemLog*) {
    return nullptr;
}
#endif

}  // namespace layer_shell_detail

std::unique_ptr<LayerShell> LayerShell::connect(SystemLog* log) {
    wl_display* display = qtDisplay();
    if (display == nullptr) return nullptr;
    // Our own queue on Qt's connection: the globals and the layer surfaces' events come
    // here, and reading them never runs Qt's handlers out of turn.
    wl_event_queue* queue = wl_display_create_queue(display);
    zwlr_layer_shell_v1* shell = nullptr;
    if (auto library = layer_shell_detail::throughLayerShellQt(log)) {
        // The library binds the global itself; only whether there is one is asked here.
        const bool listed = layer_shell_detail::offered(display, queue, nullptr);
        // This queue served only the question above; the library's route does not use it.
        wl_event_queue_destroy(queue);
        return listed ? std::move(library) : nullptr;
    }
    if (!layer_shell_detail::offered(display, queue, &shell) || shell == nullptr) {
        if (shell) zwlr_layer_shell_v1_destroy(shell);
        wl_event_queue_destroy(queue);
        return nullptr;
    }
    // From here on the new object owns the queue and the shell object.
    return std::make_unique<OwnLayerShell>(display, queue, shell, log);
}

LayerShell::Attached::Attached(QWindow* window, bool fills) : QObject(window), fills_(fills) {
    setObjectName(QLatin1String(attachedObjectName));
}

// False tells the caller to position the window itself: it has no layer role, or the role covers a
// whole output. A closed surface still gives true, because setting a position would do nothing for
// it.
bool LayerShell::place(QWindow* window, int right, int top) {
    Attached* owner = attachedTo(window);
    if (owner == nullptr || owner->fills()) return false;
    if (!owner->place(right, top)) return true;  // shown nowhere any more
    // The margins take effect with the surface's next commit: Qt's next frame.
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
        quick->update();
    } else {
        window->requestUpdate();
    }
    return true;
}

// Does nothing for a window without a role. Otherwise the destructor gives the role back and
// removes the object from the window's children.
void LayerShell::release(QWindow* window) {
    delete attachedTo(window);
}

void LayerShell::fellBack(const char* why) const {
    if (log_ == nullptr) return;
    log_->write(LogLevel::debug, "windows",
                std::string("layer shell: ") + why + "; the window is shown as a plain one");
}

// Roles other than dim and card share the last name.
const char* LayerShell::scopeOf(Role role) {
    return role == Role::dim    ? "davezor-dim"
           : role == Role::card ? "davezor-card"
                                : "davezor-break";
}

// Must run before the surface's commit to take effect with it, as show() does. Without a surface
// or compositor the window keeps its input.
void LayerShell::passPointerThrough(QWindow* window) {
    auto* surface = static_cast<wl_surface*>(resource("surface", window));
    auto* compositor =
        native() ? static_cast<wl_compositor*>(native()->nativeResourceForIntegration("compositor"))
                 : nullptr;
    if (surface == nullptr || compositor == nullptr) return;
    // An empty input region, taken with the surface's next commit.
    wl_region* none = wl_compositor_create_region(compositor);
    // The compositor copies the region when it is set, so it can be destroyed right after.
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
}

}  // namespace davezor
