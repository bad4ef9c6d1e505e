/*
 * Asks the X server and its window manager, over Qt's own xcb connection, how windows are blended,
 * stacked and given the keyboard, and sets the taskbar state and input shape of windows. The
 * queries block for a reply that has to be freed here. Without the xcb platform or a connection
 * they give a fixed answer: true for blending, false or nothing for the rest. A second part keeps
 * pictures in one process-wide map: put() hands out a name, and the image provider looks the
 * picture up by that name.
 */
#include "ui/Compositing.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QtMath>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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
    // The 1 asks for the atom only if it already exists. No atom means that no client has used the
    // name yet, so nobody can own the selection.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    // A failed request counts like a missing connection: blending is assumed.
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

namespace {

// Looks a name up without creating it. XCB_ATOM_NONE stands for an unknown name as well as for a
// failed request; freeing a null reply does nothing, so one path serves both.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// The CARDINAL values of a property on the root window.
std::vector<std::uint32_t> rootCardinals(xcb_connection_t* c, xcb_window_t root, const char* name) {
    std::vector<std::uint32_t> values;
    const xcb_atom_t atom = internAtom(c, name);
    if (atom == XCB_ATOM_NONE) return values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
    if (reply == nullptr) return values;
    // An absent property has format 0, and one of another type comes back without a value, so both
    // end in an empty list.
    if (reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 16 bytes make 4 values. They lie inside the reply and must be
        // copied out before it is freed.
        const int n = xcb_get_property_value_length(reply) / 4;
        values.assign(data, data + std::max(0, n));
    }
    std::free(reply);
    return values;
}

// The name the window manager gives itself (_NET_WM_NAME of its _NET_SUPPORTING_WM_CHECK
// window); empty without one.
std::string windowManagerName(xcb_connection_t* c, xcb_window_t root) {
    // The root window names a check window, and that window carries the name, so this takes two
    // round trips. If the first yields no window, the second is not sent.
    xcb_window_t check = XCB_NONE;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, internAtom(c, "_NET_SUPPORTING_WM_CHECK"),
                            XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    if (r != nullptr && r->format == 32 && xcb_get_property_value_length(r) >= 4) {
        check = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    }
    std::free(r);
    if (check == XCB_NONE) return {};
    std::string name;
    r = xcb_get_property_reply(c,
                               xcb_get_property(c, 0, check, internAtom(c, "_NET_WM_NAME"),
                                                internAtom(c, "UTF8_STRING"), 0, 256),
                               nullptr);
    if (r != nullptr && r->format == 8) {
        // The bytes have no terminating zero, so the length must be passed along.
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<std::size_t>(xcb_get_property_value_length(r)));
    }
    std::free(r);
    return name;
}

}  // namespace

bool unmanagedWindowsStayBelowFullScreen() {
    if (!onX11()) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return false;
    return windowManagerName(c, screen->root) == "Weston WM";
}

bool throughXWayland() {
    // The first call settles the answer for the life of the process. Made before Qt has picked its
    // platform, it would fix the answer at false.
    static const bool xwayland = onX11() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return xwayland;
}

bool unmanagedWindowsGetNoKeyboard() {
    // On an X server of its own Mutter hands the keyboard to whichever X window asks.
    if (!throughXWayland()) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return false;
    const std::string name = windowManagerName(c, screen->root);
    // The first name must match exactly; rfind at position 0 tests for a prefix, so a name with
    // more text after "Mutter" matches too.
    return name == "GNOME Shell" || name.rfind("Mutter", 0) == 0;
}

