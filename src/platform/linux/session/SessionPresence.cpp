/*
 * Works out from D-Bus whether the session is locked and whether Do Not Disturb is on, and emits
 * changed only when the overall answer flips. Signals tell of later changes and asynchronous calls
 * fetch the present value; both end in the same setters, which combine the sources. The lock comes
 * from logind and two screen saver interfaces, Do Not Disturb from GNOME, Plasma or Xfce as the
 * desktop suggests. A value that is not a boolean leaves the former reading alone. Relays are kept
 * in relays_ for as long as their signals are wanted, and pending answers are tied to context_.
 */
#include "platform/linux/session/SessionPresence.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>
#include <cctype>

#include "platform/linux/control/DBusRelay.h"
#include "platform/linux/dbus/BusNameFollower.h"

namespace davezor {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Variants arrive wrapped, sometimes twice (the portal's Read).
QVariant unwrap(QVariant v) {
    // The limit of four ends the loop whatever arrives. A value nested deeper stays wrapped, and
    // asBool then rejects it.
    for (int i = 0; i < 4 && v.canConvert<QDBusVariant>(); ++i) {
        v = v.value<QDBusVariant>().variant();
    }
    return v;
}

std::optional<bool> asBool(const QVariant& wrapped) {
    const QVariant v = unwrap(wrapped);
    // The type is checked because toBool would also make an answer of other types, for example
    // true from the string "yes". With nullopt the callers can tell "no answer" from "off".
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

QVariantMap asMap(const QVariant& v) {
    // The changed properties of a signal come as a QDBusArgument, which has to be decoded with
    // qdbus_cast; toMap on it would give an empty map and the change would go unnoticed.
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// Calls `method` without starting the service, and hands the reply (or an error) to
// `done` on the main thread.
template <class Done>
void ask(QDBusConnection& bus, QObject* context, QDBusMessage call, Done done,
         bool autoStart = false) {
    // Has to be set before the message is sent. A service that is not running then gives an error
    // reply, so each `done` must check the reply type before it reads arguments.
    call.setAutoStartService(autoStart);
    // `context` is both the watcher's parent and the receiver of its signal, so when it is
    // destroyed the pending call goes with it and `done` no longer runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         // The deletion waits for the event loop, so the watcher is still whole
                         // when its reply is read on the next line.
                         w->deleteLater();
                         done(w->reply());
                     });
}

// Gives null when the subscription fails, so callers store only relays that listen. The result
// must be stored, since the relay is destroyed with the returned pointer.
std::unique_ptr<DBusRelay> listen(QDBusConnection& bus, const QString& service, const QString& path,
                                  const QString& interface, const QString& name,
                                  DBusRelay::Handler handler) {
    auto relay = std::make_unique<DBusRelay>(std::move(handler));
    if (!relay->listen(bus, service, path, interface, name)) return nullptr;
    return relay;
}

// --- logind and the screen savers ---

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindSession = QStringLiteral("org.freedesktop.login1.Session");

// --- Do Not Disturb sources ---

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeSchema = QStringLiteral("org.gnome.desktop.notifications");
const QString gnomeKey = QStringLiteral("show-banners");
// The key of gnomeSchema and gnomeKey again, in dconf's form with slashes; readings use the first
// form, change signals this one.
const QString gnomeKeyPath = QStringLiteral("/org/gnome/desktop/notifications/show-banners");
const QString dconfWriter = QStringLiteral("ca.desrt.dconf.Writer");
const QString dconfWriterPath = QStringLiteral("/ca/desrt/dconf/Writer/user");

const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString inhibitedKey = QStringLiteral("Inhibited");

const QString xfconf = QStringLiteral("org.xfce.Xfconf");
const QString xfconfPath = QStringLiteral("/org/xfce/Xfconf");
const QString notifydChannel = QStringLiteral("xfce4-notifyd");
const QString dndProperty = QStringLiteral("/do-not-disturb");

// "false" from `gsettings get`.
std::optional<bool> bannersLine(QString line) {
    // gsettings ends its output with a newline, which would defeat the comparisons. Anything but
    // the two words, empty output included, is no reading.
    line = line.trimmed();
    if (line == QLatin1String("true")) return true;
    if (line == QLatin1String("false")) return false;
    return std::nullopt;
}

}  // namespace

// --- the screen lock ---

SessionLockWatcher::SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus)
    : system_(std::move(systemBus)), session_(std::move(sessionBus)) {
    if (system_.isConnected()) {
        // "auto" is the caller's session, or the user's display session when the program
        // runs outside one (a user service).
        QDBusMessage call = QDBusMessage::createMethodCall(
            logind, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
        call << QStringLiteral("auto");
        // The session's signals can be followed only once logind has named its object path, so
        // followSession runs from this answer. If the call fails, the screen savers below remain
        // the only source.
        ask(system_, &context_, call, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
            const QVariant v = reply.arguments().first();
            if (!v.canConvert<QDBusObjectPath>()) return;
            followSession(v.value<QDBusObjectPath>().path());
        });
    }
    if (session_.isConnected()) {
        // A desktop may offer either interface, both or none. Each is recorded under its own name,
        // so a "not active" from one cannot cancel an "active" from the other.
        for (const QString& name : {QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("org.gnome.ScreenSaver")}) {
            // Service and path are empty, so the signal is taken from any sender and any path, and
            // the interface alone selects it. The GetActive call further down needs an exact
            // address and so picks a path by name.
            if (auto r =
                    listen(session_, QString(), QString(), name, QStringLiteral("ActiveChanged"),
                           [this, name](const QDBusMessage& m) {
                               const auto args = m.arguments();
                               if (!args.isEmpty()) setScreenSaver(name, args[0].toBool());
                           })) {
                relays_.push_back(std::move(r));
            }
            const QString path = name == QLatin1String("org.gnome.ScreenSaver")
                                     ? QStringLiteral("/org/gnome/ScreenSaver")
                                     : QStringLiteral("/org/freedesktop/ScreenSaver");
            ask(session_, &context_,
                QDBusMessage::createMethodCall(name, path, name, QStringLiteral("GetActive")),
                [this, name](const QDBusMessage& reply) {
                    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                        return;
                    }
                    if (auto on = asBool(reply.arguments().first())) setScreenSaver(name, *on);
                });
        }
    }
}

