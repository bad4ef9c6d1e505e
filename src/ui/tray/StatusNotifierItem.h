#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <functional>
#include <optional>

#include "ui/tray/DBusTypes.h"

namespace davezor::tray {

// The org.kde.StatusNotifierItem object with the Ayatana label. It only holds what it is
// given and tells hosts when the visible text or image changed; the owner decides both.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(davezor::tray::IconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(davezor::tray::IconPixmapList OverlayIconPixmap READ emptyPixmap)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(davezor::tray::IconPixmapList AttentionIconPixmap READ emptyPixmap)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(davezor::tray::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    StatusNotifierItem(QString id, QString title, QDBusObjectPath menuPath,
                       QObject* parent = nullptr);

    // The bus and path the item is exported on, for the standard change signal.
    void setExportedOn(const QDBusConnection& bus, const QString& path);

    void setLabel(const QString& label);
    void setIconPixmaps(const IconPixmapList& pixmaps);
    void setToolTipText(const QString& description);
    // With no host on the bus nobody hears the change signals: the values are still kept
    // (a host that comes reads them when the item registers), only the signals are left out.
    void setHostPresent(bool present) { hostPresent_ = present; }
    bool hostPresent() const { return hostPresent_; }

    // Primary and context clicks, at the position the host gives (0, 0 when it has none).
    std::function<void(int x, int y)> onActivate;
    std::function<void(int x, int y)> onContextMenu;

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return id_; }
    QString title() const { return title_; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return {}; }
    QString iconName() const { return {}; }
    IconPixmapList iconPixmap() const { return pixmaps_; }
    QString emptyName() const { return {}; }
    IconPixmapList emptyPixmap() const { return {}; }
    ToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return menuPath_; }
    QString label() const { return label_; }
    QString labelGuide() const { return QStringLiteral("00:00"); }
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewMenu();
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    std::optional<QDBusConnection> bus_;
    QString path_;
    QString id_;
    QString title_;
    QDBusObjectPath menuPath_;
    QString label_;
    QString description_;
    IconPixmapList pixmaps_;
    bool hostPresent_ = true;
};

}  // namespace davezor::tray
