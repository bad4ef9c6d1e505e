#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace davezor {

// A connection of our own to the X server, read on the main loop. Events go to the
// handlers in the order they were added; after each batch of events the idle hooks run
// (for the requests a batch calls for: they are sent together and their replies read
// together).
class X11Connection {
public:
    using Handler = std::function<void(const xcb_generic_event_t&)>;
    using Hook = std::function<void()>;

    // None when there is no display or it cannot be reached.
    static std::shared_ptr<X11Connection> open(const std::string& display);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* raw() const { return conn_; }
    xcb_window_t root() const { return screen_->root; }
    const xcb_screen_t& screen() const { return *screen_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    bool broken() const { return xcb_connection_has_error(conn_) != 0; }

    // Both return an id for remove(); whoever adds must remove before it goes.
    int addHandler(Handler h);
    int addHook(Hook h);
    void remove(int id);

    // Handles whatever has arrived or is queued, then runs the hooks and flushes.
    // Called by the socket notifier; also after set-up work that read from the server.
    void dispatch();

private:
    X11Connection(xcb_connection_t* conn, xcb_screen_t* screen);

    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    std::vector<std::pair<int, Handler>> handlers_;
    std::vector<std::pair<int, Hook>> hooks_;
    int nextId_ = 1;
    QSocketNotifier* notifier_ = nullptr;
    bool dispatching_ = false;
};

}  // namespace davezor
