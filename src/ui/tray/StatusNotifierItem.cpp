#include "ui/tray/StatusNotifierItem.h"

#include <QDBusMessage>
#include <QTimer>
#include <utility>

#include "platform/linux/dbus/DirectSignal.h"

namespace davezor::tray {

StatusNotifierItem::StatusNotifierItem(QString id, QString title, QDBusObjectPath menuPath,
                                       QObject* parent)
    : QObject(parent),
      id_(std::move(id)),
      title_(std::move(title)),
      menuPath_(std::move(menuPath)) {
    registerDBusTypes();
}

void StatusNotifierItem::setExportedOn(const QDBusConnection& bus, const QString& path) {
    bus_ = bus;
    path_ = path;
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    if (!hostPresent_) return;
    if (!bus_) {
        Q_EMIT XAyatanaNewLabel(label_, labelGuide());
        return;
    }
    // Every second: sent from here rather than through Qt's bus thread.
    const QString item = QStringLiteral("org.kde.StatusNotifierItem");
    sendSignalDirect(*bus_, path_, item, QStringLiteral("XAyatanaNewLabel"),
                     {label_, labelGuide()});
    // Hosts batch the item's own signals and re-read the property, and one such host can
    // drop a batch when the icon and tool tip change at the same moment (as they do when
    // the cycle pauses): the label then stays at the last countdown. The standard signal
    // carries the value and is applied at once by every proxy.
    sendSignalDirect(*bus_, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"),
                     {item, QVariantMap{{QStringLiteral("XAyatanaLabel"), label_}}, QStringList()});
}

void StatusNotifierItem::setIconPixmaps(const IconPixmapList& pixmaps) {
    if (pixmaps == pixmaps_) return;
    pixmaps_ = pixmaps;
    if (hostPresent_) Q_EMIT NewIcon();
}

void StatusNotifierItem::setToolTipText(const QString& description) {
    if (description == description_) return;
    description_ = description;
    if (hostPresent_) Q_EMIT NewToolTip();
}

ToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, title_, description_};
}

// Clicks are handled after the reply has gone out: the panel or a menu may open.
void StatusNotifierItem::ContextMenu(int x, int y) {
    QTimer::singleShot(0, this, [this, x, y] {
        if (onContextMenu) onContextMenu(x, y);
    });
}

void StatusNotifierItem::Activate(int x, int y) {
    QTimer::singleShot(0, this, [this, x, y] {
        if (onActivate) onActivate(x, y);
    });
}

// A middle click and the wheel do nothing.
void StatusNotifierItem::SecondaryActivate(int, int) {}
void StatusNotifierItem::Scroll(int, const QString&) {}
void StatusNotifierItem::ProvideXdgActivationToken(const QString&) {}

}  // namespace davezor::tray
