/*
 * Merges what three desktop settings say about animations into one yes or no and calls the handler
 * when that answer changes. The constructor first takes the kdeglobals text, then subscribes to
 * the portal's change signal, and last sends one asynchronous read per setting. Each source is
 * parsed to an optional bool, which take() stores in said_ before working out the combined answer.
 * A setting's index in settings() is also its index in said_ and heard_, so the three must keep
 * the same order and size.
 */
#include "platform/linux/PortalReducedMotion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <utility>

#include "platform/linux/DBusSignal.h"

namespace davezor {

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting {
    QString nameSpace;
    QString key;
};
// In the order of said_: the portal's own, GNOME's, Plasma's (kdeglobals last, as the
// file stands in for it).
const std::array<Setting, 3>& settings() {
    static const std::array<Setting, 3> list{{
        {QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion")},
        {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")},
        {QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor")},
    }};
    return list;
}
// Index of the Plasma entry in settings(). It has to move with that entry, since the file's key
// and its slot in said_ are both found through it.
constexpr std::size_t kdeSetting = 2;

// Peels off nested D-Bus variants; a value that is not wrapped comes back unchanged. One still
// wrapped after four levels fails the callers' type checks and so says nothing.
QVariant unwrapped(const QVariant& value) {
    QVariant v = value;
    // A few levels at most: a reply nesting deeper is not a portal's.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        v = v.value<QDBusVariant>().variant();
    }
    return v;
}

// A duration factor: Plasma's portal hands kdeglobals entries over as text.
std::optional<bool> factorIsZero(const QVariant& v) {
    bool ok = false;
    const double factor = v.metaType() == QMetaType::fromType<QString>()
                              ? v.toString().trimmed().toDouble(&ok)
                              : v.toDouble(&ok);
    // Text that is no number, an empty entry included, says nothing instead of counting as zero.
    if (!ok || !v.canConvert<double>()) return std::nullopt;
    return factor <= 0;
}

}  // namespace

std::optional<bool> PortalReducedMotion::reducedBy(const QString& nameSpace, const QString& key,
                                                   const QVariant& value) {
    const QVariant v = unwrapped(value);
    const auto& list = settings();
    if (nameSpace == list[0].nameSpace && key == list[0].key) {
        // The type has to match exactly, without conversion: a signed 1 says nothing.
        if (v.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
        return v.toUInt() == 1;
    }
    if (nameSpace == list[1].nameSpace && key == list[1].key) {
        if (v.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
        // The sense is reversed here: animations enabled means no reduction.
        return !v.toBool();
    }
    if (nameSpace == list[2].nameSpace && key == list[2].key) return factorIsZero(v);
    return std::nullopt;
}

// Walks the lines while remembering whether the current group is [KDE]; the last matching entry
// decides. "[KDE]" followed by "AnimationDurationFactor=0" gives true, and the same entry under
// another group is passed over.
std::optional<bool> PortalReducedMotion::reducedByKdeGlobals(const QString& text) {
    bool inKde = false;
    std::optional<bool> said;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inKde = line == QStringLiteral("[KDE]");
            continue;
        }
        if (!inKde) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != settings()[kdeSetting].key) continue;
        said = factorIsZero(QVariant(line.mid(equals + 1)));
    }
    return said;
}

PortalReducedMotion::PortalReducedMotion(QDBusConnection bus, Handler handler,
                                         const QString& kdeGlobals, const QString& service)
    : bus_(std::move(bus)), handler_(std::move(handler)) {
    // Comes before the bus check, so the file counts even without a connection. take() may call
    // the handler from here, while the constructor is still running.
    if (!kdeGlobals.isEmpty()) {
        QFile file(kdeGlobals);
        if (file.open(QIODevice::ReadOnly)) {
            take(kdeSetting, reducedByKdeGlobals(QString::fromUtf8(file.readAll())));
        }
    }
    if (!bus_.isConnected()) return;
    // The well-known name as sender: QtDBus passes on only what its current owner sends.
    changed_ = DBusSignal::connect(
        bus_, service, path, interface, QStringLiteral("SettingChanged"),
        [this](const QDBusMessage& m) {
            const QList<QVariant> args = m.arguments();
            if (args.size() != 3) return;
            const auto& list = settings();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (args[0].toString() != list[i].nameSpace || args[1].toString() != list[i].key) {
                    continue;
                }
                // Set even if the value proves unusable, so a late read reply cannot bring back an
                // older one. An unusable value empties the slot here, unlike in the read reply
                // below.
                heard_[i] = true;
                take(i, reducedBy(list[i].nameSpace, list[i].key, args[2]));
            }
        });

    // Sent after subscribing, so a change made between the two steps still arrives as a signal.
    for (std::size_t i = 0; i < settings().size(); ++i) {
        QDBusMessage read =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
        read << settings()[i].nameSpace << settings()[i].key;
        // The watcher is a child of this object, so one still waiting goes away with it. The call
        // times out after 5000 ms.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, i](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (heard_[i] || reply.type() != QDBusMessage::ReplyMessage ||
                        reply.arguments().isEmpty()) {
                        return;
                    }
                    const std::optional<bool> said = reducedBy(
                        settings()[i].nameSpace, settings()[i].key, reply.arguments().front());
                    // A portal that does not know the setting leaves the file's word.
                    if (said) take(i, said);
                });
    }
}

PortalReducedMotion::~PortalReducedMotion() = default;

// One setting asking for less motion outweighs the others: nothing, false and true in said_
// combine to true.
void PortalReducedMotion::take(std::size_t setting, std::optional<bool> reduced) {
    said_[setting] = reduced;
    bool any = false;
    bool known = false;
    for (const auto& s : said_) {
        known = known || s.has_value();
        any = any || s.value_or(false);
    }
    // Silent while no setting has said anything or the result is the one last reported. reported_
    // starts empty, so the first known result goes out even when it is false.
    if (!known || reported_ == any) return;
    reported_ = any;
    if (handler_) handler_(any);
}

}  // namespace davezor
