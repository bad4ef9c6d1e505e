/*
 * Carries a command-line word to a running Davezor over D-Bus and turns the answer into text and
 * an exit code. runControlCommand checks the word, then the bus, then makes one blocking call:
 * "status" reads the properties and prints them as a line of JSON, the other words become a method
 * call without arguments. Failures are worded by explain on the error stream and return 1; success
 * returns 0. askToOpenPanel goes through the same call helper but prints nothing.
 */
#include "platform/linux/ControlClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace davezor {

namespace {

// Blocks the calling thread until a reply comes or timeoutMs runs out. Failure is returned as a
// message of another type than ReplyMessage, so callers have to test type() before they use the
// arguments.
QDBusMessage call(const QDBusConnection& bus, const ControlAddress& address,
                  const QString& interface, const QString& method, const QList<QVariant>& args,
                  int timeoutMs) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(address.service, address.path, interface, method);
    m.setArguments(args);
    m.setAutoStartService(false);  // ask the running one, never start one
    return bus.call(m, QDBus::Block, timeoutMs);
}

void explain(const QDBusMessage& reply, std::ostream& err) {
    const QString name = reply.errorName();
    // As call() turns auto-start off, a service name without an owner comes back as an error,
    // which tells a Davezor that is absent from one that is slow.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        err << "davezor: Davezor is not running\n";
    } else if (name == QLatin1String("com.davezor.Error.NotReady")) {
        err << "davezor: Davezor is still starting; try again in a moment\n";
    } else if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
               name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        err << "davezor: the running Davezor did not answer\n";
    } else {
        err << "davezor: the running Davezor could not be reached: "
            << reply.errorMessage().toStdString() << "\n";
    }
}

}  // namespace

// runControlCommand relies on this list: a word added here also needs a branch there, or it would
// be sent as Reset.
bool isControlCommand(std::string_view argument) {
    return argument == "toggle-break" || argument == "toggle-pause" || argument == "reset" ||
           argument == "status";
}

int runControlCommand(std::string_view command, const QDBusConnection& bus, std::ostream& out,
                      std::ostream& err, const ControlAddress& address, int timeoutMs) {
    // Before the first call: QtDBus's own thread may meet the type in a reply at any time.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // Checked before the bus, so a mistyped word is reported as such even where there is no
    // session bus.
    if (!isControlCommand(command)) {
        err << "davezor: unknown command \"" << command
            << "\" (use toggle-break, toggle-pause, reset or status)\n";
        return 1;
    }
    if (!bus.isConnected()) {
        err << "davezor: Davezor is not running (no session bus to reach it)\n";
        return 1;
    }
    const QString ours = QString::fromLatin1(ControlAddress::interface);
    if (command == "status") {
        const QDBusMessage reply =
            call(bus, address, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("GetAll"), {ours}, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            explain(reply, err);
            return 1;
        }
        const QVariant first = reply.arguments().constFirst();
        // The map may come still marshalled, as a QDBusArgument, or already unpacked; both forms
        // are taken.
        const QVariantMap values = first.canConvert<QDBusArgument>()
                                       ? qdbus_cast<QVariantMap>(first.value<QDBusArgument>())
                                       : first.toMap();
        // The ordered type prints the keys in the order they are set here. A property missing from
        // the reply turns into an empty string, 0 or false, so its key is still printed.
        nlohmann::ordered_json j;
        j["menuBarText"] = values.value(QStringLiteral("MenuBarText")).toString().toStdString();
        j["phase"] = values.value(QStringLiteral("Phase")).toString().toStdString();
        j["remaining"] = values.value(QStringLiteral("Remaining")).toDouble();
        j["paused"] = values.value(QStringLiteral("Paused")).toBool();
        j["pauseReason"] = values.value(QStringLiteral("PauseReason")).toString().toStdString();
        j["running"] = values.value(QStringLiteral("Running")).toBool();
        j["pausedUntil"] = values.value(QStringLiteral("PausedUntil")).toULongLong();
        // Which facility answers each question, where the running instance says.
        const QVariant sources = values.value(QStringLiteral("Sources"));
        // Unlike the keys above, "sources" is left out altogether when the reply has no such
        // property.
        if (sources.isValid()) {
            const auto map =
                sources.canConvert<QDBusArgument>()
                    ? qdbus_cast<QMap<QString, QString>>(sources.value<QDBusArgument>())
                    : sources.value<QMap<QString, QString>>();
            // Made an object explicitly: a default JSON value is null, so an empty map would print
            // null instead of {}.
            nlohmann::ordered_json s = nlohmann::ordered_json::object();
            for (auto it = map.begin(); it != map.end(); ++it) {
                s[it.key().toStdString()] = it.value().toStdString();
            }
            j["sources"] = s;
        }
        out << j.dump() << "\n";
        return 0;
    }
    // "status" has returned by now and unknown words were turned away, so the last arm can only
    // mean "reset".
    const QString method = command == "toggle-break"   ? QStringLiteral("ToggleBreak")
                           : command == "toggle-pause" ? QStringLiteral("TogglePause")
                                                       : QStringLiteral("Reset");
    const QDBusMessage reply = call(bus, address, ours, method, {}, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        explain(reply, err);
        return 1;
    }
    return 0;
}

// False covers a missing bus, an error reply and a timeout alike; the caller may wait up to
// timeoutMs to learn it.
bool askToOpenPanel(const QDBusConnection& bus, const ControlAddress& address, int timeoutMs) {
    if (!bus.isConnected()) return false;
    return call(bus, address, QString::fromLatin1(ControlAddress::interface),
                QStringLiteral("OpenPanel"), {}, timeoutMs)
               .type() == QDBusMessage::ReplyMessage;
}

}  // namespace davezor
