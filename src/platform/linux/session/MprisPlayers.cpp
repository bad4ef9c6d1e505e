/*
 * Keeps a table of the media players on the session bus, so that asking which one plays needs no
 * call. The name follower reports owners of names under the prefix; a new owner gets a fresh
 * entry, which fetch fills with asynchronous calls. After that, PropertiesChanged signals update
 * it, matched by the sender's unique name. Until its first answer a player counts as not playing.
 */
#include "platform/linux/session/MprisPlayers.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "platform/linux/control/DBusRelay.h"
#include "platform/linux/dbus/BusNameFollower.h"

namespace davezor {

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A map inside a message arrives as a QDBusArgument still to be decoded, which toMap alone would
// turn into an empty map.
QVariantMap toMap(const QVariant& v) {
    if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

QVariant plain(const QVariant& v) {
    return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

}  // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // The empty service accepts the signal from any sender; propertiesChanged then sorts by owner.
    // It is set up before players are followed, so it already listens when the first one is
    // fetched.
    propertiesRelay_ =
        std::make_unique<DBusRelay>([this](const QDBusMessage& m) { propertiesChanged(m); });
    propertiesRelay_->listen(bus_, QString(), objectPath, propertiesInterface,
                             QStringLiteral("PropertiesChanged"));

    // Players come and go by their names; the sender of their signals is the owner.
    owners_ = std::make_unique<BusNameFollower>(
        bus_, prefix,
        [this](const QString& name, const QString& owner) { nameOwnerChanged(name, owner); },
        BusNameFollower::Match::prefix);
}

MprisPlayers::~MprisPlayers() = default;

void MprisPlayers::nameOwnerChanged(const QString& name, const QString& newOwner) {
    if (!name.startsWith(prefix)) return;
    if (newOwner.isEmpty()) {
        players_.erase(name);
        return;
    }
    // A new owner of a known name also starts from nothing, so the former owner's identity and
    // playing state do not carry over.
    players_[name] = {newOwner, {}, false};
    fetch(name);
}

void MprisPlayers::fetch(const QString& name) {
    // Identity belongs to the root interface and PlaybackStatus to the player one, so two calls
    // are needed; each answer fills only its own field.
    for (const QString& iface : {rootInterface, playerInterface}) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, objectPath, propertiesInterface,
                                                           QStringLiteral("GetAll"));
        call << iface;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &context_,
            [this, name, iface](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                // Looked up again by name, because the player may have left while the call was
                // under way.
                auto it = players_.find(name);
                if (it == players_.end() || reply.type() != QDBusMessage::ReplyMessage ||
                    reply.arguments().isEmpty()) {
                    return;
                }
                const QVariantMap props = toMap(reply.arguments().first());
                if (iface == rootInterface) {
                    it->second.identity = plain(props.value(QStringLiteral("Identity"))).toString();
                } else {
                    it->second.playing =
                        plain(props.value(QStringLiteral("PlaybackStatus"))).toString() ==
                        QStringLiteral("Playing");
                }
            });
    }
}

void MprisPlayers::propertiesChanged(const QDBusMessage& m) {
    const auto args = m.arguments();
    if (args.size() < 2) return;
    const QString iface = args[0].toString();
    if (iface != playerInterface && iface != rootInterface) return;
    // One connection may own several player names, so the loop goes on after a match.
    for (auto& [name, player] : players_) {
        if (player.owner != m.service()) continue;
        const QVariantMap changed = toMap(args[1]);
        if (iface == playerInterface) {
            if (changed.contains(QStringLiteral("PlaybackStatus"))) {
                player.playing =
                    plain(changed.value(QStringLiteral("PlaybackStatus"))).toString() ==
                    QStringLiteral("Playing");
            } else if (args.size() > 2 &&
                       args[2].toStringList().contains(QStringLiteral("PlaybackStatus"))) {
                // The status was named as changed but sent without its value, so it has to be
                // asked for.
                fetch(name);
            }
        } else if (changed.contains(QStringLiteral("Identity"))) {
            player.identity = plain(changed.value(QStringLiteral("Identity"))).toString();
        }
    }
}

std::optional<std::string> MprisPlayers::playingName() const {
    // The map is ordered by bus name, so with players "alpha" and "beta" both playing, alpha is
    // reported; without an Identity the text is "alpha", the name after the prefix.
    for (const auto& [name, player] : players_) {
        if (!player.playing) continue;
        return (player.identity.isEmpty() ? name.mid(prefix.size()) : player.identity)
            .toStdString();
    }
    return std::nullopt;
}

}  // namespace davezor
