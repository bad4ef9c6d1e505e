/*
 * Works out from environment variables which display server and desktop family a session has, and
 * describes the result in one line of text. fromEnvironment() fills the server, the desktop names
 * and the family, using hasDesktop() for names without regard to case. describe() reads those
 * fields back, along with the capabilities, which are not filled in here.
 */
#include "platform/linux/session/DesktopSession.h"

#include <algorithm>
#include <cctype>

namespace davezor {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past a shorter `b`. The
    // casts are needed since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Empty pieces are dropped: "ubuntu::GNOME" gives "ubuntu" and "GNOME", and an empty value gives
// an empty list.
std::vector<std::string> splitDesktops(const std::string& value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        // With no further colon, find() returns npos and the minimum becomes the text's end;
        // `start` then moves past it and the loop stops.
        const std::size_t end = std::min(value.find(':', start), value.size());
        if (end > start) out.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

DesktopSession DesktopSession::fromEnvironment(const Environment& env) {
    DesktopSession s;
    s.waylandDisplay = env("WAYLAND_DISPLAY").value_or("");
    s.x11Display = env("DISPLAY").value_or("");
    s.desktops = splitDesktops(env("XDG_CURRENT_DESKTOP").value_or(""));
    // A Wayland session usually has an X display too (XWayland), which sees X clients only.
    if (!s.waylandDisplay.empty() || env("XDG_SESSION_TYPE").value_or("") == "wayland") {
        s.server = Server::wayland;
    } else if (!s.x11Display.empty()) {
        s.server = Server::x11;
    }
    for (const char* gnome : {"GNOME", "GNOME-Classic", "Unity", "Budgie", "Pantheon"}) {
        if (s.hasDesktop(gnome)) s.family = Family::gnome;
    }
    // Comes after the GNOME names and overrides them if both are listed.
    if (s.hasDesktop("KDE") || s.hasDesktop("Plasma")) s.family = Family::kde;
    for (const char* wlroots : {"sway", "Hyprland", "river", "Wayfire", "labwc", "niri"}) {
        // Applies just when no family was found above, so "GNOME:sway" stays gnome.
        if (s.family == Family::other && s.hasDesktop(wlroots)) s.family = Family::wlroots;
    }
    return s;
}

bool DesktopSession::hasDesktop(std::string_view name) const {
    return std::any_of(desktops.begin(), desktops.end(),
                       [name](const std::string& d) { return sameText(d, name); });
}

const char* DesktopSession::name(Server s) {
    switch (s) {
        case Server::x11:
            return "x11";
        case Server::wayland:
            return "wayland";
        case Server::none:
            break;
    }
    return "none";
}

const char* DesktopSession::name(Family f) {
    switch (f) {
        case Family::gnome:
            return "gnome";
        case Family::kde:
            return "kde";
        case Family::wlroots:
            return "wlroots";
        case Family::weston:
            return "weston";
        case Family::other:
            break;
    }
    return "other";
}

// An X11 session with desktops "ubuntu" and "GNOME" and no capabilities begins "x11 (ubuntu:GNOME,
// gnome)".
std::string DesktopSession::describe() const {
    std::string out = name(server);
    std::string desktop;
    for (const auto& d : desktops) desktop += (desktop.empty() ? "" : ":") + d;
    out += " (" + (desktop.empty() ? std::string("no desktop named") : desktop) + ", " +
           name(family) + ")";
    if (xwayland()) out += ", XWayland " + x11Display;
    if (!capabilities.empty()) {
        out += "; compositor offers";
        for (std::size_t i = 0; i < capabilities.size(); ++i) {
            out += (i == 0 ? " " : ", ") + capabilities[i];
        }
    }
    return out;
}

}  // namespace davezor
