#pragma once

#include <QObject>
#include <functional>
#include <map>

#include "platform/StatusItem.h"
#include "ui/tray/DBusTypes.h"

namespace davezor::tray {

// The tray item's context menu as a com.canonical.dbusmenu object, for hosts that draw the
// menu themselves. Item ids follow the action (and the entry's place in the submenu), so a
// click on an entry that changed meanwhile never runs the new entry's action.
class DBusMenu final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenu(QObject* parent = nullptr);

    // Replaces the menu; hosts are told when its layout or any entry changed.
    void setMenu(const StatusMenu& menu);
    const StatusMenu& menu() const { return menu_; }
    uint revision() const { return revision_; }

    // The menu is about to open: the owner may call setMenu with a fresh one.
    std::function<void()> onAboutToShow;
    // An entry was clicked; called on a later pass of the event loop.
    std::function<void(const StatusMenuItem&)> onClicked;

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // The layout for (part of) the menu; 0 is the root.
    MenuLayoutItem layout(int parentId, int depth, const QStringList& names) const;

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   davezor::tray::MenuLayoutItem& layout);
    davezor::tray::MenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                             const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const davezor::tray::MenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const davezor::tray::MenuItemPropertiesList& updatedProps,
                                const davezor::tray::MenuItemPropertyNamesList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    struct Entry {
        StatusMenuItem item;
        QList<int> children;
    };
    void rebuild();
    QVariantMap properties(int id, const QStringList& names) const;
    bool handleEvent(int id, const QString& eventId);

    StatusMenu menu_;
    std::map<int, Entry> entries_;  // 0 is the root
    uint revision_ = 1;
};

}  // namespace davezor::tray