SessionLockWatcher::~SessionLockWatcher() = default;

void SessionLockWatcher::followSession(const QString& path) {
    sessionPath_ = path;
    // Lock and Unlock are requests that logind sends to the session, while LockedHint is the state
    // the desktop reports back. All of them write the same flag, so the latest one counts.
    if (auto r = listen(system_, logind, path, logindSession, QStringLiteral("Lock"),
                        [this](const QDBusMessage&) { setLogind(true); })) {
        relays_.push_back(std::move(r));
    }
    if (auto r = listen(system_, logind, path, logindSession, QStringLiteral("Unlock"),
                        [this](const QDBusMessage&) { setLogind(false); })) {
        relays_.push_back(std::move(r));
    }
    if (auto r = listen(system_, logind, path, propertiesInterface,
                        QStringLiteral("PropertiesChanged"), [this](const QDBusMessage& m) {
                            // The first argument is the interface whose properties changed, the
                            // second a map of new values. When another property changed,
                            // LockedHint is missing from the map and the flag must stay as it is.
                            const auto args = m.arguments();
                            if (args.size() < 2 || args[0].toString() != logindSession) return;
                            const QVariantMap props = asMap(args[1]);
                            const auto it = props.find(QStringLiteral("LockedHint"));
                            if (it == props.end()) return;
                            if (auto on = asBool(*it)) setLogind(*on);
                        })) {
        relays_.push_back(std::move(r));
    }
    // The signals only tell of changes, so a session that was already locked at start is found by
    // this reading. It is sent after the subscriptions, so that a change following it is heard.
    QDBusMessage get =
        QDBusMessage::createMethodCall(logind, path, propertiesInterface, QStringLiteral("Get"));
    get << logindSession << QStringLiteral("LockedHint");
    ask(system_, &context_, get, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        if (auto on = asBool(reply.arguments().first())) setLogind(*on);
    });
}

void SessionLockWatcher::setLogind(bool locked) {
    // isLocked is compared before and after the write, so a report that does not alter the overall
    // answer emits nothing.
    const bool was = isLocked();
    logindLocked_ = locked;
    if (isLocked() != was) changed.emit();
}

