/*
 * Binds global hot keys through the desktop portal. registerAction collects wishes in wanted_, and
 * one deferred bind then runs a chain of asynchronous steps: Register once per connection,
 * CreateSession, BindShortcuts. Portal methods of this kind answer twice, first with a request
 * path and later with a Response signal on that path; request and onResponse pair the two through
 * pending_. Every bind and unregisterAll raises generation_, and each step compares the number it
 * started with to tell whether its answer still matters. Granted actions end up in bound_ and
 * handlers_, from which onActivated fires them.
 */
#include "platform/linux/portal/PortalHotKeys.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <utility>

#include "text/L10n.h"

namespace davezor {

namespace {

const QString globalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// QtDBus can marshal the shortcut list only after both types are registered. The static local
// makes this run once per process, however many objects are built.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)done;
}

QVariantMap toMap(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// The portal's session handle comes as a string or an object path, depending on its age.
QString toPath(const QVariant& v) {
    if (v.canConvert<QDBusObjectPath>() && v.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return v.value<QDBusObjectPath>().path();
    }
    return v.toString();
}

}  // namespace

// The order of fields is the wire format, id first and then the properties; the reading operator
// below must keep the same order.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

namespace {

// The portal's registry takes an application id only as the first portal call of a
// connection; the shared session connection has asked the portal's settings before. The
// shortcuts get a connection of their own.
PortalHotKeys::Setup ownConnection() {
    // QtDBus hands back the existing connection when the name is already in use, so a second
    // object built this way in the same process shares it.
    PortalHotKeys::Setup setup;
    setup.bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("davezor-global-shortcuts"));
    return setup;
}

}  // namespace

PortalHotKeys::PortalHotKeys() : PortalHotKeys(ownConnection()) {}

// Subscribes to signals but sends the portal no method call, because Register in bind has to be
// the first one on this connection.
PortalHotKeys::PortalHotKeys(Setup setup) : setup_(std::move(setup)) {
    registerTypes();
    state_.facility = "org.freedesktop.portal.GlobalShortcuts";
    state_.binding = Binding::waiting;
    if (!setup_.bus.isConnected()) {
        state_.binding = Binding::unsupported;
        return;
    }
    // The empty path takes in Response signals from all request objects; onResponse picks out its
    // own by path.
    responses_ = DBusSignal::connect(
        setup_.bus, setup_.service, {}, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), [this](const QDBusMessage& m) { onResponse(m); });
    activated_ = DBusSignal::connect(setup_.bus, setup_.service, setup_.path, globalShortcuts,
                                     QStringLiteral("Activated"),
                                     [this](const QDBusMessage& m) { onActivated(m); });
}

PortalHotKeys::~PortalHotKeys() {
    closeSession();
}

// These texts travel to the portal and come back in the bind result and in Activated, where they
// are matched again. They must stay distinct from each other.
QString PortalHotKeys::shortcutId(Action a) {
    switch (a) {
        case Action::toggleBreak:
            return QStringLiteral("toggle-break");
        case Action::togglePause:
            return QStringLiteral("toggle-pause");
        case Action::reset:
            return QStringLiteral("reset");
    }
    return {};
}

QString PortalHotKeys::preferredTrigger(Action a) {
    // The shift to lower case relies on letter giving a capital: 'B' is 66 - 65 + 97 = 98, 'b', so
    // the result is "CTRL+ALT+b". The desktop may assign other keys; keysText shows those when it
    // names them.
    return QStringLiteral("CTRL+ALT+") +
           QChar(QLatin1Char(static_cast<char>(letter(a) - 'A' + 'a')));
}

// Registering an action again replaces its handler in wanted_; the new one takes effect when the
// bind that follows is granted.
void PortalHotKeys::registerAction(Action action, Handler handler) {
    if (!setup_.bus.isConnected()) return;
    wanted_[action] = std::move(handler);
    scheduleBind();
}

// A bind still waiting in the timer is not cancelled; it finds wanted_ empty and returns.
void PortalHotKeys::unregisterAll() {
    ++generation_;  // answers still on their way are for nothing now
    wanted_.clear();
    bound_.clear();
    handlers_.clear();
    closeSession();
}

void PortalHotKeys::setState(State state) {
    if (state == state_) return;
    // Stored before the signal goes out, so that listeners reading the state see the new one.
    state_ = std::move(state);
    stateChanged.emit();
}

