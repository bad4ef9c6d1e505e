/*
 * Plays an X11 system tray on an X connection of its own, so that a test can watch an icon ask to
 * be docked without a real panel. start() has to succeed before the other calls, because it opens
 * the connection and sets the window and opcode they use. From then on setForeground() publishes
 * colours on that window, and dockRequests() drains the connection's events into a list that grows
 * over the object's life. Requests are recorded, but no icon is embedded.
 */
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace davezor::testing {

// The manager side of the XEmbed tray protocol, just enough to see dock requests: owns the
// tray selection of the default screen and announces itself on the root window.
class FakeXEmbedTray {
public:
    FakeXEmbedTray() = default;
    // A copy would disconnect the same connection a second time.
    FakeXEmbedTray(const FakeXEmbedTray&) = delete;
    FakeXEmbedTray& operator=(const FakeXEmbedTray&) = delete;
    ~FakeXEmbedTray() {
        // xcb_connect returns an object even when it fails, and that object needs xcb_disconnect
        // too. Only a tray that was never started returns here.
        if (c_ == nullptr) return;
        if (window_ != 0) xcb_destroy_window(c_, window_);
        xcb_flush(c_);
        xcb_disconnect(c_);
    }

    bool start() {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        if (c_ == nullptr || xcb_connection_has_error(c_) != 0) return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // The iterator begins at screen 0 and has no random access, so it is stepped forward; for
        // screen 0 the loop does not run.
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
        const xcb_window_t root = it.data->root;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, 0, nullptr);
        // On screen 0 this is "_NET_SYSTEM_TRAY_S0".
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        opcode_ = atom("_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(c_, window_, selection, XCB_CURRENT_TIME);
        // Setting the owner brings no reply, so the owner is read back; the round trip also means
        // the request was handled before the announcement goes out.
        auto* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const bool ours = owner != nullptr && owner->owner == window_;
        std::free(owner);
        if (!ours) return false;

        xcb_client_message_event_t announce;
        // The event is sent as raw bytes, so the unused data words have to be zero.
        std::memset(&announce, 0, sizeof announce);
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root;
        announce.type = atom("MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection;
        announce.data.data32[2] = window_;
        xcb_send_event(c_, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announce));
        xcb_flush(c_);
        return true;
    }

    // The panel's colours, as a tray publishes them for its icons: foreground, error,
    // warning and success, 16 bits a channel (here all four the same).
    void setForeground(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
        // A property of format 32 takes 32-bit items, although the channels hold 16 bits: 4
        // colours of 3 channels make 12.
        std::uint32_t values[12];
        for (int i = 0; i < 4; ++i) {
            values[i * 3] = r;
            values[i * 3 + 1] = g;
            values[i * 3 + 2] = b;
        }
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_SYSTEM_TRAY_COLORS"),
                            XCB_ATOM_CARDINAL, 32, 12, values);
        xcb_flush(c_);
        // Seen by every other client once the server has it.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    // Windows that asked to dock so far.
    const std::vector<xcb_window_t>& dockRequests() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            // The top bit marks events made with SendEvent, as client messages are, so it is
            // masked off before comparing.
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                // Opcode 0 is the request to dock, and the third word carries the window to be
                // docked.
                if (m->type == opcode_ && m->data.data32[1] == 0) {
                    requests_.push_back(m->data.data32[2]);
                }
            }
            std::free(e);
        }
        return requests_;
    }

private:
    xcb_atom_t atom(const std::string& name) {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
            nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t opcode_ = 0;
    std::vector<xcb_window_t> requests_;
};

}  // namespace davezor::testing
