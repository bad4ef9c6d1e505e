/*
 * Turns logind's PrepareForSleep signal into willSleep and didWake, and keeps a delay inhibitor
 * while the machine is awake. The relay passes the signal's boolean to prepareForSleep, which acts
 * only when it differs from the last known state. The lock is asked for at construction and after
 * each wake, and its answer comes later, so sleep can begin before there is one.
 */
#include "platform/linux/session/LogindPowerEvents.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/linux/control/DBusRelay.h"

namespace davezor {

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

LogindPowerEvents::LogindPowerEvents(QDBusConnection bus) : bus_(std::move(bus)) {
    relay_ = std::make_unique<DBusRelay>([this](const QDBusMessage& m) {
        const auto args = m.arguments();
        if (!args.isEmpty()) prepareForSleep(args.first().toBool());
    });
    if (bus_.isConnected()) {
        listening_ =
            relay_->listen(bus_, service, path, manager, QStringLiteral("PrepareForSleep"));
        // Without the signal nothing would release the lock, and each sleep would have to wait out
        // logind's own limit.
        if (listening_) takeDelayLock();
    }
}

LogindPowerEvents::~LogindPowerEvents() = default;

void LogindPowerEvents::prepareForSleep(bool sleeping) {
    if (sleeping) {
        if (asleep_) return;
        asleep_ = true;
        willSleep.emit();
        lock_ = QDBusUnixFileDescriptor();  // closing our copy lets the machine go
    } else {
        if (!asleep_) return;
        asleep_ = false;
        didWake.emit();
        takeDelayLock();
    }
}

void LogindPowerEvents::takeDelayLock() {
    // A wake during a pending call needs no second one: asleep_ is false again, so the first
    // call's answer is kept.
    if (locking_ || lock_.isValid()) return;
    locking_ = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Davezor")
         << QStringLiteral("Pause reminders before the machine sleeps") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         locking_ = false;
                         // An answer that arrives after sleep has begun is dropped, since a lock
                         // stored then would hold up a sleep whose handlers have already run.
                         QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                         // Without a lock the signal still comes, only without waiting for us.
                         if (reply.isValid() && !asleep_) lock_ = reply.value();
                     });
}

}  // namespace davezor