void SessionLockWatcher::setScreenSaver(const QString& interface, bool active) {
    const bool was = isLocked();
    savers_[interface] = active;
    // Worked out over both interfaces each time: with GNOME's entry true and the freedesktop one
    // false the result is true, and it falls to false only when no entry is true.
    screenSaverActive_ =
        std::any_of(savers_.begin(), savers_.end(), [](const auto& e) { return e.second; });
    if (isLocked() != was) changed.emit();
}

// --- Do Not Disturb ---

std::vector<DesktopDoNotDisturb::Source> DesktopDoNotDisturb::sourcesFor(
    const DesktopSession& session) {
    // Xfce has no Family of its own and is found by its desktop name. When nothing matches, all
    // three sources are tried, and those the desktop lacks simply give no reading.
    std::vector<Source> out;
    if (session.family == DesktopSession::Family::gnome) out.push_back(Source::gnome);
    if (session.family == DesktopSession::Family::kde) out.push_back(Source::plasma);
    if (session.hasDesktop("XFCE")) out.push_back(Source::xfce);
    if (out.empty()) out = {Source::gnome, Source::plasma, Source::xfce};
    return out;
}

DesktopDoNotDisturb::DesktopDoNotDisturb(Setup setup) : setup_(std::move(setup)) {
    const std::vector<Source> sources = sourcesFor(setup_.session);
    const auto uses = [&](Source s) {
        return std::find(sources.begin(), sources.end(), s) != sources.end();
    };
    QDBusConnection& bus = setup_.sessionBus;
    // A server that leaves takes its state with it; a new one is asked afresh.
    if (uses(Source::plasma)) {
        // Fetching from this callback means that a server started later is asked as soon as it
        // appears. The reading is cleared first; otherwise a server that left with Do Not Disturb
        // on would keep it on.
        followers_.push_back(std::make_unique<BusNameFollower>(
            bus, notifications, [this](const QString&, const QString& owner) {
                set(Source::plasma, std::nullopt);
                if (!owner.isEmpty()) fetchPlasma();
            }));
    }
    // The name followed is that of xfconf, which stores the setting, and not that of the
    // notification server which obeys it.
    if (uses(Source::xfce)) {
        followers_.push_back(std::make_unique<BusNameFollower>(
            bus, xfconf, [this](const QString&, const QString& owner) {
                set(Source::xfce, std::nullopt);
                if (!owner.isEmpty()) fetchXfce();
            }));
    }
    // GNOME is the source without a follower: its value is asked for from startGnome itself, while
    // the other two only subscribe here.
    for (Source s : sources) {
        switch (s) {
            case Source::gnome:
                startGnome();
                break;
            case Source::plasma:
                startPlasma();
                break;
            case Source::xfce:
                startXfce();
                break;
        }
    }
}

DesktopDoNotDisturb::~DesktopDoNotDisturb() = default;

// A source that was never set and one whose reading was cleared look the same to the caller:
// nullopt.
std::optional<bool> DesktopDoNotDisturb::reading(Source source) const {
    const auto it = readings_.find(source);
    return it == readings_.end() ? std::nullopt : it->second;
}

void DesktopDoNotDisturb::set(Source source, std::optional<bool> on) {
    // A missing reading counts as off, and one true is enough. With Plasma true and Xfce nullopt
    // the result is active; when Plasma's server leaves, its reading becomes nullopt, the result
    // turns false and changed is emitted.
    readings_[source] = on;
    const bool active = std::any_of(readings_.begin(), readings_.end(),
                                    [](const auto& e) { return e.second.value_or(false); });
    if (active == active_) return;
    active_ = active;
    changed.emit();
}

