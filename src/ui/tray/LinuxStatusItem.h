#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/StatusItem.h"
#include "ui/tray/TrayIcon.h"

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace davezor::tray {

class DBusMenu;
class StatusNotifierItem;

// The tray item on Linux: a StatusNotifierItem with a dbusmenu on the session bus,
// registered with the StatusNotifierWatcher and again whenever a watcher starts. Where no
// watcher runs on X11, an XEmbed tray icon shows the same image, menu and clicks.
class LinuxStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    explicit LinuxStatusItem(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr,
                             const std::vector<std::string>& desktops = {});
    ~LinuxStatusItem() override;

    void setTitle(const std::string& title) override;
    void setSymbol(const std::string& symbol) override;
    void setDetail(const std::string& detail) override;
    void setMenu(const StatusMenu& menu) override;
    void popUpMenu(std::optional<ScreenRect> anchor) override;

    QString serviceName() const { return service_; }
    bool isRegistered() const { return registered_; }
    // A registration sent to the watcher and not answered yet.
    bool registrationPending() const { return registrationPending_; }
    // False once the item knows no watcher is on the bus: its change signals are left out.
    bool signalsHost() const;
    bool usesXEmbed() const;
    // Whether the XEmbed stand-in is up and an XEmbed tray is there to show it.
    bool shownByXEmbedTray() const;
    // Whether the minutes are drawn into the icon (hosts that show no label).
    void setDrawsText(bool draws);
    const TrayIconContent& iconContent() const { return icon_; }
    // Reads the panel's colours again (the tray's hint, the desktop's light or dark).
    void updateInk();

Q_SIGNALS:
    // The watcher accepted the item (also after it restarted).
    void registered();
    // No watcher: the XEmbed icon (on X11) stands in.
    void unregistered();

private:
    class TrayColourWatch;
    // Follows the XEmbed tray's colours: a changed property, or a new tray.
    void watchTrayColours();
    void refresh();
    void registerWithWatcher();
    void watcherGone();
    void showXEmbed(bool show);
    void xembedActivated(int reason);
    void click(StatusClick click, std::optional<ScreenRect> anchor);

    QStringList desktops_;  // XDG_CURRENT_DESKTOP of the session
    QDBusConnection bus_;
    QString service_;
    StatusNotifierItem* sni_;
    DBusMenu* menu_;
    QDBusServiceWatcher* watcher_;
    std::unique_ptr<QSystemTrayIcon> xembed_;
    QPointer<QMenu> popup_;
    std::string title_;
    std::string symbol_;
    std::string detail_;
    TrayIconContent icon_;
    QColor ink_ = TrayIconContent::inkOnLight;
    std::unique_ptr<TrayColourWatch> colourWatch_;
    bool iconDrawn_ = false;
    bool drawsText_;
    bool registered_ = false;
    bool registrationPending_ = false;
    bool xembedActive_ = false;
    quint64 registration_ = 0;
};

}  // namespace davezor::tray
