/*
 * Serves the com.davezor.Control1 interface on the bus and forwards its calls to a ControlTarget.
 * claim() exports the object and takes the service name, which also settles which instance is the
 * running one; setTarget() connects the part that does the work, possibly later. Until then
 * OpenPanel is remembered, the other actions are answered with NotReady and property reads give
 * default values. Status changes pass through statusChanged(), which spaces out the signals, to
 * emitChanges(), which sends the differences from lastSent_.
 */
#include "platform/linux/control/ControlService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/linux/dbus/DirectSignal.h"

namespace davezor {

namespace {

// In seconds: PropertiesChanged goes out about once per second at most, however often the status
// changes. The tolerance below lets the scheduler move the delayed signal a little.
constexpr Duration minimumInterval = 1.0;
constexpr Duration emitTolerance = 0.1;
// The clock's ticks arrive a little early or late; a change a tick-second after the last
// signal goes out with that tick instead of waking the program again a moment later.
constexpr Duration tickSlack = 0.05;
// The longest pause PauseFor takes: a week.
constexpr std::uint32_t longestPause = 7 * 24 * 3600;

// The interface declares this property as "t", an unsigned 64-bit number, so the variant must hold
// exactly that type. A negative time becomes 0; the cast alone would turn it into a huge number.
QVariant pausedUntilValue(std::int64_t unixSeconds) {
    return QVariant::fromValue(static_cast<qulonglong>(std::max<std::int64_t>(0, unixSeconds)));
}

// Written by hand, because a virtual object has no generated description. Names and types must
// match properties() and handleMessage(). Sources is marked as sending no change signal, since
// emitChanges() leaves it out.
const char* const introspection = R"(  <interface name="com.davezor.Control1">
    <method name="ToggleBreak"/>
    <method name="TogglePause"/>
    <method name="Reset"/>
    <method name="OpenPanel"/>
    <method name="PauseFor">
      <arg name="seconds" type="u" direction="in"/>
    </method>
    <method name="PauseUntilTomorrow"/>
    <property name="MenuBarText" type="s" access="read"/>
    <property name="Phase" type="s" access="read"/>
    <property name="Remaining" type="d" access="read"/>
    <property name="Paused" type="b" access="read"/>
    <property name="PauseReason" type="s" access="read"/>
    <property name="Running" type="b" access="read"/>
    <property name="PausedUntil" type="t" access="read"/>
    <property name="Sources" type="a{ss}" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
  </interface>
)";

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

using StringMap = QMap<QString, QString>;

}  // namespace

// The clock and the scheduler are kept by reference and must outlive this object. Starting
// lastSentAt_ at minus infinity makes the first change count as long overdue, so it is sent at
// once. The map type has to be registered before Sources can be put into a reply.
ControlService::ControlService(QDBusConnection bus, const Clock& clock, Scheduler& scheduler,
                               ControlAddress address)
    : bus_(std::move(bus)),
      clock_(clock),
      scheduler_(scheduler),
      address_(std::move(address)),
      lastSentAt_(-std::numeric_limits<double>::infinity()) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

// Status callbacks stop first. The name then goes before the object, the reverse of claim(), so
// nobody finds the name with nothing behind it.
ControlService::~ControlService() {
    statusSubscription_.reset();
    if (nameOwned_) bus_.unregisterService(address_.service);
    if (exported_) bus_.unregisterObject(address_.path);
}

ControlService::Claim ControlService::claim() {
    if (!bus_.isConnected() || bus_.interface() == nullptr) return Claim::noBus;
    // The object first: whoever sees the name can call it at once.
    if (!exported_) {
        // Calls to this path now arrive in handleMessage(). The flag keeps a repeated claim() from
        // registering the object twice.
        exported_ = bus_.registerVirtualObject(address_.path, this);
        if (!exported_) return Claim::noBus;
    }
    // Without queueing, a name that is taken is reported at once instead of falling to this
    // instance when the other one quits. Refusing replacement keeps a later instance from taking
    // the name away.
    const auto reply = bus_.interface()->registerService(
        address_.service, QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        nameOwned_ = true;
        return Claim::claimed;
    }
    // Without the name the object is withdrawn again, so a failed claim leaves nothing exported
    // and can be repeated. A valid reply means that someone else holds the name; an invalid one
    // means the bus itself failed.
    bus_.unregisterObject(address_.path);
    exported_ = false;
    return reply.isValid() ? Claim::otherInstance : Claim::noBus;
}

// Passing null detaches the target. The old subscription is dropped before the pointer changes, so
// no callback from the former target is taken for one from the new.
void ControlService::setTarget(ControlTarget* target) {
    statusSubscription_.reset();
    target_ = target;
    lastSent_.reset();
    if (target_ == nullptr) return;
    statusSubscription_ = target_->observeStatus(lifetime_.guard([this] { statusChanged(); }));
    // The status found on attaching counts as already sent: it causes no signal, and later changes
    // are measured against it.
    lastSent_ = target_->status();
    // Carries out an OpenPanel that came in before there was a target. The flag is cleared first,
    // so the request is used up once.
    if (openPanelPending_) {
        openPanelPending_ = false;
        target_->openPanel();
    }
}

