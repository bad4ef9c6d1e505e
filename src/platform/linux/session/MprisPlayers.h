#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace davezor {

class BusNameFollower;
class DBusRelay;

// Media players on the session bus (MPRIS) and whether each is playing, kept from
// their PropertiesChanged signals; asking is a look at the kept table.
class MprisPlayers {
public:
    explicit MprisPlayers(QDBusConnection bus);
    ~MprisPlayers();

    // The Identity of the first player, by bus name, whose PlaybackStatus is "Playing";
    // the player part of its bus name when it gives no Identity.
    std::optional<std::string> playingName() const;
    std::size_t count() const { return players_.size(); }

private:
    struct Player {
        QString owner;  // unique name: signals come from it
        QString identity;
        bool playing = false;
    };

    void nameOwnerChanged(const QString& name, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& m);
    void fetch(const QString& name);

    QDBusConnection bus_;
    QObject context_;
    std::unique_ptr<BusNameFollower> owners_;
    std::unique_ptr<DBusRelay> propertiesRelay_;
    std::map<QString, Player> players_;  // by well-known name
};

}  // namespace davezor
