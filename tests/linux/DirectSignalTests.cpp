#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>

#include "TestSupport.h"
#include "platform/linux/dbus/DBusSignal.h"
#include "platform/linux/dbus/DirectSignal.h"

using namespace davezor;
using namespace davezor::test;

namespace {

// What a receiver makes of the arguments: maps and lists unpacked from their D-Bus form.
QVariantList unpacked(const QVariantList& arguments) {
    QVariantList out;
    for (const QVariant& v : arguments) {
        if (v.canConvert<QDBusArgument>()) {
            const auto arg = v.value<QDBusArgument>();
            if (arg.currentSignature() == QLatin1String("as")) {
                out.append(qdbus_cast<QStringList>(arg));
            } else {
                out.append(qdbus_cast<QVariantMap>(arg));
            }
        } else {
            out.append(v);
        }
    }
    return out;
}

}  // namespace

// A signal sent straight through libdbus arrives as Qt would have sent it, whatever it
// carries; one with a type it does not write goes through Qt and arrives all the same.
TEST(DirectSignal, ArrivesWithEveryArgumentAsSent) {
    if (!hasSessionBus()) GTEST_SKIP() << "no session bus";
    QDBusConnection sender = QDBusConnection::sessionBus();
    QDBusConnection receiver =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, uniqueName("direct-receiver"));
    ASSERT_TRUE(receiver.isConnected());

    struct Case {
        const char* name;
        QVariantList arguments;
    };
    const Case cases[] = {
        {"Basic", {QStringLiteral("专注 19:59"), true, 2.5, -3, 7u}},
        {"Containers",
         {QStringLiteral("com.davezor.Control1"),
          QVariantMap{{QStringLiteral("MenuBarText"), QStringLiteral("19:59")},
                      {QStringLiteral("Paused"), false},
                      {QStringLiteral("Remaining"), 1199.0},
                      {QStringLiteral("Count"), 4},
                      {QStringLiteral("Serial"), 5u}},
          QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringList()}},
        {"ThroughQt",
         {QVariant::fromValue(qint64(-9)),
          QVariantMap{{QStringLiteral("Nested"), QStringList{QStringLiteral("x")}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QVariantList> got;
        auto watch = DBusSignal::connect(
            receiver, sender.baseService(), QStringLiteral("/test/direct"),
            QStringLiteral("com.davezor.Test"), QString::fromLatin1(c.name),
            [&](const QDBusMessage& m) { got = unpacked(m.arguments()); });
        ASSERT_NE(watch, nullptr);
        // The match is in place once a call on the receiver's connection has come back.
        receiver.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));

        EXPECT_TRUE(sendSignalDirect(sender, QStringLiteral("/test/direct"),
                                     QStringLiteral("com.davezor.Test"),
                                     QString::fromLatin1(c.name), c.arguments));
        ASSERT_TRUE(spinUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, c.arguments);
    }
    QDBusConnection::disconnectFromBus(receiver.name());
}
