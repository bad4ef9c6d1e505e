#pragma once

#include <string>

#include "text/Environment.h"

namespace davezor {

// Where Davezor keeps its files, following the XDG base directories.
struct Paths {
    static constexpr const char* bundleIdentifier = "com.davezor.menubar";

    std::string home;
    std::string configHome;  // $XDG_CONFIG_HOME or ~/.config
    std::string dataHome;    // $XDG_DATA_HOME or ~/.local/share

    // `fallbackHome` is used when HOME is unset or not absolute.
    static Paths fromEnvironment(const Environment& env, const std::string& fallbackHome);

    std::string defaultsFolder() const;         // configHome/com.davezor.menubar
    std::string applicationSupportFolder() const;  // dataHome/com.davezor.menubar
    std::string autostartFolder() const;        // configHome/autostart
    // A path shown to the user, with the home folder as "~".
    std::string abbreviated(const std::string& path) const;
};

}  // namespace davezor
