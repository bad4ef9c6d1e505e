/*
 * Reads one appearance setting from the portal and passes it to the handler as a number. The
 * signal is subscribed before the Read is sent, so a change between the two is not lost. Both
 * paths go through schemeOf and then report. heard_ settles the race between them in favour of the
 * signal.
 */
#include "platform/linux/portal/PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMetaType>
#include <utility>

#include "platform/linux/dbus/DBusSignal.h"

namespace davezor {

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

}  // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, Handler handler, const QString& service)
    : bus_(std::move(bus)), handler_(std::move(handler)) {
    // Without a bus there is neither a signal nor a call, and the handler stays silent.
    if (!bus_.isConnected()) return;
    // The well-known name as sender: QtDBus passes on only what its current owner sends.
    changed_ =
        DBusSignal::connect(bus_, service, path, interface, QStringLiteral("SettingChanged"),
                            [this](const QDBusMessage& m) {
                                const QList<QVariant> args = m.arguments();
                                // SettingChanged carries namespace, key and value, and is sent for
                                // every portal setting, so the others are dropped here.
                                if (args.size() != 3 || args[0].toString() != appearanceNamespace ||
                                    args[1].toString() != colorSchemeKey) {
                                    return;
                                }
                                heard_ = true;
                                report(schemeOf(args[2]));
                            });

    QDBusMessage read =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    // The call gives up after 5000 ms, which arrives below as an error reply and reports nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (heard_ || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return;
        }
        report(schemeOf(reply.arguments().front()));
    });
}

// Defined here, where DBusSignal is a complete type, as the unique_ptr needs.
PortalColorScheme::~PortalColorScheme() = default;

unsigned PortalColorScheme::schemeOf(const QVariant& value) {
    QVariant v = value;
    // A few levels at most: a reply nesting deeper is not a portal's.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        v = v.value<QDBusVariant>().variant();
    }
    // The type must match exactly: a uint 1 wrapped twice loses both wrappers above and gives 1,
    // while a signed 1 gives 0.
    if (v.metaType() == QMetaType::fromType<uint>()) return v.toUInt();
    return 0;
}

void PortalColorScheme::report(unsigned scheme) {
    if (handler_) handler_(scheme);
}

}  // namespace davezor
