/*
 * Reads the command line and acts as the D-Bus client of an instance that is already running.
 * parseCommandLine() only sorts the arguments into an action and never touches the bus;
 * runControlCommand() and askToOpenPanel() do the talking, through one blocking call helper.
 * Failed control commands are worded for the user by explain(), while askToOpenPanel() only
 * reports success or failure. isControlCommand() is the one list of command names that both the
 * parser and the sender consult.
 */
#include "platform/linux/control/ControlClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace davezor {

namespace {

// Blocks the calling thread for at most timeoutMs. A timeout or a bus error comes back as a
// message of another type than ReplyMessage, not as an exception, so callers have to check the
// type before they use the arguments.
QDBusMessage call(const QDBusConnection& bus, const ControlAddress& address,
                  const QString& interface, const QString& method, const QList<QVariant>& args,
                  int timeoutMs) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(address.service, address.path, interface, method);
    m.setArguments(args);
    m.setAutoStartService(false);  // ask the running one, never start one
    return bus.call(m, QDBus::Block, timeoutMs);
}

// Chooses the wording by D-Bus error name. The first two names mean that nobody owns the service
// name, NotReady comes from an instance that has no target yet, and whatever is left shows the
// bus's own text.
void explain(const QDBusMessage& reply, std::ostream& err) {
    const QString name = reply.errorName();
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

namespace {

// Qt's own options that take a value in the next argument (or after '=').
bool isQtOptionWithValue(std::string_view name) {
    // Compares bare names: the caller has already taken off the dashes and anything from '=' on.
    for (const char* o : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                          "session", "style", "stylesheet", "geometry", "name", "title",
                          "qwindowgeometry", "qwindowicon", "qwindowtitle"}) {
        if (name == o) return true;
    }
    return false;
}

bool isQtFlag(std::string_view name) {
    for (const char* o : {"reverse", "nograb", "dograb", "sync", "widgetcount"}) {
        if (name == o) return true;
    }
    // This flag carries its value after the '=', so only the first 14 characters, the length of
    // the prefix, are compared. A shorter name is simply unequal, as substr() stops at its end.
    return name.substr(0, 14) == "qmljsdebugger=";
}

}  // namespace

// Kept in step by hand with isControlCommand() and parseCommandLine(). Qt's own options are
// accepted there but not listed here.
std::string usageText() {
    return "usage: davezor [--verbose]\n"
           "       davezor status | toggle-break | toggle-pause | reset\n"
           "       davezor --help | --version\n"
           "\n"
           "Without a command, Davezor starts in the system tray (or, when it runs already,\n"
           "opens the running one's panel). A command talks to the running instance:\n"
           "  status         print the state of the cycle as one JSON object\n"
           "  toggle-break   start a break now, or end the one under way\n"
           "  toggle-pause   pause the rhythm, or resume it\n"
           "  reset          start a new focus period from the beginning\n"
           "Options:\n"
           "  --verbose      log more on standard error\n"
           "  -h, --help     print this help\n"
           "  --version      print the version\n";
}

