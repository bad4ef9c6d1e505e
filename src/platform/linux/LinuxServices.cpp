/*
 * Picks the Linux implementation of each platform service and hands it out behind its interface.
 * The factories keep nothing between calls: each builds a new object, which the caller then owns.
 * For hot keys and desktop shortcuts the kind of session decides what is built; the others have a
 * single implementation that gets what it needs passed in. Only makeDesktopShortcuts() can return
 * null.
 */
#include "platform/linux/LinuxServices.h"

#include <QStringList>

#include "platform/linux/system/AutostartLoginItem.h"
#include "platform/linux/audio/CanberraSoundPlayer.h"
#include "platform/linux/gnome/GnomeCustomShortcuts.h"
#include "platform/linux/kde/KGlobalAccelHotKeys.h"
#include "platform/linux/portal/PortalHotKeys.h"
#include "platform/linux/system/ProcessAutomationRunner.h"
#include "platform/linux/session/SessionPresence.h"
#include "platform/linux/session/SessionScreenLocker.h"
#include "platform/linux/x11/XcbHotKeys.h"

namespace davezor {

namespace {

// Where no global-shortcut facility exists: every registration is refused.
class NoHotKeys final : public HotKeys {
public:
    void registerAction(Action, Handler) override {}
    void unregisterAll() override {}
    // registerAction() returns nothing, so this state is how a caller learns that no key will ever
    // fire.
    State state() const override { return {Binding::unsupported, "none", {}}; }
};

}  // namespace

std::unique_ptr<HotKeys> makeHotKeys(const DesktopSession& session) {
    // On Wayland, X11 grabs would only see keys typed into X11 windows. Plasma 5.27's portal
    // binds nothing; its own service does.
    if (session.wayland()) {
        // Tested before x11(), so Wayland wins should a session report both. The wrapper takes
        // ownership of both candidates.
        return std::make_unique<PortalOrKdeHotKeys>(std::make_unique<PortalHotKeys>(),
                                                    std::make_unique<KGlobalAccelHotKeys>());
    }
    if (session.x11()) {
        auto x11 = std::make_unique<XcbHotKeys>(session.x11Display);
        // Without a connection the grabs are dropped again and control falls through to NoHotKeys,
        // so the caller still gets a usable object.
        if (x11->isConnected()) return x11;
    }
    return std::make_unique<NoHotKeys>();
}

std::unique_ptr<DesktopShortcuts> makeDesktopShortcuts(const DesktopSession& session,
                                                       std::string commandName) {
    // Null means the desktop offers no such shortcuts; callers must check for it.
    if (!session.hasDesktop("GNOME")) return nullptr;
    GnomeCustomShortcuts::Options options;
    options.commandName = std::move(commandName);
    options.title = [](HotKeys::Action a) { return "Davezor: " + HotKeys::description(a); };
    return std::make_unique<GnomeCustomShortcuts>(std::move(options));
}

std::unique_ptr<SoundPlayer> makeSoundPlayer(SystemLog& log) {
    // The player keeps this pointer and may write to it later from its worker thread, so the log
    // must outlive the player.
    return std::make_unique<CanberraSoundPlayer>(&log);
}

std::unique_ptr<ScreenLocker> makeScreenLocker(const DesktopSession& session) {
    return std::make_unique<SessionScreenLocker>(SessionScreenLocker::Setup::forSession(session));
}

std::unique_ptr<LoginItem> makeLoginItem(const Paths& paths) {
    return std::make_unique<AutostartLoginItem>(paths.autostartFolder(),
                                                AutostartLoginItem::runningExecutable());
}

std::unique_ptr<AutomationRunner> makeAutomationRunner(const Environment& env) {
    return std::make_unique<ProcessAutomationRunner>(env);
}

std::unique_ptr<ScreenLockState> makeScreenLockState() {
    // Both buses are needed: logind answers on the system bus, the desktop's screen saver on the
    // session bus.
    return std::make_unique<SessionLockWatcher>(QDBusConnection::systemBus(),
                                                QDBusConnection::sessionBus());
}

std::unique_ptr<DoNotDisturbState> makeDoNotDisturbState(const DesktopSession& session) {
    return std::make_unique<DesktopDoNotDisturb>(
        DesktopDoNotDisturb::Setup{QDBusConnection::sessionBus(), session});
}

}  // namespace davezor
