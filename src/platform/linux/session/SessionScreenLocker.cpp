#include "platform/linux/session/SessionScreenLocker.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <chrono>
#include <thread>
#include <utility>

namespace davezor {

namespace {

bool callSucceeds(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, int timeoutMs) {
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

SessionScreenLocker::Setup SessionScreenLocker::Setup::forSession(const DesktopSession& session) {
    Setup s;
    s.systemBus = [] { return QDBusConnection::systemBus(); };
    s.sessionBus = [] { return QDBusConnection::sessionBus(); };
    // DPMS through the X server works only where that server drives the screens.
    if (session.x11()) {
        s.displaySleep = {"xset", "dpms", "force", "off"};
    }
    return s;
}

SessionScreenLocker::SessionScreenLocker(Setup setup) : setup_(std::move(setup)) {}

SessionScreenLocker::~SessionScreenLocker() = default;

void SessionScreenLocker::lock() {
    worker_.async([this] {
        const Outcome outcome = lockNow();
        if (setup_.finished) {
            QMetaObject::invokeMethod(
                &mainThread_, [this, outcome] { setup_.finished(outcome); }, Qt::QueuedConnection);
        }
    });
}

bool SessionScreenLocker::sessionReportsLocked() {
    const QDBusConnection bus = setup_.systemBus();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(setup_.confirmTimeoutMs);
    while (bus.isConnected()) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            setup_.logindService, setup_.sessionPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
        get.setAutoStartService(false);
        const QDBusMessage reply = bus.call(get, QDBus::Block, setup_.callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::Bool && value.toBool()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(setup_.confirmPollMs));
    }
    return false;
}

SessionScreenLocker::Outcome SessionScreenLocker::lockNow() {
    if (setup_.systemBus &&
        callSucceeds(setup_.systemBus(), setup_.logindService, setup_.sessionPath,
                     QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"),
                     setup_.callTimeoutMs) &&
        sessionReportsLocked()) {
        return Outcome::sessionLocked;
    }
    if (setup_.sessionBus &&
        callSucceeds(setup_.sessionBus(), setup_.screenSaverService, setup_.screenSaverPath,
                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Lock"),
                     setup_.callTimeoutMs)) {
        return Outcome::screenSaverLocked;
    }
    if (setup_.displaySleep.empty()) return Outcome::nothing;
    const pid_t pid = spawnDetached(setup_.displaySleep, true);
    if (pid < 0) return Outcome::nothing;
    reaper_.watch(pid, nullptr);  // started is enough; only collected when it ends
    return Outcome::displaySleep;
}

}  // namespace davezor
