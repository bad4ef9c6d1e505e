#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/linux/x11/X11Focus.h"

using namespace davezor;

namespace {

// Another X client: the windows, and a second party that moves the focus, as a window
// manager does.
class Client {
public:
    Client() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Client() { xcb_disconnect(c_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0 && screen_ != nullptr; }
    xcb_window_t root() const { return screen_->root; }

    // Unmanaged: the suite's window manager moves no focus to them by itself.
    xcb_window_t mappedWindow() {
        const xcb_window_t w = unmappedWindow();
        xcb_map_window(c_, w);
        sync();
        return w;
    }
    xcb_window_t unmappedWindow() {
        const xcb_window_t w = xcb_generate_id(c_);
        const std::uint32_t unmanaged = 1;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
        sync();
        return w;
    }
    void setFocus(xcb_window_t w, xcb_timestamp_t time) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w, time);
        sync();
    }
    xcb_window_t focus() {
        auto* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t f = r != nullptr ? r->focus : xcb_window_t{XCB_NONE};
        std::free(r);
        return f;
    }
    // Client messages sent to the root, as a window manager receives them.
    void watchRoot() {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    std::optional<xcb_client_message_event_t> nextClientMessage() {
        while (xcb_generic_event_t* ev = xcb_wait_for_event(c_)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> guard(ev, &std::free);
            if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                xcb_client_message_event_t m;
                std::memcpy(&m, ev, sizeof m);
                return m;
            }
        }
        return std::nullopt;
    }
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
};

class X11FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || !client_.ok()) GTEST_SKIP() << "no X display";
    }
    Client client_;
    X11Focus focus_{""};
};

// The fault it is there for: once the focus moved at a later time, a request at the time
// of an earlier event is ignored by the server; one at the server's current time is not.
TEST_F(X11FocusTest, TakesTheFocusBackWhereAnOlderTimeIsIgnored) {
    const xcb_window_t breakView = client_.mappedWindow();
    const xcb_window_t other = client_.mappedWindow();
    const auto seen = focus_.serverTime();
    ASSERT_TRUE(seen.has_value());
    // A millisecond on at least, so that the program's time is the older one.
    auto later = focus_.serverTime();
    for (int i = 0; i < 100000 && later && *later <= *seen; ++i) later = focus_.serverTime();
    ASSERT_TRUE(later && *later > *seen);
    // The window manager moves the focus away after the last event the program saw.
    client_.setFocus(other, *later);
    client_.setFocus(breakView, *seen);
    ASSERT_EQ(client_.focus(), other) << "the server took a request older than the last change";

    EXPECT_TRUE(focus_.give(breakView));
    EXPECT_EQ(client_.focus(), breakView);
}

TEST_F(X11FocusTest, ServerTimeMovesOn) {
    const auto first = focus_.serverTime();
    const auto second = focus_.serverTime();
    ASSERT_TRUE(first && second);
    EXPECT_GE(*second, *first);
}

TEST_F(X11FocusTest, FailsForAWindowThatCannotTakeTheFocus) {
    EXPECT_FALSE(focus_.give(client_.unmappedWindow()));
    EXPECT_FALSE(X11Focus(":9999").give(client_.mappedWindow())) << "no such display";
}

// A managed window is activated through the window manager, as a pager asks for it: the
// window manager's focus-stealing prevention lets those through, and the time is current.
TEST_F(X11FocusTest, AsksTheWindowManagerAsAPagerAtTheCurrentTime) {
    const xcb_window_t breakView = client_.mappedWindow();
    client_.watchRoot();
    const auto before = focus_.serverTime();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(focus_.activate(breakView));
    const auto message = client_.nextClientMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->type, client_.atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(message->window, breakView);
    EXPECT_EQ(message->data.data32[0], 2u);  // a pager
    EXPECT_GE(message->data.data32[1], *before);
}

}  // namespace
