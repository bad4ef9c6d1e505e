/*
 * Builds a signal message with libdbus and puts it on the connection that Qt already holds. The
 * arguments are checked first, and only if each one can be written here is a libdbus message
 * begun; otherwise the whole signal goes through Qt, so a message is never made half by one way
 * and half by the other. Writing then goes from the argument list down through arrays, dictionary
 * entries and variants, with a false result handed back up as soon as libdbus reports a failure.
 */
#include "platform/linux/dbus/DirectSignal.h"

#include <dbus/dbus.h>

#include <QByteArray>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace davezor {

namespace {

// The D-Bus type of a value that goes as a basic type; 0 for anything else.
int basicType(const QVariant& v) {
    // Only these exact types count, without conversion: a 64-bit integer, for one, gives 0 and so
    // sends the whole signal through Qt. No D-Bus type has the code 0.
    switch (v.metaType().id()) {
        case QMetaType::QString:
            return DBUS_TYPE_STRING;
        case QMetaType::Bool:
            return DBUS_TYPE_BOOLEAN;
        case QMetaType::Double:
            return DBUS_TYPE_DOUBLE;
        case QMetaType::Int:
            return DBUS_TYPE_INT32;
        case QMetaType::UInt:
            return DBUS_TYPE_UINT32;
        default:
            return 0;
    }
}

// Must accept no more than append() can write. Maps are looked into one level deep: {"a": 1, "b":
// "x"} passes, while a map holding a list or another map does not. An empty map passes and is sent
// as an empty array.
bool supported(const QVariant& v) {
    if (basicType(v) != 0 || v.metaType().id() == QMetaType::QStringList) return true;
    if (v.metaType().id() != QMetaType::QVariantMap) return false;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (basicType(it.value()) == 0) return false;
    }
    return true;
}

bool appendString(DBusMessageIter* into, const QString& s) {
    // The bytes need a variable of their own: libdbus takes the address of a pointer to the text
    // and copies the text during the call, so the buffer must live until then.
    const QByteArray utf8 = s.toUtf8();
    const char* text = utf8.constData();
    return dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &text) != 0;
}

bool appendBasic(DBusMessageIter* into, const QVariant& v) {
    switch (basicType(v)) {
        case DBUS_TYPE_STRING:
            return appendString(into, v.toString());
        case DBUS_TYPE_BOOLEAN: {
            // dbus_bool_t is 32 bits wide, so the address of a C++ bool must not be passed in its
            // place.
            const dbus_bool_t b = v.toBool() ? 1 : 0;
            return dbus_message_iter_append_basic(into, DBUS_TYPE_BOOLEAN, &b) != 0;
        }
        case DBUS_TYPE_DOUBLE: {
            const double d = v.toDouble();
            return dbus_message_iter_append_basic(into, DBUS_TYPE_DOUBLE, &d) != 0;
        }
        case DBUS_TYPE_INT32: {
            const dbus_int32_t i = v.toInt();
            return dbus_message_iter_append_basic(into, DBUS_TYPE_INT32, &i) != 0;
        }
        case DBUS_TYPE_UINT32: {
            const dbus_uint32_t u = v.toUInt();
            return dbus_message_iter_append_basic(into, DBUS_TYPE_UINT32, &u) != 0;
        }
        default:
            return false;
    }
}

// Falls back to uint for anything not listed, so it may only be called with a code that
// basicType() gave for a supported value, not with 0.
const char* signatureOf(int basic) {
    switch (basic) {
        case DBUS_TYPE_STRING:
            return DBUS_TYPE_STRING_AS_STRING;
        case DBUS_TYPE_BOOLEAN:
            return DBUS_TYPE_BOOLEAN_AS_STRING;
        case DBUS_TYPE_DOUBLE:
            return DBUS_TYPE_DOUBLE_AS_STRING;
        case DBUS_TYPE_INT32:
            return DBUS_TYPE_INT32_AS_STRING;
        default:
            return DBUS_TYPE_UINT32_AS_STRING;
    }
}

bool append(DBusMessageIter* into, const QVariant& v) {
    // Expects a value that supported() has accepted: what is neither a basic type nor a string
    // list is written as a map.
    if (basicType(v) != 0) return appendBasic(into, v);
    DBusMessageIter array;
    if (v.metaType().id() == QMetaType::QStringList) {
        if (!dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                              &array)) {
            return false;
        }
        bool ok = true;
        for (const QString& s : v.toStringList()) ok = ok && appendString(&array, s);
        // The close stands before `&& ok` so that it runs even after a failed append; the other
        // way round the array would be left open.
        return dbus_message_iter_close_container(into, &array) != 0 && ok;
    }
    if (!dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{sv}", &array)) return false;
    bool ok = true;
    const QVariantMap map = v.toMap();
    for (auto it = map.cbegin(); ok && it != map.cend(); ++it) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        // A dictionary entry takes no signature of its own. For {"Paused": true} the nesting is
        // array "{sv}", entry, string "Paused", variant "b", boolean.
        ok = dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) != 0;
        if (!ok) break;
        ok = appendString(&entry, it.key()) &&
             dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT,
                                              signatureOf(basicType(it.value())), &variant) != 0;
        // The variant is closed only if it was opened, but the entry, open by now, is closed in
        // either case.
        if (ok) {
            ok = appendBasic(&variant, it.value());
            ok = dbus_message_iter_close_container(&entry, &variant) != 0 && ok;
        }
        ok = dbus_message_iter_close_container(&array, &entry) != 0 && ok;
    }
    return dbus_message_iter_close_container(into, &array) != 0 && ok;
}

bool sendThroughQt(const QDBusConnection& bus, const QString& path, const QString& interface,
                   const QString& name, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    return bus.send(message);
}

}  // namespace

bool sendSignalDirect(const QDBusConnection& bus, const QString& path, const QString& interface,
                      const QString& name, const QVariantList& arguments) {
    // The pointer is borrowed from Qt, which keeps ownership, so it is not unreferenced here.
    auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
    bool plain = connection != nullptr && bus.isConnected();
    for (const QVariant& v : arguments) plain = plain && supported(v);
    if (!plain) return sendThroughQt(bus, path, interface, name, arguments);

    DBusMessage* message = dbus_message_new_signal(path.toUtf8().constData(),
                                                   interface.toUtf8().constData(),
                                                   name.toUtf8().constData());
    // libdbus returns null when it runs out of memory; nothing has been sent yet, so Qt can still
    // take the whole signal.
    if (message == nullptr) return sendThroughQt(bus, path, interface, name, arguments);
    DBusMessageIter args;
    dbus_message_iter_init_append(message, &args);
    bool ok = true;
    for (const QVariant& v : arguments) ok = ok && append(&args, v);
    // libdbus writes it out now when the socket takes it, else queues it for Qt's thread.
    ok = ok && dbus_connection_send(connection, message, nullptr) != 0;
    // Drops our own reference whether or not sending worked; a queued message is held by the
    // connection. After a failed append the signal is not sent at all, and false is returned
    // without trying Qt.
    dbus_message_unref(message);
    return ok;
}

}  // namespace davezor
