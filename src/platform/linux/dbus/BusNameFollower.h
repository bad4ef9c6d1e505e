#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace davezor {

class DBusRelay;

// Follows who owns a bus name, or every name that starts with a prefix: it listens for
// NameOwnerChanged first and only then asks for the owner(s) once, so no change between the
// two is lost, and an answer is dropped for a name whose change was heard after the question
// went out (that change is newer). The handler hears each name's first answer (an empty
// owner when it has none), then every change: a new owner, or empty when the name vanished.
class BusNameFollower final {
public:
    enum class Match { name, prefix };
    using Handler = std::function<void(const QString& name, const QString& owner)>;

    BusNameFollower(QDBusConnection bus, QString name, Handler handler, Match match = Match::name);
    ~BusNameFollower();
    BusNameFollower(const BusNameFollower&) = delete;
    BusNameFollower& operator=(const BusNameFollower&) = delete;

    // The owner as last heard: empty when none, nullopt before the first answer.
    std::optional<QString> owner(const QString& name) const;

private:
    bool follows(const QString& name) const;
    void heard(const QString& name, const QString& owner);
    void askOwner(const QString& name);
    void answered(const QString& name, const QString& owner, quint64 askedAt);

    QDBusConnection bus_;
    QString name_;
    Match match_;
    Handler handler_;
    QObject context_;
    std::unique_ptr<DBusRelay> relay_;
    // Changes heard so far, and when each name's last change came.
    quint64 changes_ = 0;
    std::map<QString, quint64> changedAt_;
    std::map<QString, QString> owners_;
};

}  // namespace davezor
