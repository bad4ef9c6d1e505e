// The session's kind, decided once from the environment for every part that depends on it.
#include <gtest/gtest.h>

#include "platform/linux/session/DesktopSession.h"

using namespace davezor;

namespace {

TEST(DesktopSession, IsDecidedFromTheEnvironmentOnce) {
    using S = DesktopSession::Server;
    using F = DesktopSession::Family;
    struct Case {
        std::map<std::string, std::string> env;
        S server;
        F family;
        bool xwayland;
        std::string described;
    };
    const std::vector<Case> cases{
        {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "XFCE"}}, S::x11, F::other, false,
         "x11 (XFCE, other)"},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}, {"XDG_CURRENT_DESKTOP", "sway"}},
         S::wayland, F::wlroots, true, "wayland (sway, wlroots), XWayland :1"},
        // The session type alone says Wayland, though no socket is named.
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
         S::wayland, F::kde, true, "wayland (KDE, kde), XWayland :0"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, S::wayland,
         F::gnome, false, "wayland (ubuntu:GNOME, gnome)"},
        {{{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "gnome-classic:gnome"}}, S::x11, F::gnome,
         false, "x11 (gnome-classic:gnome, gnome)"},
        {{}, S::none, F::other, false, "none (no desktop named, other)"},
        // Empty values count as unset.
        {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}, {"XDG_CURRENT_DESKTOP", "::"}}, S::none,
         F::other, false, "none (no desktop named, other)"},
    };
    for (const Case& c : cases) {
        const DesktopSession s = DesktopSession::fromEnvironment(fixedEnvironment(c.env));
        EXPECT_EQ(s.server, c.server) << c.described;
        EXPECT_EQ(s.family, c.family) << c.described;
        EXPECT_EQ(s.xwayland(), c.xwayland) << c.described;
        EXPECT_EQ(s.describe(), c.described);
    }
}

TEST(DesktopSession, NamesWhatTheCompositorOffers) {
    DesktopSession s = DesktopSession::fromEnvironment(
        fixedEnvironment({{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "sway"}}));
    s.capabilities = {"zwlr_layer_shell_v1", "ext_idle_notifier_v1"};
    EXPECT_EQ(s.describe(),
              "wayland (sway, wlroots); compositor offers zwlr_layer_shell_v1, ext_idle_notifier_v1");
    EXPECT_TRUE(s.hasDesktop("SWAY"));
    EXPECT_FALSE(s.hasDesktop("sw"));
}

}  // namespace

#include "platform/linux/ActivityBackends.h"

namespace {

// Straight on a compositor without a layer shell the small windows are left out, and the
// settings say so rather than what the sources cannot see.
TEST(DesktopLimits, SayWhatIsLeftOutWhereWindowsWouldTakeTheKeyboard) {
    ActivitySources sources;
    sources.limits = "sources";
    DesktopSession withLayers;
    withLayers.server = DesktopSession::Server::wayland;
    withLayers.capabilities = {"zwlr_layer_shell_v1"};
    DesktopSession without = withLayers;
    without.capabilities = {"zwlr_foreign_toplevel_manager_v1"};

    EXPECT_EQ(desktopLimits(sources, withLayers, true), "sources");
    EXPECT_EQ(desktopLimits(sources, without, false), "sources") << "through XWayland";
    const std::string leftOut = desktopLimits(sources, without, true);
    EXPECT_NE(leftOut, "sources");
    EXPECT_NE(leftOut.find("休息画面照常出现"), std::string::npos) << leftOut;

    // weston through XWayland keeps unmanaged windows below full screen: said instead.
    DesktopSession weston = without;
    weston.family = DesktopSession::Family::weston;
    weston.x11Display = ":0";
    const std::string under = desktopLimits(sources, weston, false);
    EXPECT_NE(under.find("压在全屏应用之下"), std::string::npos) << under;
    EXPECT_EQ(desktopLimits(sources, weston, true), leftOut) << "straight on Wayland";
}

}  // namespace