void PortalHotKeys::scheduleBind() {
    if (bindScheduled_) return;
    bindScheduled_ = true;
    // The zero timer fires once control is back in the event loop, so three registerAction calls
    // in a row make one bind with three shortcuts instead of three sessions.
    QTimer::singleShot(0, &context_, [this] {
        // Cleared before bind so that a registration made from then on schedules a new round.
        bindScheduled_ = false;
        bind();
    });
}

// Starts over with a new session each time, since all wanted shortcuts are sent together in one
// BindShortcuts call.
void PortalHotKeys::bind() {
    if (wanted_.empty()) return;
    const std::uint64_t generation = ++generation_;
    bound_.clear();
    handlers_.clear();
    closeSession();
    // Once the portal is known to be missing it stays so; otherwise wait for its answer.
    if (state_.binding != Binding::unsupported) {
        State waiting = state_;
        waiting.binding = Binding::waiting;
        waiting.triggers.clear();
        setState(std::move(waiting));
    }
    // A later bind on this connection skips Register and goes straight to the session.
    if (registered_) {
        createSession(generation);
        return;
    }
    // The registry must hear from us before any other portal call; an old portal without
    // one answers with an error, which changes nothing.
    QDBusMessage call = QDBusMessage::createMethodCall(
        setup_.service, setup_.path, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    call << setup_.appId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(setup_.bus.asyncCall(call), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this, generation](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         // Set even if this bind is outdated by now, because the connection has
                         // made its Register call either way.
                         registered_ = true;
                         if (generation == generation_) createSession(generation);
                     });
}

void PortalHotKeys::createSession(std::uint64_t generation) {
    // The counter gives each request its own token, and with it its own request path.
    const QString token = QStringLiteral("davezor%1").arg(++tokens_);
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), token}};
    request(
        globalShortcuts, QStringLiteral("CreateSession"), {options}, token,
        [this, generation](uint response, const QVariantMap& results) {
            // Read before the generation check, because an unwanted session needs its handle to be
            // closed.
            const QString session = toPath(results.value(QStringLiteral("session_handle")));
            if (generation != generation_) {
                // Unregistered (or bound again) meanwhile: this session is not wanted.
                if (response == 0 && !session.isEmpty()) {
                    QDBusMessage close = QDBusMessage::createMethodCall(
                        setup_.service, session, QStringLiteral("org.freedesktop.portal.Session"),
                        QStringLiteral("Close"));
                    setup_.bus.asyncCall(close);
                }
                return;
            }
            // The portal answered but gave no session, which is none; portalMissing sets
            // unsupported when the call itself fails.
            if (response != 0 || session.isEmpty()) {
                State refused = state_;
                refused.binding = Binding::none;
                setState(std::move(refused));
                return;
            }
            // Must be set before bindShortcuts, which sends it along, and onActivated compares
            // against it.
            session_ = session;
            bindShortcuts(generation);
        },
        [this, generation] { portalMissing(generation); });
}

void PortalHotKeys::bindShortcuts(std::uint64_t generation) {
    QList<PortalShortcut> shortcuts;
    for (const auto& [action, handler] : wanted_) {
        shortcuts.append(PortalShortcut{
            shortcutId(action),
            {{QStringLiteral("description"), QString::fromStdString(description(action))},
             {QStringLiteral("preferred_trigger"), preferredTrigger(action)}}});
    }
    const QString token = QStringLiteral("davezor%1").arg(++tokens_);
    request(
        globalShortcuts, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString(),
         QVariantMap{{QStringLiteral("handle_token"), token}}},
        token,
        [this, generation](uint response, const QVariantMap& results) {
            // Nothing to close here: whatever raised generation_ has also called closeSession, and
            // session_ was set by then.
            if (generation != generation_) return;
            State now = state_;
            now.triggers.clear();
            now.binding = Binding::none;
            // The list of what was bound decides, not the code: GNOME's portal 48.0 (Debian
            // 13) answers a bind that succeeded with code 2 and the list, a failure with no
            // list. Only a refusal by the user (code 1) binds nothing whatever it lists.
            if (response == 1) {
                setState(std::move(now));
                return;
            }
            // With no such entry in the results the list comes out empty and the binding stays
            // none.
            const QVariant list = results.value(QStringLiteral("shortcuts"));
            QList<PortalShortcut> granted;
            if (list.canConvert<QDBusArgument>()) {
                granted = qdbus_cast<QList<PortalShortcut>>(list.value<QDBusArgument>());
            } else {
                granted = list.value<QList<PortalShortcut>>();
            }
            for (const auto& s : granted) {
                // Ids that match no wanted action are skipped, so the portal cannot add shortcuts
                // that were not asked for.
                for (const auto& [action, handler] : wanted_) {
                    if (shortcutId(action) == s.id) {
                        bound_.insert(action);
                        handlers_.set(action, handler);
                        const QString trigger =
                            s.properties.value(QStringLiteral("trigger_description")).toString();
                        // Stays empty when the portal describes no trigger; keysText then falls
                        // back to the app's own key text.
                        now.triggers[action] = trigger.trimmed().toStdString();
                    }
                }
            }
            // Some desktops answer with an empty list and bind nothing.
            if (!bound_.empty()) {
                // With three wanted, three granted is bound and one or two is partly.
                now.binding = bound_.size() == wanted_.size() ? Binding::bound : Binding::partly;
            }
            setState(std::move(now));
        },
        [this, generation] { portalMissing(generation); });
}

