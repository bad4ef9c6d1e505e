#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/Environment.h"

namespace davezor {

// What kind of session the program runs in, decided once at start from the environment
// and handed to everything that depends on it, so that no two parts can disagree.
struct DesktopSession {
    enum class Server { x11, wayland, none };
    // Whose code the desktop runs, which decides which private services to ask.
    // weston names no desktop; it is known by its own shell's global once connected.
    enum class Family { gnome, kde, wlroots, weston, other };

    Server server = Server::none;
    Family family = Family::other;
    std::string waylandDisplay;  // WAYLAND_DISPLAY; may be empty in a Wayland session
    std::string x11Display;      // DISPLAY: the X server, or XWayland beside Wayland
    std::vector<std::string> desktops;  // XDG_CURRENT_DESKTOP, in its order
    // What the Wayland compositor offers that the program uses; filled in once the
    // connection is made (empty on X11).
    std::vector<std::string> capabilities;

    static DesktopSession fromEnvironment(const Environment& env);

    bool wayland() const { return server == Server::wayland; }
    bool x11() const { return server == Server::x11; }
    // An X display the program can reach in a Wayland session: XWayland.
    bool xwayland() const { return wayland() && !x11Display.empty(); }
    // Whether XDG_CURRENT_DESKTOP names `name` (case does not matter).
    bool hasDesktop(std::string_view name) const;

    static const char* name(Server s);
    static const char* name(Family f);
    // One line for `davezor status`: "wayland (sway, wlroots), XWayland :1; compositor
    // offers ...".
    std::string describe() const;
};

}  // namespace davezor
