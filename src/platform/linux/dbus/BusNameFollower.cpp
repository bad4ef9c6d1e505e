/*
 * Keeps a map of bus names and their owners in step with the bus, fed from two sides: change
 * signals pass through the relay to heard(), replies to questions end in answered(). Both write
 * owners_ and then call the handler. The counter changes_ puts the two in order: it goes up with
 * each change heard, and a question remembers its value at sending, so an outdated reply can be
 * told from a current one. For a single name the owner is asked for at once; for a prefix the bus
 * is first asked for its list of names.
 */
#include "platform/linux/dbus/BusNameFollower.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/linux/control/DBusRelay.h"

namespace davezor {

namespace {
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
}  // namespace

BusNameFollower::BusNameFollower(QDBusConnection bus, QString name, Handler handler, Match match)
    : bus_(std::move(bus)), name_(std::move(name)), match_(match), handler_(std::move(handler)) {
    // Without a connection no relay is made and nothing is asked, so the handler is not called and
    // owner() stays nullopt.
    if (!bus_.isConnected()) return;
    relay_ = std::make_unique<DBusRelay>([this](const QDBusMessage& m) {
        const auto args = m.arguments();
        // The arguments are the name, its old owner and its new owner; the old one is not used.
        if (args.size() == 3) heard(args[0].toString(), args[2].toString());
    });
    // The match is sent before the question, and the bus keeps their order.
    relay_->listen(bus_, busService, busPath, busService, QStringLiteral("NameOwnerChanged"));
    if (match_ == Match::name) {
        askOwner(name_);
        return;
    }
    const quint64 askedAt = changes_;
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                      QStringLiteral("ListNames"))),
        &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, askedAt](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QStringList> reply = *w;
            if (!reply.isValid()) return;
            for (const QString& listed : reply.value()) {
                const auto it = changedAt_.find(listed);
                // A name that changed after the list was asked for has already been reported by
                // heard(); asking for it as well would report it twice.
                if (!follows(listed) || (it != changedAt_.end() && it->second > askedAt)) {
                    continue;
                }
                askOwner(listed);
            }
        });
}

// Defined here, where DBusRelay is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
BusNameFollower::~BusNameFollower() = default;

std::optional<QString> BusNameFollower::owner(const QString& name) const {
    const auto it = owners_.find(name);
    if (it == owners_.end()) return std::nullopt;
    return it->second;
}

bool BusNameFollower::follows(const QString& name) const {
    return match_ == Match::name ? name == name_ : name.startsWith(name_);
}

void BusNameFollower::heard(const QString& name, const QString& owner) {
    if (!follows(name)) return;
    changedAt_[name] = ++changes_;
    // A prefix can match many names that come and go, so a vanished one is dropped and owner()
    // gives nullopt for it; a single followed name keeps an empty owner instead.
    if (owner.isEmpty() && match_ == Match::prefix) {
        owners_.erase(name);
    } else {
        owners_[name] = owner;
    }
    handler_(name, owner);
}

void BusNameFollower::askOwner(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                       QStringLiteral("GetNameOwner"));
    call << name;
    // With changes_ at 4 here, a change of this name heard later is numbered 5 or more and makes
    // answered() drop the reply; a change numbered 4 or less came before the question and lets it
    // through.
    const quint64 askedAt = changes_;
    // The watcher is a child of context_, which is also the receiver, so a reply still pending
    // when the follower is destroyed does not reach a dead `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this, name, askedAt](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         QDBusPendingReply<QString> reply = *w;
                         // An error (most often NameHasNoOwner): no owner.
                         answered(name, reply.isValid() ? reply.value() : QString(), askedAt);
                     });
}

void BusNameFollower::answered(const QString& name, const QString& owner, quint64 askedAt) {
    const auto it = changedAt_.find(name);
    if (it != changedAt_.end() && it->second > askedAt) return;  // a newer change was heard
    // A name of the prefix gone before its owner was told is not reported at all.
    if (owner.isEmpty() && match_ == Match::prefix) return;
    owners_[name] = owner;
    handler_(name, owner);
}

}  // namespace davezor
