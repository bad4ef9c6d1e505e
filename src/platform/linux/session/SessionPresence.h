#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/SessionPresence.h"
#include "platform/linux/session/DesktopSession.h"
#include "text/Environment.h"

class QProcess;

namespace davezor {

class BusNameFollower;
class DBusRelay;

// The screen lock from logind (the session's LockedHint property and its Lock/Unlock
// signals, on the system bus) and from the desktop's screen saver (ActiveChanged of
// org.freedesktop.ScreenSaver and org.gnome.ScreenSaver, on the session bus). Locked
// while either says so. Follows signals only; nothing is asked again later.
class SessionLockWatcher final : public ScreenLockState {
public:
    SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus);
    ~SessionLockWatcher() override;

    bool isLocked() const override { return logindLocked_ || screenSaverActive_; }
    // logind's path for this session, once known.
    const QString& sessionPath() const { return sessionPath_; }

private:
    void setLogind(bool locked);
    void setScreenSaver(const QString& interface, bool active);
    void followSession(const QString& path);

    QDBusConnection system_;
    QDBusConnection session_;
    QObject context_;
    std::vector<std::unique_ptr<DBusRelay>> relays_;
    QString sessionPath_;
    bool logindLocked_ = false;
    std::map<QString, bool> savers_;
    bool screenSaverActive_ = false;
};

// The desktop's Do Not Disturb, from whichever of these the session offers:
// - GNOME: org.gnome.desktop.notifications show-banners false, read through the settings
//   portal, else through `gsettings get`, asked again whenever dconf announces a write to
//   the key;
// - KDE Plasma: the notification server's Inhibited property;
// - XFCE: xfce4-notifyd's /do-not-disturb in xfconf.
// On while any of them says so; off where none can be read. Services are never started
// just to be asked. XDG_CURRENT_DESKTOP picks the sources when it names one of these
// desktops; otherwise all are tried.
class DesktopDoNotDisturb final : public DoNotDisturbState {
public:
    enum class Source { gnome, plasma, xfce };

    struct Setup {
        QDBusConnection sessionBus;
        DesktopSession session;
        // The gsettings program; empty: no gsettings fallback.
        QString gsettings = QStringLiteral("gsettings");
    };

    explicit DesktopDoNotDisturb(Setup setup);
    ~DesktopDoNotDisturb() override;

    bool isActive() const override { return active_; }
    // What each source said last; none until it answered.
    std::optional<bool> reading(Source source) const;

    static std::vector<Source> sourcesFor(const DesktopSession& session);

private:
    void set(Source source, std::optional<bool> on);
    void startGnome();
    void startGsettings();
    void readGsettings();
    void startPlasma();
    void fetchPlasma();
    void startXfce();
    void fetchXfce();

    Setup setup_;
    QObject context_;
    std::vector<std::unique_ptr<DBusRelay>> relays_;
    std::vector<std::unique_ptr<BusNameFollower>> followers_;
    std::map<Source, std::optional<bool>> readings_;
    QString gsettingsProgram_;
    bool gsettingsStarted_ = false;
    bool gsettingsReading_ = false;
    bool gsettingsAgain_ = false;
    bool active_ = false;
};

}  // namespace davezor
