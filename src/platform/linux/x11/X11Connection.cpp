/*
 * Opens an X connection and feeds its events to registered callbacks. A QSocketNotifier on the
 * connection's socket calls dispatch(), which passes each event to the handlers, then runs the
 * hooks and flushes, repeating while hooks leave events queued. Handlers and hooks share one id
 * counter, so remove() can search both lists with a single id.
 */
#include "platform/linux/x11/X11Connection.h"

#include <QSocketNotifier>
#include <cstdlib>

namespace davezor {

std::shared_ptr<X11Connection> X11Connection::open(const std::string& display) {
    if (display.empty()) return nullptr;
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(display.c_str(), &screenNumber);
    if (conn == nullptr || xcb_connection_has_error(conn) != 0) {
        // xcb_connect returns an object even when it fails, and that must be released too.
        if (conn != nullptr) xcb_disconnect(conn);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // For display ":0.1" the screen number is 1, so this steps once past the first screen.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0 || it.data == nullptr) {
        xcb_disconnect(conn);
        return nullptr;
    }
    return std::shared_ptr<X11Connection>(new X11Connection(conn, it.data));
}

X11Connection::X11Connection(xcb_connection_t* conn, xcb_screen_t* screen)
    : conn_(conn), screen_(screen) {
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(conn_, &ewmh_);
    ewmhReady_ = cookies != nullptr && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(conn_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { dispatch(); });
}

X11Connection::~X11Connection() {
    // The notifier goes before xcb_disconnect closes the descriptor it watches.
    delete notifier_;
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(conn_);
}

int X11Connection::addHandler(Handler h) {
    handlers_.emplace_back(nextId_, std::move(h));
    return nextId_++;
}

int X11Connection::addHook(Hook h) {
    hooks_.emplace_back(nextId_, std::move(h));
    return nextId_++;
}

void X11Connection::remove(int id) {
    std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
    std::erase_if(hooks_, [id](const auto& p) { return p.first == id; });
}

void X11Connection::dispatch() {
    // A handler or hook that calls back in here returns at once; the outer loop picks up what it
    // queued.
    if (dispatching_) return;
    dispatching_ = true;
    if (broken()) {
        // The server went away: stop listening; every source keeps its last state.
        notifier_->setEnabled(false);
        dispatching_ = false;
        return;
    }
    // The first pass reads the socket; later ones take what the hooks' round trips
    // queued, which wakes no notifier.
    for (int pass = 0; pass < 64; ++pass) {
        bool any = false;
        while (xcb_generic_event_t* ev =
                   pass == 0 ? xcb_poll_for_event(conn_) : xcb_poll_for_queued_event(conn_)) {
            any = true;
            for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i].second(*ev);
            std::free(ev);
        }
        // The first pass runs the hooks even without events; a later one ends the loop when
        // nothing was queued.
        if (pass > 0 && !any) break;
        for (std::size_t i = 0; i < hooks_.size(); ++i) hooks_[i].second();
        xcb_flush(conn_);
    }
    dispatching_ = false;
}

}  // namespace davezor
