#pragma once

#include <memory>
#include <string>

#include "config/Paths.h"
#include "platform/AutomationRunner.h"
#include "platform/DesktopShortcuts.h"
#include "platform/HotKeys.h"
#include "platform/LoginItem.h"
#include "platform/ScreenLocker.h"
#include "platform/SessionPresence.h"
#include "platform/SoundPlayer.h"
#include "platform/SystemLog.h"
#include "platform/linux/session/DesktopSession.h"
#include "text/Environment.h"

namespace davezor {

// The system services for this session, chosen at run time.

// Wayland: the GlobalShortcuts portal (silent where the desktop has none). X11: key grabs.
// Neither: hot keys that never register.
std::unique_ptr<HotKeys> makeHotKeys(const DesktopSession& session);
// GNOME's custom keyboard shortcuts, offered in the settings where the desktop binds no
// global shortcuts for applications; none on other desktops. `commandName` starts this
// program from a shortcut.
std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(const DesktopSession& session,
                                                       std::string commandName);
// Event sounds; `log` hears once if the sound library cannot be opened.
std::unique_ptr<SoundPlayer> makeSoundPlayer(SystemLog& log);
std::unique_ptr<ScreenLocker> makeScreenLocker(const DesktopSession& session);
// The autostart entry for the running program.
std::unique_ptr<LoginItem> makeLoginItem(const Paths& paths);
std::unique_ptr<AutomationRunner> makeAutomationRunner(const Environment& env);
// The screen lock from logind and the desktop's screen saver.
std::unique_ptr<ScreenLockState> makeScreenLockState();
// The desktop's Do Not Disturb (GNOME, Plasma, XFCE; off elsewhere).
std::unique_ptr<DoNotDisturbState> makeDoNotDisturbState(const DesktopSession& session);

}  // namespace davezor
