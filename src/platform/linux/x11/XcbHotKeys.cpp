/*
 * Global key combinations are claimed from the X server as passive grabs, and matching key presses
 * are turned into handler calls. Registering an action looks up its keycodes under the current
 * layout, grabs them with each lock variant and records the result in `grabbed`, while `wanted`
 * remembers the request even when it was refused. Presses then travel from the socket notifier
 * through `readEvents` to the handler table. A keyboard mapping change releases what is held,
 * reads the modifiers again and retries everything in `wanted`. `combination` and `numLock` are
 * shared by grabbing, releasing and matching, so they may change only while nothing is grabbed.
 */
#include "platform/linux/x11/XcbHotKeys.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <map>
#include <vector>

namespace davezor {

namespace {

// Gives the unshifted letter, which is then looked up in the current layout, so the hot key
// follows the letter and not a fixed key position.
xcb_keysym_t keysymFor(HotKeys::Action a) {
    switch (a) {
        case HotKeys::Action::toggleBreak:
            return XK_b;
        case HotKeys::Action::togglePause:
            return XK_p;
        case HotKeys::Action::reset:
            return XK_r;
    }
    return XK_b;
}

// XCB allocates replies, errors, events and keycode lists with malloc, so they must go back
// through free and not delete.
template <class T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

}  // namespace

struct XcbHotKeys::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    QObject context;

    // Defaults that hold until the server's modifier map has been read, and stay in force for
    // whichever modifier it does not list.
    std::uint16_t combination = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    std::uint16_t numLock = XCB_MOD_MASK_2;

    HotKeyHandlerTable handlers;
    std::map<Action, std::vector<xcb_keycode_t>> grabbed;  // what we hold
    std::map<Action, HotKeys::Handler> wanted;             // registered, for re-grabs

    // Auto-repeat sends release and press with the same time: only a real press counts.
    xcb_keycode_t lastReleaseKey = 0;
    xcb_timestamp_t lastReleaseTime = 0;

    // The notifier goes first because disconnecting closes the descriptor it watches. The key
    // symbols were allocated for this connection and are freed while it is still open.
    ~Impl() {
        notifier.reset();
        if (symbols != nullptr) xcb_key_symbols_free(symbols);
        if (conn != nullptr) xcb_disconnect(conn);
    }

    bool connected() const { return conn != nullptr && xcb_connection_has_error(conn) == 0; }

