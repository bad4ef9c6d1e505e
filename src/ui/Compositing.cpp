#include "ui/Compositing.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace davezor {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool desktopComposites() {
    if (!onX11()) return true;  // Wayland always composites; offscreen does not matter
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return true;
    xcb_connection_t* c = x11->connection();
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    static constexpr char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return true;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}

void keepOffTaskbar(QWindow* window) {
    if (!onX11() || window == nullptr) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    // Qt keeps the states it finds on a window that is not mapped yet and adds its own.
    const xcb_atom_t states[2] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                        atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

namespace {

std::map<QString, QImage>& backdrops() {
    static std::map<QString, QImage> store;
    return store;
}

}  // namespace

QString BackdropStore::put(const QImage& image) {
    static unsigned next = 0;
    const QString name = QString::number(++next);
    backdrops()[name] = image;
    return name;
}

void BackdropStore::remove(const QString& name) {
    backdrops().erase(name);
}

QImage BackdropStore::get(const QString& name) {
    const auto it = backdrops().find(name);
    return it == backdrops().end() ? QImage() : it->second;
}

BackdropProvider::BackdropProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage BackdropProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const QImage image = BackdropStore::get(id);
    if (size) *size = image.size();
    return image;
}

}  // namespace davezor
