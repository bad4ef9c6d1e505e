#include "platform/linux/gnome/GnomeSessionInhibitors.h"

#include <QDBusPendingCallWatcher>

#include "platform/linux/control/DBusRelay.h"
#include "platform/linux/dbus/BusNameFollower.h"

namespace davezor {

namespace {
const QString path = QStringLiteral("/org/gnome/SessionManager");
const QString manager = QStringLiteral("org.gnome.SessionManager");
}  // namespace

GnomeSessionInhibitors::GnomeSessionInhibitors(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    const QString name = QString::fromLatin1(service);
    // Any change of the inhibitor list is answered by asking for the one flag we care for.
    added_ = std::make_unique<DBusRelay>([this](const QDBusMessage&) { ask(); });
    added_->listen(bus_, name, path, manager, QStringLiteral("InhibitorAdded"));
    removed_ = std::make_unique<DBusRelay>([this](const QDBusMessage&) { ask(); });
    removed_->listen(bus_, name, path, manager, QStringLiteral("InhibitorRemoved"));
    // A session manager that goes away takes its inhibitors with it; a new one is asked.
    owner_ =
        std::make_unique<BusNameFollower>(bus_, name, [this](const QString&, const QString& owner) {
            ++generation_;
            asking_ = false;
            present_ = !owner.isEmpty();
            set(false);
            if (present_) ask();
        });
}

GnomeSessionInhibitors::~GnomeSessionInhibitors() = default;

void GnomeSessionInhibitors::ask() {
    // One question at a time; a change while it is out asks once more after the answer.
    if (asking_) {
        askAgain_ = true;
        return;
    }
    asking_ = true;
    askAgain_ = false;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), path, manager,
                                                       QStringLiteral("IsInhibited"));
    call << idleFlag;
    const quint64 generation = generation_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != generation_) return;  // asked of an older owner
            asking_ = false;
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                present_ = true;
                set(reply.arguments().first().toBool());
            }
            if (askAgain_) ask();
        });
}

void GnomeSessionInhibitors::set(bool inhibited) {
    if (inhibited == inhibited_) return;
    inhibited_ = inhibited;
    if (changed_) changed_();
}

std::optional<ApplicationInfo> GnomeSessionInhibitors::frontmost() const {
    if (!inhibited_) return std::nullopt;
    return ApplicationInfo{};
}

bool GnomeSessionInhibitors::isFullScreen(std::int32_t) const {
    return inhibited_;
}

}  // namespace davezor
