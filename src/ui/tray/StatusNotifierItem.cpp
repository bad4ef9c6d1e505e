#include "ui/tray/StatusNotifierItem.h"

#include <QTimer>
#include <utility>

namespace davezor::tray {

StatusNotifierItem::StatusNotifierItem(QString id, QString title, QDBusObjectPath menuPath,
                                       QObject* parent)
    : QObject(parent),
      id_(std::move(id)),
      title_(std::move(title)),
      menuPath_(std::move(menuPath)) {
    registerDBusTypes();
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    if (hostPresent_) Q_EMIT XAyatanaNewLabel(label_, labelGuide());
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
