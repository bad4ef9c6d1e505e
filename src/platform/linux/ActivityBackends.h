#pragma once

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/IdleTimeSource.h"
#include "platform/InputActivity.h"
#include "platform/PowerEvents.h"
#include "platform/SystemActivity.h"
#include "platform/SystemLog.h"
#include "platform/WindowControllers.h"
#include "platform/linux/session/DesktopSession.h"
#include "runtime/Clock.h"
#include "text/Environment.h"

namespace davezor {

// What the machine is doing, chosen once at start-up:
// - "x11" when the session is X11 (an X display and no Wayland one): window manager
//   lists, XInput 2, the screen saver extension;
// - "wayland" in a Wayland session: a Wayland connection of our own for idle time, the end
//   of typing, the front application and full screen, each from the first protocol the
//   compositor offers (ext_idle_notifier_v1, else org_kde_kwin_idle;
//   zwlr_foreign_toplevel_manager_v1), and the desktop's D-Bus services for what it
//   does not (GNOME's idle monitor, the screen saver, Plasma's notification inhibition);
// - "none" otherwise: quiet answers (nothing in front, never idle, never typing).
// Running processes, the microphone, media players and sleep work the same in all three.
// Everything is ready to use on return; nothing is ever null.
// DAVEZOR_ACTIVITY_BACKEND=x11|wayland|none forces a choice; "wayland-dbus" is a Wayland
// session with the desktop's D-Bus services only; "off" also leaves out processes, audio,
// media players and sleep, for tests that need a silent machine.
// Which facility answers each question, as `davezor status` shows it.
struct ActivitySources {
    std::string idle;
    std::string typing;
    std::string frontApplication;
    std::string fullScreen;
    // What this desktop keeps from Davezor, for the settings window (untranslated; empty
    // when nothing worth saying).
    std::string limits;
};

struct ActivityBackends {
    std::string kind;
    // The session as decided at start, with what its compositor offers.
    DesktopSession session;
    std::shared_ptr<SystemActivity> systemActivity;
    std::shared_ptr<IdleTimeSource> idleTime;
    std::shared_ptr<InputActivity> inputActivity;
    std::shared_ptr<PowerEvents> powerEvents;
    // Screens added, removed or rearranged; X11 only (RandR). A Qt GUI program has
    // QScreen's signals for this.
    std::shared_ptr<DisplayEvents> displayEvents;
    // Asked on demand: some sources settle only after the desktop answered.
    std::function<ActivitySources()> sources;
};

struct ActivityOptions {
    Environment env = processEnvironment();
    // The buses to use; the real session and system buses when not given.
    std::optional<QDBusConnection> sessionBus;
    std::optional<QDBusConnection> systemBus;
    std::string procRoot = "/proc";
    // The typing grace in seconds, for sources that must be told it in advance (Wayland).
    std::function<double()> typingGrace;
    // Measures how old the desktop's answers are; a steady clock when not given.
    const Clock* steadyClock = nullptr;
    // Hears each fallback taken (debug lines); none when null.
    SystemLog* log = nullptr;
    // The session decided at start; worked out from `env` when not given.
    std::optional<DesktopSession> session;
};

inline constexpr const char* ownBundleIdentifier = "com.davezor.menubar";

// What this desktop keeps from Davezor, for the settings (untranslated; empty when nothing
// worth saying): with Qt straight on a compositor that has no layer shell, the small windows
// left out; else what the activity sources cannot see.
std::string desktopLimits(const ActivitySources& sources, const DesktopSession& session,
                          bool qtOnWayland);

// Call on the main thread, with the Qt application object in place.
ActivityBackends makeActivityBackends(const ActivityOptions& options = {});

}  // namespace davezor
