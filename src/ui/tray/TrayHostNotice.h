#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

namespace davezor {

class DefaultsStore;

namespace tray {

class LinuxStatusItem;

// Where no tray host runs (stock GNOME has none without its AppIndicator extension) the
// item is nowhere to be seen and the user has no way in. Shortly after start-up, when the
// item could not be registered and no XEmbed tray shows it either, one desktop notification
// says what to install and how to reach the panel meanwhile. It is told once per version:
// the version is remembered when the notification went out, and forgotten once an item was
// registered, so a user who later loses the host hears of it again.
class TrayHostNotice final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* storeKey = "tray_host_notice_shown";
    static constexpr const char* extensionPackage = "gnome-shell-extension-appindicator";

    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        std::string version;
        int graceMs = 5000;
        // Whether the item shows through a host after all (XEmbed on X11).
        std::function<bool()> shownElsewhere;
    };

    TrayHostNotice(LinuxStatusItem& item, DefaultsStore& store, Options options,
                   QObject* parent = nullptr);

    static std::string summary();
    static std::string body();

private:
    void check();

    LinuxStatusItem& item_;
    DefaultsStore& store_;
    Options options_;
    QTimer timer_;
    bool settled_ = false;
    bool waitingForAnswer_ = false;
};

}  // namespace tray
}  // namespace davezor