// Holds the values that can also travel in change signals. Sources is missing on purpose:
// handleMessage() adds it when a client asks.
QVariantMap ControlService::properties(const ControlStatus& s) {
    return {{QStringLiteral("MenuBarText"), QString::fromStdString(s.menuBarText)},
            {QStringLiteral("Phase"), QString::fromStdString(s.phase)},
            {QStringLiteral("Remaining"), s.remaining},
            {QStringLiteral("Paused"), s.paused},
            {QStringLiteral("PauseReason"), QString::fromStdString(s.pauseReason)},
            {QStringLiteral("Running"), s.running},
            {QStringLiteral("PausedUntil"), pausedUntilValue(s.pausedUntil)}};
}

// With the last signal at 10.0, a change at 10.96 is 0.96 seconds later, which reaches the limit
// of 0.95, and is sent at once. A change at 10.4 sets a timer for the remaining 0.6 seconds.
void ControlService::statusChanged() {
    const Duration since = clock_.now() - lastSentAt_;
    if (since >= minimumInterval - tickSlack) {
        pendingEmit_.reset();
        emitChanges();
        return;
    }
    // One timer is enough: emitChanges() reads the status when it fires, so changes made in the
    // meantime are included.
    if (pendingEmit_) return;
    // Nothing to hold back (the clock's half-second tick leaves the whole seconds as they
    // were): no timer to set and drop again.
    if (target_ != nullptr && lastSent_ && *lastSent_ == target_->status()) return;
    // A loose one-shot, so it can share a wake-up with the engine's own timers; a change
    // that arrives after the interval sends it first and drops it.
    pendingEmit_ = scheduler_.scheduleRepeating(
        minimumInterval - since, emitTolerance, lifetime_.guard([this] {
            // Dropping the handle on the first run turns the repeating timer into a one-shot and
            // lets the next early change set a new one.
            pendingEmit_.reset();
            emitChanges();
        }));
}

void ControlService::emitChanges() {
    if (target_ == nullptr || !exported_) return;
    const ControlStatus now = target_->status();
    // Only the state at sending time counts. A value that changed and went back within the
    // interval equals what clients already have, and nothing is sent.
    if (lastSent_ && *lastSent_ == now) return;
    // Only the members that changed are built and sent.
    QVariantMap changed;
    // Without an earlier status to compare with, all the members go out.
    if (!lastSent_) {
        changed = properties(now);
    } else {
        const ControlStatus& before = *lastSent_;
        if (now.menuBarText != before.menuBarText) {
            changed.insert(QStringLiteral("MenuBarText"), QString::fromStdString(now.menuBarText));
        }
        if (now.phase != before.phase) {
            changed.insert(QStringLiteral("Phase"), QString::fromStdString(now.phase));
        }
        if (now.remaining != before.remaining) {
            changed.insert(QStringLiteral("Remaining"), now.remaining);
        }
        if (now.paused != before.paused) changed.insert(QStringLiteral("Paused"), now.paused);
        if (now.pauseReason != before.pauseReason) {
            changed.insert(QStringLiteral("PauseReason"), QString::fromStdString(now.pauseReason));
        }
        if (now.running != before.running) changed.insert(QStringLiteral("Running"), now.running);
        if (now.pausedUntil != before.pausedUntil) {
            changed.insert(QStringLiteral("PausedUntil"), pausedUntilValue(now.pausedUntil));
        }
    }
    // Stored even when no published member differs. In that case no signal goes out and
    // lastSentAt_ stays as it was, so the next real change is not held back.
    lastSent_ = now;
    if (changed.isEmpty()) return;
    lastSentAt_ = clock_.now();
    // The last argument would name properties whose new values are not included; it is empty
    // because each changed value is sent along.
    sendSignalDirect(bus_, address_.path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                     {QString::fromLatin1(ControlAddress::interface), changed, QStringList()});
}

QString ControlService::introspect(const QString&) const {
    return QString::fromLatin1(introspection);
}

