/*
 * Estimates idle time without blocking: a question goes to a desktop service in the background,
 * and the last reply is aged by the clock. The constructor sends the first question and
 * secondsSinceLastInput sends further ones. Replies arrive through the Qt event loop and end in
 * answered or failed, the latter moving on to the next service.
 */
#include "platform/linux/DBusIdleTime.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace davezor {

DBusIdleTime::DBusIdleTime(QDBusConnection bus) : bus_(std::move(bus)) {
    ask();
}

DBusIdleTime::~DBusIdleTime() = default;

void DBusIdleTime::ask() const {
    // One question at a time, so frequent readers do not pile up calls.
    if (asking_ || !bus_.isConnected()) return;
    if (service_ == Service::none) {
        if (std::chrono::steady_clock::now() - gaveUpAt_ < std::chrono::minutes(1)) return;
        service_ = Service::mutter;
    }
    QDBusMessage call =
        service_ == Service::mutter
            ? QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                             QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                             QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                             QStringLiteral("GetIdletime"))
            : QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                                             QStringLiteral("org.freedesktop.ScreenSaver"),
                                             QStringLiteral("GetSessionIdleTime"));
    asking_ = true;
    // Remembered with the call, since the unit of the answer depends on who was asked.
    const Service askedOf = service_;
    // context_ is both parent and receiver, so destroying this object also drops the watcher and
    // the callback that holds `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, askedOf](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // Cleared before failed(), whose own ask() would otherwise return at once.
            asking_ = false;
            const QDBusMessage reply = w->reply();
            auto* self = const_cast<DBusIdleTime*>(this);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                self->failed();
                return;
            }
            bool ok = false;
            const qulonglong value = reply.arguments().first().toULongLong(&ok);
            if (!ok) {
                self->failed();
                return;
            }
            // Mutter counts milliseconds, the screen saver interface seconds.
            self->answered(askedOf == Service::mutter ? value / 1000.0
                                                      : static_cast<double>(value));
        });
}

void DBusIdleTime::answered(double idleSeconds) {
    idleAtReply_ = idleSeconds;
    replyAt_ = std::chrono::steady_clock::now();
    haveReply_ = true;
}

// One failure is enough to move on. An earlier answer goes on ageing while the screen saver is
// tried, and is dropped only when that fails too.
void DBusIdleTime::failed() {
    if (service_ == Service::mutter) {
        service_ = Service::screenSaver;
        ask();
    } else {
        service_ = Service::none;
        gaveUpAt_ = std::chrono::steady_clock::now();
        haveReply_ = false;
    }
}

double DBusIdleTime::secondsSinceLastInput() const {
    ask();
    if (!haveReply_) return 0.0;
    // A reply of 30 seconds that came 2 seconds ago gives 32, even if a key was pressed since; the
    // next reply corrects it.
    return idleAtReply_ +
           std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_).count();
}

}  // namespace davezor
