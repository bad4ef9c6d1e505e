/*
 * Folds several portal settings, and optionally one file, into a single on/off flag. Each source's
 * latest word sits in said_ at its setting's index, and take recomputes the flag after each
 * update. The constructor works in a fixed order: the file first, then the signal subscription,
 * then one Read per setting. Later sources can so overwrite earlier ones, and heard_ keeps a slow
 * Read answer from undoing a newer signal.
 */
#include "platform/linux/portal/PortalFlag.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QMetaType>
#include <QStringList>
#include <utility>

#include "platform/linux/dbus/DBusSignal.h"

namespace davezor {

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

QVariant PortalFlag::unwrapped(const QVariant& value) {
    QVariant v = value;
    // A few levels at most: a reply nesting deeper is not a portal's.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        v = v.value<QDBusVariant>().variant();
    }
    return v;
}

// With group "A" and key "k", the text "[A] k=1 [B] k=2 [A] k=3", one item per line, gives "3": a
// group may appear again, and the last match wins.
std::optional<QString> PortalFlag::iniValue(const QString& text, const QString& group,
                                            const QString& key) {
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool inGroup = false;
    std::optional<QString> said;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a CRLF line.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first equals sign splits the line, so "k=a=b" gives "a=b". A key with nothing after
        // the sign gives an empty string, which is not the same as no value.
        if (equals < 0 || line.left(equals).trimmed() != key) continue;
        said = line.mid(equals + 1).trimmed();
    }
    return said;
}

// said_ and heard_ take their size from the member settings_, which is declared before them and so
// is already filled; the parameter has been moved from by then.
PortalFlag::PortalFlag(QDBusConnection bus, std::vector<Setting> settings, Handler handler,
                       std::optional<FileStandIn> file, const QString& service)
    : bus_(std::move(bus)),
      settings_(std::move(settings)),
      handler_(std::move(handler)),
      said_(settings_.size()),
      heard_(settings_.size(), false) {
    // This comes before the bus check so that the file counts even without a bus. The index is
    // checked because take uses it on said_ directly. The handler can therefore be called while
    // the constructor is still running.
    if (file && !file->path.isEmpty() && file->setting < settings_.size() && file->reading) {
        QFile f(file->path);
        if (f.open(QIODevice::ReadOnly)) {
            take(file->setting, file->reading(QString::fromUtf8(f.readAll())));
        }
    }
    if (!bus_.isConnected()) return;
    // The well-known name as sender: QtDBus passes on only what its current owner sends.
    changed_ = DBusSignal::connect(bus_, service, path, interface, QStringLiteral("SettingChanged"),
                                   [this](const QDBusMessage& m) {
                                       const QList<QVariant> args = m.arguments();
                                       if (args.size() != 3) return;
                                       // The loop goes on after a match, so two entries with the
                                       // same namespace and key are both updated.
                                       for (std::size_t i = 0; i < settings_.size(); ++i) {
                                           if (args[0].toString() != settings_[i].nameSpace ||
                                               args[1].toString() != settings_[i].key) {
                                               continue;
                                           }
                                           heard_[i] = true;
                                           // Unlike a Read answer, a signal whose value says
                                           // nothing is stored too and clears this setting's
                                           // earlier word.
                                           take(i, settings_[i].reading(unwrapped(args[2])));
                                       }
                                   });

    for (std::size_t i = 0; i < settings_.size(); ++i) {
        QDBusMessage read =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
        read << settings_[i].nameSpace << settings_[i].key;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, i](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusMessage reply = w->reply();
                    if (heard_[i] || reply.type() != QDBusMessage::ReplyMessage ||
                        reply.arguments().isEmpty()) {
                        return;
                    }
                    const std::optional<bool> said =
                        settings_[i].reading(unwrapped(reply.arguments().front()));
                    // A portal that does not know the setting leaves the file's word.
                    if (said) take(i, said);
                });
    }
}

PortalFlag::~PortalFlag() = default;

void PortalFlag::take(std::size_t setting, std::optional<bool> on) {
    said_[setting] = on;
    bool any = false;
    bool known = false;
    for (const auto& s : said_) {
        known = known || s.has_value();
        any = any || s.value_or(false);
    }
    // reported_ starts empty, and an empty optional equals neither bool, so the first known result
    // is passed on even when it is off. With two settings, {on, unknown} reports on; a following
    // {on, off} reports nothing new.
    if (!known || reported_ == any) return;
    reported_ = any;
    if (handler_) handler_(any);
}

}  // namespace davezor