    // A grab matches its modifier state exactly, so each lock state needs its own. With NumLock on
    // Mod2 (16) and CapsLock as Lock (2), the variants are 0, 16, 2 and 18.
    std::vector<std::uint16_t> lockVariants() const {
        return {0, numLock, XCB_MOD_MASK_LOCK,
                static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)};
    }

    // Which modifier bits Alt and NumLock sit on in the server's current mapping.
    void readModifiers() {
        combination = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        numLock = XCB_MOD_MASK_2;
        Reply<xcb_get_modifier_mapping_reply_t> reply(
            xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr));
        if (!reply) return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        // Finds the modifier bit that a key symbol sits on, or 0 when it sits on none. The map has
        // eight rows, one for each modifier, of `perModifier` keycodes, with 0 for an unused slot.
        // If Alt_L has keycode 64 and 64 stands in row 3, the result is 1 << 3 = 8, which is Mod1.
        auto maskOf = [&](xcb_keysym_t sym) -> std::uint16_t {
            Reply<xcb_keycode_t> wantedCodes(xcb_key_symbols_get_keycode(symbols, sym));
            if (!wantedCodes) return 0;
            for (int mod = 0; mod < 8; ++mod) {
                for (int k = 0; k < perModifier; ++k) {
                    const xcb_keycode_t code = codes[mod * perModifier + k];
                    if (code == 0) continue;
                    for (const xcb_keycode_t* w = wantedCodes.get(); *w != XCB_NO_SYMBOL; ++w) {
                        if (*w == code) return static_cast<std::uint16_t>(1u << mod);
                    }
                }
            }
            return 0;
        };
        if (const auto alt = maskOf(XK_Alt_L); alt != 0) {
            combination = static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | alt);
        }
        if (const auto num = maskOf(XK_Num_Lock); num != 0) numLock = num;
    }

    // One letter can sit on several keys, so all its keycodes are returned. The list is empty when
    // the layout has no key for the letter, and `grab` then fails.
    std::vector<xcb_keycode_t> keycodes(Action a) const {
        std::vector<xcb_keycode_t> out;
        Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysymFor(a)));
        if (!codes) return out;
        for (const xcb_keycode_t* c = codes.get(); *c != XCB_NO_SYMBOL; ++c) out.push_back(*c);
        return out;
    }

    // Must run with the same `combination` and `numLock` as the grab, or it would name other
    // combinations and leave the old ones held.
    void ungrab(const std::vector<xcb_keycode_t>& codes) {
        for (const auto code : codes) {
            for (const auto lock : lockVariants()) {
                xcb_ungrab_key(conn, code, root, static_cast<std::uint16_t>(combination | lock));
            }
        }
        // Nothing here waits for an answer, so without the flush the requests could stay in the
        // output buffer.
        xcb_flush(conn);
    }

    // All variants or none: a combination another client holds (BadAccess) is given up.
    bool grab(Action a) {
        const auto codes = keycodes(a);
        if (codes.empty()) return false;
        // All requests are sent before the first check, so the server can work through them
        // together instead of costing one round trip each. A letter on two keys makes 2 x 4 = 8
        // requests.
        std::vector<xcb_void_cookie_t> cookies;
        for (const auto code : codes) {
            for (const auto lock : lockVariants()) {
                cookies.push_back(xcb_grab_key_checked(
                    conn, 1, root, static_cast<std::uint16_t>(combination | lock), code,
                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
        bool ok = true;
        // The loop goes on after a failure, so that each request's error is collected and freed
        // here.
        for (const auto cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
                ok = false;
                std::free(error);
            }
        }
        if (!ok) {
            // Releasing the whole set is fine even though some of it was refused: the server only
            // drops grabs that belong to this client.
            ungrab(codes);
            return false;
        }
        grabbed[a] = codes;
        return true;
    }

    // Waiting for replies may have queued events without the socket showing it.
    void drainSoon() {
        // Runs once control is back in the event loop. Tying the call to `context` cancels it if
        // this object is destroyed first.
        QTimer::singleShot(0, &context, [this] { readEvents(); });
    }

    // Empties the event queue, but stops after the first hot key that fires and leaves the rest to
    // a later call. On a lost connection the notifier is switched off, since a dead socket could
    // keep reporting itself readable.
    void readEvents() {
        if (!connected()) {
            if (notifier) notifier->setEnabled(false);
            return;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            Reply<xcb_generic_event_t> owned(event);
            const auto type = event->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) {
                const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                if (press->detail == lastReleaseKey && press->time == lastReleaseTime) continue;
                // Clears the lock bits and everything above the eight modifiers, such as mouse
                // buttons. Control (4) + Mod1 (8) + NumLock (16) is 28, which becomes 12 and
                // matches; an added Shift gives 13 and does not.
                const auto mods = static_cast<std::uint16_t>(press->state &
                                                             ~(numLock | XCB_MOD_MASK_LOCK) & 0xff);
                if (mods != combination) continue;
                for (const auto& [action, codes] : grabbed) {
                    for (const auto code : codes) {
                        if (code == press->detail) {
                            // The handler may unregister everything; nothing here is touched after.
                            handlers.fire(HotKeys::id(action));
                            // Returning is necessary because the handler may have changed
                            // `grabbed`, which the loops are walking. Events already taken off the
                            // socket would not wake the notifier, so another read is queued.
                            drainSoon();
                            return;
                        }
                    }
                }
            } else if (type == XCB_KEY_RELEASE) {
                const auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
                lastReleaseKey = release->detail;
                lastReleaseTime = release->time;
            } else if (type == XCB_MAPPING_NOTIFY) {
                remap(reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            }
        }
        if (!connected() && notifier) notifier->setEnabled(false);
    }

    // The keyboard layout changed: the letters may sit on other keys now.
    void remap(xcb_mapping_notify_event_t* event) {
        xcb_refresh_keyboard_mapping(symbols, event);
        // The old grabs must go before `readModifiers` changes the masks they were made with.
        for (const auto& [action, codes] : grabbed) ungrab(codes);
        grabbed.clear();
        readModifiers();
        // Goes through `wanted` and not the old grabs, so an action refused earlier can succeed
        // under the new mapping.
        for (const auto& [action, handler] : wanted) {
            if (grab(action)) handlers.set(action, handler);
        }
        if (owner != nullptr) owner->stateChanged.emit();
    }

    XcbHotKeys* owner = nullptr;
};

XcbHotKeys::XcbHotKeys(const std::string& display) : impl_(std::make_unique<Impl>()) {
    int screenNumber = 0;
    xcb_connection_t* conn =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (conn == nullptr || xcb_connection_has_error(conn) != 0) {
        // A connection object in the error state still has to be released this way.
        if (conn != nullptr) xcb_disconnect(conn);
        return;
    }
    impl_->conn = conn;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // The display name can select a screen: ":0.1" gives number 1, so the iterator moves on once.
    // Running out of screens leaves the object unconnected.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(conn);
        impl_->conn = nullptr;
        return;
    }
    impl_->root = it.data->root;
    impl_->owner = this;
    // The symbol table has to exist before `readModifiers`, which looks up Alt and NumLock through
    // it.
    impl_->symbols = xcb_key_symbols_alloc(conn);
    impl_->readModifiers();
    impl_->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conn), QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, &impl_->context,
                     [impl = impl_.get()] { impl->readEvents(); });
}

