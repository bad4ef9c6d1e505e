#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/ScreenLocker.h"
#include "platform/linux/session/DesktopSession.h"
#include "platform/linux/system/ChildProcess.h"
#include "runtime/SerialQueue.h"
#include "text/Environment.h"

namespace davezor {

// Locks the screen by asking, in this order: logind to lock our session, the desktop's
// screen saver to lock, and finally the display to sleep. logind accepts the request even
// when no screen locker listens for it, so its lock counts only once the session reports
// itself locked (LockedHint) within a short time; otherwise the next means is tried. The
// calls wait for their answers, so they run on a worker of their own; lock() returns at
// once.
class SessionScreenLocker final : public ScreenLocker {
public:
    enum class Outcome { sessionLocked, screenSaverLocked, displaySleep, nothing };

    struct Setup {
        // Where logind and the screen saver answer (connected on the worker).
        std::function<QDBusConnection()> systemBus;
        std::function<QDBusConnection()> sessionBus;
        QString logindService = QStringLiteral("org.freedesktop.login1");
        // logind's name for the caller's session (or the user's display session).
        QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
        QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
        QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
        // The program and arguments that put the display to sleep; empty: none.
        std::vector<std::string> displaySleep;
        int callTimeoutMs = 3000;
        // How long a locker may take to lock after logind asked it to, and how often the
        // session's state is read meanwhile.
        int confirmTimeoutMs = 2000;
        int confirmPollMs = 100;
        // Told on the main thread how each lock() ended (tests).
        std::function<void(Outcome)> finished;

        // The real buses, and `xset dpms force off` on an X11 session.
        static Setup forSession(const DesktopSession& session);
    };

    explicit SessionScreenLocker(Setup setup);
    ~SessionScreenLocker() override;

    void lock() override;

private:
    Outcome lockNow();  // worker
    bool sessionReportsLocked();  // worker; waits up to confirmTimeoutMs

    Setup setup_;
    QObject mainThread_;
    ChildReaper reaper_;
    SerialQueue worker_;  // last: finishes a lock in progress before the rest goes
};

}  // namespace davezor