// GNOME keeps Do Not Disturb as "no banners".
void DesktopDoNotDisturb::startGnome() {
    // There are two ways to the same key. The portal is asked first; gsettings takes over when
    // there is no bus or the portal's answer holds no boolean. The portal's signal is followed
    // only after a good answer, so the two ways do not both write the reading.
    QDBusConnection& bus = setup_.sessionBus;
    if (!bus.isConnected()) {
        startGsettings();
        return;
    }
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                       QStringLiteral("Read"));
    read << gnomeSchema << gnomeKey;
    // The portal is meant to be started on demand.
    ask(
        bus, &context_, read,
        [this](const QDBusMessage& reply) {
            const auto banners =
                reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                    ? asBool(reply.arguments().first())
                    : std::nullopt;
            if (!banners) {
                // The portal does not offer this key here: ask GSettings itself.
                startGsettings();
                return;
            }
            set(Source::gnome, !*banners);
            if (auto r = listen(setup_.sessionBus, portalService, portalPath, portalSettings,
                                QStringLiteral("SettingChanged"), [this](const QDBusMessage& m) {
                                    // The portal announces changes of all its settings with this
                                    // one signal, as namespace, key and new value, so both names
                                    // are compared. The value is inverted: show-banners false
                                    // means Do Not Disturb is on.
                                    const auto args = m.arguments();
                                    if (args.size() < 3 || args[0].toString() != gnomeSchema ||
                                        args[1].toString() != gnomeKey) {
                                        return;
                                    }
                                    if (auto b = asBool(args[2])) set(Source::gnome, !*b);
                                })) {
                relays_.push_back(std::move(r));
            }
        },
        true);
}

void DesktopDoNotDisturb::startGsettings() {
    // An empty program name in the setup turns this way off. The started flag keeps a second call
    // from adding another subscription.
    if (gsettingsStarted_ || setup_.gsettings.isEmpty()) return;
    // The full path is looked up once and kept for later readings. Without the program GNOME has
    // no reading from here, and the flag stays unset.
    gsettingsProgram_ = QStandardPaths::findExecutable(setup_.gsettings);
    if (gsettingsProgram_.isEmpty()) return;
    gsettingsStarted_ = true;
    readGsettings();
    // Then again after each write that touches the key. GSettings' dconf back end announces
    // every write on the session bus, so no process has to stay alive to watch it.
    if (!setup_.sessionBus.isConnected()) return;
    // The service is empty, so Notify is accepted from whichever connection sends it, as long as
    // path and interface match.
    if (auto r = listen(setup_.sessionBus, QString(), dconfWriterPath, dconfWriter,
                        QStringLiteral("Notify"), [this](const QDBusMessage& m) {
                            const auto args = m.arguments();
                            if (args.size() < 2) return;
                            const QString prefix = args[0].toString();
                            const QStringList paths = args[1].toStringList();
                            // A write names the key itself or a folder above it.
                            const bool touches =
                                std::any_of(paths.begin(), paths.end(), [&](const QString& p) {
                                    // The prefix joined with each path must be the beginning of
                                    // the key's path. "/org/gnome/desktop/" with "notifications/"
                                    // matches as a folder, and the full key path with an empty
                                    // entry matches as the key itself; "/org/gnome/desktop/" with
                                    // "interface/" does not, so no process is started for it.
                                    return gnomeKeyPath.startsWith(prefix + p);
                                });
                            if (touches) readGsettings();
                        })) {
        relays_.push_back(std::move(r));
    }
}

void DesktopDoNotDisturb::readGsettings() {
    // One reading at a time; a change during it is read again after it, so the last
    // answer is the newest.
    if (gsettingsReading_) {
        // Three changes during one reading set the flag three times but lead to a single further
        // reading, which sees the result of them all.
        gsettingsAgain_ = true;
        return;
    }
    gsettingsReading_ = true;
    // Cleared as the new reading begins, since that reading covers the changes so far; only a
    // later one sets it again.
    gsettingsAgain_ = false;
    auto* get = new QProcess(&context_);
    QObject::connect(get, &QProcess::finished, &context_,
                     [this, get](int code, QProcess::ExitStatus st) {
                         get->deleteLater();
                         // Must be cleared before the check at the end of this handler, or the
                         // repeated call would take the reading as still running and return
                         // without starting a process.
                         gsettingsReading_ = false;
                         // A schema that is not installed: no reading.
                         if (st == QProcess::NormalExit && code == 0) {
                             if (auto b = bannersLine(
                                     QString::fromUtf8(get->readAllStandardOutput()))) {
                                 set(Source::gnome, !*b);
                             }
                         }
                         if (gsettingsAgain_) readGsettings();
                     });
    QObject::connect(get, &QProcess::errorOccurred, &context_, [this, get](QProcess::ProcessError e) {
        // After a crash Qt emits finished as well, and the handler above tidies up. A process that
        // fails to start never gets there, and without this branch gsettingsReading_ would stay
        // true and block all later readings.
        if (e != QProcess::FailedToStart) return;
        get->deleteLater();
        gsettingsReading_ = false;
    });
    // Started only after both handlers are connected, so no outcome can come before there is
    // someone to hear it.
    get->start(gsettingsProgram_, {QStringLiteral("get"), gnomeSchema, gnomeKey});
}

