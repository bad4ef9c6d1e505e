#include "platform/linux/x11/X11Focus.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace davezor {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Connection connect(const std::string& display) {
    Connection c(xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr));
    if (c && xcb_connection_has_error(c.get()) != 0) c.reset();
    return c;
}

// An empty append to a property of a window made for it; the server stamps the event
// it sends back with its time.
std::optional<std::uint32_t> timeOf(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return std::nullopt;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, w, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    std::optional<std::uint32_t> time;
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        const bool stamped = (ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                             reinterpret_cast<xcb_property_notify_event_t*>(ev)->window == w;
        if (stamped) time = reinterpret_cast<xcb_property_notify_event_t*>(ev)->time;
        std::free(ev);
        if (stamped) break;
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    return time;
}

}  // namespace

std::optional<std::uint32_t> X11Focus::serverTime() const {
    const Connection c = connect(display_);
    if (!c) return std::nullopt;
    return timeOf(c.get());
}

bool X11Focus::give(std::uint32_t window) const {
    const Connection c = connect(display_);
    if (!c) return false;
    const std::optional<std::uint32_t> now = timeOf(c.get());
    if (!now) return false;
    // PointerRoot would hand the keyboard to whatever is under the pointer when the window
    // goes; Parent keeps it with the window's own parent, the root.
    if (xcb_generic_error_t* e = xcb_request_check(
            c.get(), xcb_set_input_focus_checked(c.get(), XCB_INPUT_FOCUS_PARENT, window, *now))) {
        std::free(e);
        return false;
    }
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr);
    const bool given = focus != nullptr && focus->focus == window;
    std::free(focus);
    return given;
}

bool X11Focus::activate(std::uint32_t window) const {
    const Connection c = connect(display_);
    if (!c) return false;
    const std::optional<std::uint32_t> now = timeOf(c.get());
    if (!now) return false;
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atom->atom;
    std::free(atom);
    ev.data.data32[0] = 2;  // source: a pager, whose requests are the user's own
    ev.data.data32[1] = *now;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    if (screen == nullptr) return false;
    xcb_send_event(c.get(), 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    // A round trip: the message is with the server before the connection closes.
    xcb_get_input_focus_reply_t* done =
        xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr);
    const bool sent = done != nullptr;
    std::free(done);
    return sent;
}

}  // namespace davezor
