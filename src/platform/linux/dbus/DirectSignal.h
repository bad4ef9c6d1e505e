#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

namespace davezor {

// Sends a signal on the connection from the calling thread, straight through libdbus,
// instead of handing it to Qt's bus thread. For the signals that go out every second while
// the program is idle: waking that thread and Qt's generic marshalling cost more than the
// rest of the second's work.
// Arguments: QString (s), bool (b), double (d), int (i), uint (u), QStringList (as) and
// QVariantMap (a{sv}, with values of the basic types). A message with anything else, or a
// connection without libdbus underneath, goes through QDBusConnection::send as before.
// Returns whether the message was queued for sending.
bool sendSignalDirect(const QDBusConnection& bus, const QString& path, const QString& interface,
                      const QString& name, const QVariantList& arguments);

}  // namespace davezor