void DesktopDoNotDisturb::startPlasma() {
    QDBusConnection& bus = setup_.sessionBus;
    if (!bus.isConnected()) return;
    if (auto r = listen(bus, notifications, notificationsPath, propertiesInterface,
                        QStringLiteral("PropertiesChanged"), [this](const QDBusMessage& m) {
                            // Only the Inhibited property of the notifications interface matters
                            // here. Unlike GNOME's key it is not inverted: true means that
                            // notifications are held back.
                            const auto args = m.arguments();
                            if (args.size() < 2 || args[0].toString() != notifications) return;
                            const QVariantMap props = asMap(args[1]);
                            const auto it = props.find(inhibitedKey);
                            if (it == props.end()) return;
                            if (auto on = asBool(*it)) set(Source::plasma, *on);
                        })) {
        relays_.push_back(std::move(r));
    }
    // Asked once the name's owner is known (see the constructor).
}

void DesktopDoNotDisturb::fetchPlasma() {
    QDBusMessage get = QDBusMessage::createMethodCall(notifications, notificationsPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    // Get wants the interface and then the property. The interface has the same name as the
    // service, so one constant serves for both.
    get << notifications << inhibitedKey;
    // Servers without the property (GNOME's, xfce4-notifyd) answer an error: no reading.
    ask(setup_.sessionBus, &context_, get, [this](const QDBusMessage& reply) {
        // The follower's callback has just cleared the reading, so after an error it stays empty
        // unless a signal has filled it meanwhile.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        if (auto on = asBool(reply.arguments().first())) set(Source::plasma, *on);
    });
}

void DesktopDoNotDisturb::startXfce() {
    QDBusConnection& bus = setup_.sessionBus;
    if (!bus.isConnected()) return;
    if (auto r = listen(bus, xfconf, xfconfPath, xfconf, QStringLiteral("PropertyChanged"),
                        [this](const QDBusMessage& m) {
                            // xfconf reports the properties of all channels with this signal, as
                            // channel, property and new value, so both names have to match.
                            const auto args = m.arguments();
                            if (args.size() < 3 || args[0].toString() != notifydChannel ||
                                args[1].toString() != dndProperty) {
                                return;
                            }
                            if (auto on = asBool(args[2])) set(Source::xfce, *on);
                        })) {
        relays_.push_back(std::move(r));
    }
    // A property that is reset is reported by this signal and carries no value. Without it a
    // removed "true" would keep Do Not Disturb on; the reading goes to the same default that
    // fetchXfce uses.
    if (auto r = listen(bus, xfconf, xfconfPath, xfconf, QStringLiteral("PropertyRemoved"),
                        [this](const QDBusMessage& m) {
                            const auto args = m.arguments();
                            if (args.size() >= 2 && args[0].toString() == notifydChannel &&
                                args[1].toString() == dndProperty) {
                                set(Source::xfce, false);
                            }
                        })) {
        relays_.push_back(std::move(r));
    }
    // Asked once the name's owner is known (see the constructor).
}

void DesktopDoNotDisturb::fetchXfce() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(xfconf, xfconfPath, xfconf, QStringLiteral("GetProperty"));
    get << notifydChannel << dndProperty;
    // A boolean sets the reading, and a reply of another type leaves it alone. Of the errors only
    // "property not found" means off; any other, such as xfconf leaving during the call, says
    // nothing about the setting and changes nothing.
    ask(setup_.sessionBus, &context_, get, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (auto on = asBool(reply.arguments().first())) set(Source::xfce, *on);
            return;
        }
        // xfconf runs but the property was never set: xfce4-notifyd's default, off.
        if (reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound")) {
            set(Source::xfce, false);
        }
    });
}

}  // namespace davezor