XcbHotKeys::~XcbHotKeys() {
    // Hands the grabs back while the connection is still open; `Impl` closes it afterwards.
    if (impl_->connected()) unregisterAll();
}

bool XcbHotKeys::isConnected() const {
    return impl_->connected();
}

// Registering an action again replaces its handler and takes its keys anew, so the old grab is
// released first. Without a connection the request is dropped and not remembered.
void XcbHotKeys::registerAction(Action action, Handler handler) {
    if (!impl_->connected()) return;
    auto held = impl_->grabbed.find(action);
    if (held != impl_->grabbed.end()) {
        impl_->ungrab(held->second);
        impl_->grabbed.erase(held);
    }
    const State before = state();
    // Kept also when refused: a new keyboard mapping tries again.
    impl_->wanted[action] = handler;
    const bool ok = impl_->grab(action);
    // Checking the grabs waited for the server, and key events may have been queued meanwhile.
    impl_->drainSoon();
    if (ok) impl_->handlers.set(action, std::move(handler));
    if (state() != before) stateChanged.emit();
}

// Clearing `wanted` as well keeps a later mapping change from grabbing the keys again. Without a
// connection only the local records are cleared.
void XcbHotKeys::unregisterAll() {
    const State before = state();
    if (impl_->connected()) {
        for (const auto& [action, codes] : impl_->grabbed) impl_->ungrab(codes);
    }
    impl_->grabbed.clear();
    impl_->wanted.clear();
    impl_->handlers.clear();
    if (state() != before) stateChanged.emit();
}

// Compares what was asked for with what is held. Three wanted and one held gives partly, with a
// single trigger listed; none held gives none. With nothing wanted, 0 < 0 is false and the binding
// stays bound with no triggers.
HotKeys::State XcbHotKeys::state() const {
    State s{Binding::bound, "X11 key grabs", {}};
    std::size_t held = 0;
    for (const auto& [action, handler] : impl_->wanted) {
        if (impl_->grabbed.count(action) != 0) {
            ++held;
            s.triggers[action] = std::string(keyCombinationText(action));
        }
    }
    if (held < impl_->wanted.size()) {
        s.binding = held == 0 ? Binding::none : Binding::partly;
        s.heldElsewhere = true;
    }
    return s;
}

bool XcbHotKeys::isRegistered(Action action) const {
    return impl_->grabbed.count(action) != 0;
}

}  // namespace davezor