// Returning true means that an answer has been sent; false leaves the message to QtDBus.
// Properties calls are dealt with first, then the methods of our own interface.
bool ControlService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString iface = message.interface();
    const QString member = message.member();
    const QString ours = QString::fromLatin1(ControlAddress::interface);
    // This and the next helper return true after sending, so a branch can answer and leave in one
    // statement.
    auto reply = [&](const QList<QVariant>& args = {}) {
        connection.send(message.createReply(args));
        return true;
    };
    auto fail = [&](const QString& name, const QString& text) {
        connection.send(message.createErrorReply(name, text));
        return true;
    };

    // A call with other arguments than the method takes is answered and not acted on.
    auto wrongArguments = [&](const char* expected) {
        // True means that the signature did not fit and the error has already been sent, so the
        // caller must just return. The comparison is strict: PauseFor with a signed "i" is refused
        // although the value could be converted.
        if (message.signature() == QLatin1String(expected)) return false;
        fail(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
             QStringLiteral("%1 takes arguments \"%2\", not \"%3\"")
                 .arg(member, QLatin1String(expected), message.signature()));
        return true;
    };

    if (iface == propertiesInterface) {
        if (member == QLatin1String("GetAll") && wrongArguments("s")) return true;
        if (member == QLatin1String("Get") && wrongArguments("ss")) return true;
        if (member == QLatin1String("Set") && wrongArguments("ssv")) return true;
        const auto args = message.arguments();
        const QString asked = args.value(0).toString();
        // An empty interface name is accepted for GetAll only and then yields the same values as
        // our own name.
        if (asked != ours && !(member == QLatin1String("GetAll") && asked.isEmpty())) {
            return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                        QStringLiteral("No such interface: ") + asked);
        }
        // Before a target is set, a default status is reported, so reading properties succeeds
        // while the program is starting, unlike most of the actions.
        QVariantMap values = properties(target_ ? target_->status() : ControlStatus{});
        {
            StringMap sources;
            // Asked anew for each request, because changes in it are not signalled. With no
            // provider set, the map is empty but the property still exists.
            if (sources_) {
                for (const auto& [k, v] : sources_()) {
                    sources.insert(QString::fromStdString(k), QString::fromStdString(v));
                }
            }
            values.insert(QStringLiteral("Sources"), QVariant::fromValue(sources));
        }
        if (member == QLatin1String("GetAll")) return reply({values});
        if (member == QLatin1String("Get")) {
            const QString name = args.value(1).toString();
            if (!values.contains(name)) {
                return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                            QStringLiteral("No such property: ") + name);
            }
            // Get must return a variant, so the value is wrapped in a QDBusVariant; sent bare, it
            // would have the signature of its own type.
            return reply({QVariant::fromValue(QDBusVariant(values.value(name)))});
        }
        if (member == QLatin1String("Set")) {
            return fail(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                        QStringLiteral("The properties of Davezor are read-only"));
        }
        return false;
    }

    // D-Bus lets a caller leave out the interface; such a call is matched by its method name
    // alone.
    if (!iface.isEmpty() && iface != ours) return false;
    // PauseFor is absent because it takes an argument and is checked separately. Names outside
    // this list skip the signature check, so they end in UnknownMethod and not in a complaint
    // about arguments.
    const bool known = member == QLatin1String("OpenPanel") ||
                       member == QLatin1String("ToggleBreak") ||
                       member == QLatin1String("TogglePause") || member == QLatin1String("Reset") ||
                       member == QLatin1String("PauseUntilTomorrow");
    if (known && wrongArguments("")) return true;
    if (member == QLatin1String("PauseFor")) {
        if (wrongArguments("u")) return true;
        const std::uint32_t seconds = message.arguments().value(0).toUInt();
        // Both ends are allowed: 1 and 604800 pass, while 0 and 604801 are refused. The range is
        // checked before the target, so a wrong value is reported even during start-up.
        if (seconds == 0 || seconds > longestPause) {
            return fail(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                        QStringLiteral("PauseFor takes 1 to %1 seconds, not %2")
                            .arg(longestPause)
                            .arg(seconds));
        }
        if (target_ == nullptr) {
            return fail(QStringLiteral("com.davezor.Error.NotReady"),
                        QStringLiteral("Davezor is still starting"));
        }
        // Sent before the pause begins, in the same order as for the plain actions below.
        reply();
        target_->pauseFor(seconds);
        return true;
    }
    // Succeeds with or without a target, so a second launch gets its confirmation even while this
    // instance is starting. Several early requests set the same flag and open the panel once.
    if (member == QLatin1String("OpenPanel")) {
        if (target_ != nullptr) {
            target_->openPanel();
        } else {
            openPanelPending_ = true;  // still starting: open it once there is a panel
        }
        return reply();
    }
    // Choosing the action apart from calling it lets all four share the checks below. An unknown
    // name is reported before the missing target, so it gets UnknownMethod even during start-up.
    void (ControlTarget::*action)() = nullptr;
    if (member == QLatin1String("ToggleBreak")) action = &ControlTarget::toggleBreak;
    if (member == QLatin1String("TogglePause")) action = &ControlTarget::togglePause;
    if (member == QLatin1String("Reset")) action = &ControlTarget::reset;
    if (member == QLatin1String("PauseUntilTomorrow")) action = &ControlTarget::pauseUntilTomorrow;
    if (action == nullptr) {
        return fail(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                    QStringLiteral("No such method: ") + member);
    }
    if (target_ == nullptr) {
        return fail(QStringLiteral("com.davezor.Error.NotReady"),
                    QStringLiteral("Davezor is still starting"));
    }
    // Answer first: the action may take a while to show (windows) and the caller only
    // needs to know it arrived.
    reply();
    (target_->*action)();
    return true;
}

}  // namespace davezor
