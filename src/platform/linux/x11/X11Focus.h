#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace davezor {

// The keyboard focus for a window of this process, asked for through a connection of its
// own at the X server's current time. Qt asks with the time of the last event it saw, which
// the server ignores once anyone moved the focus later than that, and which a window
// manager's focus-stealing prevention refuses.
class X11Focus {
public:
    // `display` as for xcb_connect (empty: $DISPLAY).
    explicit X11Focus(std::string display) : display_(std::move(display)) {}

    // Sets the focus on `window` (an unmanaged one: no window manager gives it the focus).
    // True when it has it afterwards; false without a display or for a window that is not
    // viewable.
    bool give(std::uint32_t window) const;

    // Asks the window manager to activate the managed `window` (_NET_ACTIVE_WINDOW, as a
    // pager would, which the user's own switching is). On XWayland only the compositor
    // moves the keyboard between its Wayland windows and XWayland's: Mutter follows no X
    // focus that a client sets after it moved the focus to a Wayland window itself.
    bool activate(std::uint32_t window) const;

    // The server's time now, from a property change it reports back (none without a display).
    std::optional<std::uint32_t> serverTime() const;

private:
    std::string display_;
};

}  // namespace davezor