// Works in three passes: help and version anywhere on the line, then a control command standing
// alone, then the options for a normal start. So "status --help" gives help, while "status
// --verbose" is invalid. When nothing else applies, the action stays at its default, run.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Fills in the result and returns a copy of it, so each error can be a single return
    // statement.
    auto invalid = [&line](const std::string& why) {
        line.action = CommandLine::Action::invalid;
        line.error = "davezor: " + why + " (see davezor --help)";
        return line;
    };
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        // The bare word "help" counts only in first place; later on the line it ends up as an
        // unknown command. Of several help and version options the leftmost wins.
        if (arg == "-h" || arg == "--help" || (arg == "help" && i == 1)) {
            line.action = CommandLine::Action::help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        }
    }
    if (argc > 1 && argv[1] != nullptr && isControlCommand(argv[1])) {
        if (argc > 2) return invalid("\"" + std::string(argv[1]) + "\" takes no arguments");
        line.action = CommandLine::Action::control;
        line.command = argv[1];
        return line;
    }
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--verbose") continue;
        std::string_view name = arg;
        // One dash or two make no difference, so "-platform" and "--platform" are the same option.
        // A lone "-" or "--" leaves an empty name and is refused as unknown.
        if (name.substr(0, 2) == "--") {
            name.remove_prefix(2);
        } else if (name.substr(0, 1) == "-") {
            name.remove_prefix(1);
        } else {
            // Reached by lines such as "--verbose status", where the command is not the first
            // argument and the check above did not see it.
            if (isControlCommand(arg)) {
                return invalid("\"" + std::string(arg) + "\" must be the only argument");
            }
            return invalid("unknown command \"" + std::string(arg) + "\"");
        }
        if (isQtFlag(name)) continue;
        // Without a '=' the position is npos and substr() keeps the whole name. "-platform=xcb" is
        // complete in one argument; "-platform xcb" takes two.
        const auto equals = name.find('=');
        if (isQtOptionWithValue(name.substr(0, equals))) {
            if (equals != std::string_view::npos) continue;
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                return invalid("option \"" + std::string(arg) + "\" needs a value");
            }
            // Steps over the value, which would otherwise be read as an unknown command in the
            // next round.
            ++i;
            continue;
        }
        return invalid("unknown option \"" + std::string(arg) + "\"");
    }
    return line;
}

// The match is exact, including case. A name added here needs its own branch in
// runControlCommand() too, because the last case there sends Reset.
bool isControlCommand(std::string_view argument) {
    return argument == "toggle-break" || argument == "toggle-pause" || argument == "reset" ||
           argument == "status";
}

int runControlCommand(std::string_view command, const QDBusConnection& bus, std::ostream& out,
                      std::ostream& err, const ControlAddress& address, int timeoutMs) {
    // Before the first call: QtDBus's own thread may meet the type in a reply at any time.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // Checked again for callers that did not come through the parser, and before the bus so that a
    // wrong name is reported even without one.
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
        // GetAll fetches all the values in one round trip, so they belong to the same moment;
        // separate Get calls could mix two states.
        const QDBusMessage reply =
            call(bus, address, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("GetAll"), {ours}, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            explain(reply, err);
            return 1;
        }
        // The dictionary may still be packed in a QDBusArgument or already be a map, so both forms
        // are accepted.
        const QVariant first = reply.arguments().constFirst();
        const QVariantMap values = first.canConvert<QDBusArgument>()
                                       ? qdbus_cast<QVariantMap>(first.value<QDBusArgument>())
                                       : first.toMap();
        // The ordered variant writes the keys in the order they are added here. A property the
        // reply lacks becomes an empty string, 0 or false, so these keys are present in every
        // answer.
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
        // property. QMap iterates in key order, which keeps the output steady from call to call.
        if (sources.isValid()) {
            const auto map =
                sources.canConvert<QDBusArgument>()
                    ? qdbus_cast<QMap<QString, QString>>(sources.value<QDBusArgument>())
                    : sources.value<QMap<QString, QString>>();
            nlohmann::ordered_json s = nlohmann::ordered_json::object();
            for (auto it = map.begin(); it != map.end(); ++it) {
                s[it.key().toStdString()] = it.value().toStdString();
            }
            j["sources"] = s;
        }
        out << j.dump() << "\n";
        return 0;
    }
    const QString method = command == "toggle-break"   ? QStringLiteral("ToggleBreak")
                           : command == "toggle-pause" ? QStringLiteral("TogglePause")
                                                       : QStringLiteral("Reset");
    // A reply only says that the call was accepted: ControlService answers these methods before it
    // carries them out.
    const QDBusMessage reply = call(bus, address, ours, method, {}, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        explain(reply, err);
        return 1;
    }
    return 0;
}

// Prints nothing and leaves the decision to the caller. An instance that is still starting also
// answers with success and opens its panel later, so true does not mean the panel is already
// visible.
bool askToOpenPanel(const QDBusConnection& bus, const ControlAddress& address, int timeoutMs) {
    if (!bus.isConnected()) return false;
    return call(bus, address, QString::fromLatin1(ControlAddress::interface),
                QStringLiteral("OpenPanel"), {}, timeoutMs)
               .type() == QDBusMessage::ReplyMessage;
}

}  // namespace davezor
