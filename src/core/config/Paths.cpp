/*
 * Works out the base folders once from environment variables, then derives the application's own
 * folders by appending to them. Nothing here touches the disk, so a returned folder need not
 * exist.
 */
#include "config/Paths.h"

namespace davezor {

namespace {
bool isAbsolute(const std::optional<std::string>& p) { return p && !p->empty() && (*p)[0] == '/'; }

// Stops at one character so that "/" survives; "/home/a//" becomes "/home/a".
std::string trimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
}  // namespace

Paths Paths::fromEnvironment(const Environment& env, const std::string& fallbackHome) {
    Paths p;
    const auto home = env("HOME");
    // Settled first, since both defaults below are built on it.
    p.home = trimSlash(isAbsolute(home) ? *home : fallbackHome);
    // Relative XDG values are invalid and must be ignored.
    const auto config = env("XDG_CONFIG_HOME");
    p.configHome = trimSlash(isAbsolute(config) ? *config : p.home + "/.config");
    const auto data = env("XDG_DATA_HOME");
    p.dataHome = trimSlash(isAbsolute(data) ? *data : p.home + "/.local/share");
    return p;
}

std::string Paths::defaultsFolder() const { return configHome + "/" + bundleIdentifier; }
std::string Paths::applicationSupportFolder() const { return dataHome + "/" + bundleIdentifier; }
std::string Paths::autostartFolder() const { return configHome + "/autostart"; }

std::string Paths::abbreviated(const std::string& path) const {
    // The character after the prefix must end a component: with home "/home/a", "/home/a/x"
    // becomes "~/x" but "/home/ab" stays. The size test keeps an empty home from matching every
    // path.
    if (home.size() > 1 && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/')) {
        // Appended rather than "~" + substr: GCC 12 -O3 warns wrongly (-Wrestrict) on that.
        std::string out(1, '~');
        out.append(path, home.size());
        return out;
    }
    return path;
}

}  // namespace davezor