// An action that is not bound says so first; otherwise the desktop's own description goes before
// the built-in combination.
std::string PortalHotKeys::keysText(Action action) const {
    if (bound_.count(action) == 0) return L10n::t("未绑定");
    if (const auto it = state_.triggers.find(action);
        it != state_.triggers.end() && !it->second.empty()) {
        return it->second;
    }
    return keyCombinationDisplayText(action);
}

// Does nothing without a session, so callers need not check. The Close answer is not awaited, and
// clearing session_ makes onActivated drop signals still on their way.
void PortalHotKeys::closeSession() {
    if (session_.isEmpty()) return;
    QDBusMessage close = QDBusMessage::createMethodCall(
        setup_.service, session_, QStringLiteral("org.freedesktop.portal.Session"),
        QStringLiteral("Close"));
    setup_.bus.asyncCall(close);
    session_.clear();
}

void PortalHotKeys::portalMissing(std::uint64_t generation) {
    // A failure from an outdated bind must not overwrite the state of a newer one.
    if (generation != generation_) return;
    State missing = state_;
    missing.binding = Binding::unsupported;
    missing.triggers.clear();
    setState(std::move(missing));
}

// Sends one portal call and keeps onResponse in pending_ until its Response arrives. onError runs
// instead when the call itself fails, so a request ends in at most one of the two.
void PortalHotKeys::request(const QString& interface, const QString& method,
                            QList<QVariant> arguments, const QString& token, Results onResponse,
                            Failed onError) {
    // The portal names the request object after our unique name and the token; listen on it
    // before calling so that a quick answer is not missed.
    QString sender = setup_.bus.baseService();
    // For the unique name ":1.42" and token "davezor3" the colon goes and the dot becomes an
    // underscore, giving ".../request/1_42/davezor3".
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    pending_[expected] = onResponse;

    QDBusMessage call =
        QDBusMessage::createMethodCall(setup_.service, setup_.path, interface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(setup_.bus.asyncCall(call), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this, expected, onError](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         QDBusPendingReply<QDBusObjectPath> reply = *w;
                         auto it = pending_.find(expected);
                         if (it == pending_.end()) return;  // already answered
                         if (reply.isError()) {
                             // No portal, or one without global shortcuts.
                             pending_.erase(it);
                             if (onError) onError();
                             return;
                         }
                         // An old portal may have chosen another path.
                         const QString actual = reply.value().path();
                         // The entry moves to the path the portal really uses, since onResponse
                         // looks it up by the path of the signal.
                         if (actual != expected) {
                             pending_[actual] = std::move(it->second);
                             pending_.erase(expected);
                         }
                     });
}

void PortalHotKeys::onResponse(const QDBusMessage& message) {
    auto it = pending_.find(message.path());
    if (it == pending_.end()) return;
    // Taken out of pending_ before the call, because the callback may itself call request, as the
    // CreateSession one does through bindShortcuts, and so change the map.
    Results results = std::move(it->second);
    pending_.erase(it);
    const auto args = message.arguments();
    if (args.size() < 2) return;
    results(args.at(0).toUInt(), toMap(args.at(1)));
}

void PortalHotKeys::onActivated(const QDBusMessage& message) {
    const auto args = message.arguments();
    if (args.size() < 2 || session_.isEmpty()) return;
    // Leaves out activations that belong to another session, such as one closed by a rebind.
    if (toPath(args.at(0)) != session_) return;
    const QString id = args.at(1).toString();
    for (const auto action : allActions) {
        // Turns the id back into its action, and fires it only if the portal granted it in the
        // current bind.
        if (shortcutId(action) == id && bound_.count(action) != 0) {
            handlers_.fire(HotKeys::id(action));
            return;
        }
    }
}

}  // namespace davezor