std::optional<QRect> desktopWorkArea() {
    if (!onX11()) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return std::nullopt;
    // Four values per desktop: x, y, width and height. Desktop 2 therefore starts at index 8.
    const std::vector<std::uint32_t> areas = rootCardinals(c, screen->root, "_NET_WORKAREA");
    const std::vector<std::uint32_t> current =
        rootCardinals(c, screen->root, "_NET_CURRENT_DESKTOP");
    std::size_t desktop = current.empty() ? 0 : current[0];
    // A window manager may list fewer areas than desktops. With 4 values and desktop 2, 12 would
    // be needed, so the first area is used. The check below then covers the case where not even
    // that one is complete.
    if ((desktop + 1) * 4 > areas.size()) desktop = 0;
    if (areas.size() < 4) return std::nullopt;
    // X11 reports device pixels; Qt places windows in device-independent ones.
    const qreal ratio = qGuiApp->devicePixelRatio() > 0 ? qGuiApp->devicePixelRatio() : 1.0;
    // Fractions are cut off: 1080 at a ratio of 1.5 gives 720, and 27 at 1.25 gives 21.
    const auto scaled = [ratio](std::uint32_t v) { return static_cast<int>(v / ratio); };
    const QRect area(scaled(areas[desktop * 4]), scaled(areas[desktop * 4 + 1]),
                     scaled(areas[desktop * 4 + 2]), scaled(areas[desktop * 4 + 3]));
    if (area.isEmpty()) return std::nullopt;
    return area;
}

void keepOffTaskbar(QWindow* window) {
    if (!onX11() || window == nullptr) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    // Unlike internAtom(), this creates a missing atom, so the states can be written even if no
    // other client has used their names yet.
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    // Qt keeps the states it finds on a window that is not mapped yet and adds its own.
    const xcb_atom_t states[2] = {atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                  atom("_NET_WM_STATE_SKIP_PAGER")};
    // Appending leaves states that are already on the window in place. winId() creates the native
    // window if there is none yet, so this works before the first show.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                        atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    // xcb buffers requests, and nothing here waits for a reply that would push them out.
    xcb_flush(c);
}

void setInputRegion(QWindow* window, const QRegion& region) {
    if (window == nullptr) return;
    if (!onX11()) {
        // A mask is the input region there; the surface is still drawn whole.
        window->setMask(region);
        return;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    // This reply belongs to the connection's cache and must not be freed.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (shape == nullptr || !shape->present) return;
    // Qt's own mask would be the bounding shape, which also cuts away what is drawn.
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
        // Rounds outward so that no partly covered pixel is lost. QRect's right() is the last
        // pixel inside, hence the +1 and -1: left 3 and width 5 at a ratio of 1.5 span 4.5 to 12,
        // which becomes pixels 4 to 11, a width of 8.
        const QRect device(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
                           QPoint(qCeil((r.right() + 1) * ratio) - 1,
                                  qCeil((r.bottom() + 1) * ratio) - 1));
        rects.push_back({static_cast<std::int16_t>(device.x()),
                         static_cast<std::int16_t>(device.y()),
                         static_cast<std::uint16_t>(device.width()),
                         static_cast<std::uint16_t>(device.height())});
    }
    // Replaces the earlier input shape as a whole. An empty region sends no rectangles, and the
    // window then takes no pointer input at all.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
}

namespace {

std::map<QString, QImage>& backdrops() {
    static std::map<QString, QImage> store;
    return store;
}

}  // namespace

QString BackdropStore::put(const QImage& image) {
    // Names count up from "1" and a removed one is not handed out again, so an old name does not
    // lead to a newer picture.
    static unsigned next = 0;
    const QString name = QString::number(++next);
    backdrops()[name] = image;
    return name;
}

void BackdropStore::remove(const QString& name) {
    backdrops().erase(name);
}

// An unknown or removed name gives a null image, which requestImage() passes on with a size of 0
// by 0.
QImage BackdropStore::get(const QString& name) {
    const auto it = backdrops().find(name);
    return it == backdrops().end() ? QImage() : it->second;
}

BackdropProvider::BackdropProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

// The requested size is ignored: the picture is returned, and its size reported, as it was stored.
QImage BackdropProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const QImage image = BackdropStore::get(id);
    if (size) *size = image.size();
    return image;
}

}  // namespace davezor
