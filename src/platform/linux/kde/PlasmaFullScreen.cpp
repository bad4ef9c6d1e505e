/*
 * Answers both window questions from one cached flag, which copies the notification server's
 * Inhibited property. A PropertiesChanged signal updates the flag, and a Get call fills it in when
 * the name has a new owner. The queries read the cache and put nothing on the bus, so they return
 * at once. Without a connected bus nothing is set up and the flag stays false.
 */
#include "platform/linux/kde/PlasmaFullScreen.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include "platform/linux/control/DBusRelay.h"
#include "platform/linux/dbus/BusNameFollower.h"

namespace davezor {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString inhibitedKey = QStringLiteral("Inhibited");
}  // namespace

PlasmaFullScreen::PlasmaFullScreen(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    relay_ = std::make_unique<DBusRelay>([this](const QDBusMessage& m) {
        const auto args = m.arguments();
        // The first argument names the interface whose properties changed; the same object path
        // may announce others.
        if (args.size() < 2 || args[0].toString() != service) return;
        QVariantMap changed;
        if (args[1].canConvert<QDBusArgument>()) {
            changed = qdbus_cast<QVariantMap>(args[1].value<QDBusArgument>());
        } else {
            changed = args[1].toMap();
        }
        // A change to some other property leaves the flag as it was.
        if (changed.contains(inhibitedKey)) {
            QVariant v = changed.value(inhibitedKey);
            if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
            inhibited_ = v.toBool();
        }
    });
    relay_->listen(bus_, service, path, properties, QStringLiteral("PropertiesChanged"));
    // A server that goes away takes its inhibition with it; a new one is asked afresh.
    owner_ = std::make_unique<BusNameFollower>(bus_, service,
                                               [this](const QString&, const QString& owner) {
                                                   // The constructor sends no Get itself; fetch runs
                                                   // from here. Clearing first means that a failed Get
                                                   // leaves the flag off rather than at the previous
                                                   // server's value.
                                                   inhibited_ = false;
                                                   if (!owner.isEmpty()) fetch();
                                               });
}

PlasmaFullScreen::~PlasmaFullScreen() = default;

void PlasmaFullScreen::fetch() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    call << service << inhibitedKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            // An error reply leaves the flag untouched.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                return;
            }
            QVariant v = reply.arguments().first();
            if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
            inhibited_ = v.toBool();
        });
}

std::optional<ApplicationInfo> PlasmaFullScreen::frontmost() const {
    if (!inhibited_) return std::nullopt;
    return ApplicationInfo{};
}

// The process id is ignored, since the property does not tell whose window it is.
bool PlasmaFullScreen::isFullScreen(std::int32_t) const {
    return inhibited_;
}

}  // namespace davezor
