/*
 * Declares the records that the tray item and its menu exchange over D-Bus, with the stream
 * operators that carry them. The records are plain values with zero or empty defaults, and the
 * list aliases name the arrays built from them. The metatype declarations at the end let the
 * records be held in a QVariant, while registerDBusTypes connects them to the operators at run
 * time.
 */
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace davezor::tray {

// One image of an item's icon: ARGB32 pixels in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    // Four bytes a pixel, so an image of 22 by 22 pixels takes 22 * 22 * 4 = 1936 bytes.
    QByteArray bytes;

    bool operator==(const IconPixmap&) const = default;
};
using IconPixmapList = QList<IconPixmap>;

struct ToolTip {
    QString iconName;
    IconPixmapList iconPixmaps;
    QString title;
    QString description;

    // Compares the images too, through the equality of IconPixmap.
    bool operator==(const ToolTip&) const = default;
};

// com.canonical.dbusmenu records.
struct MenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayoutItem> children;
};
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;
struct MenuItemPropertyNames {
    int id = 0;
    QStringList names;
};
using MenuItemPropertyNamesList = QList<MenuItemPropertyNames>;
struct MenuEvent {
    int id = 0;
    QString eventId;
    // A QDBusVariant is what QtDBus sends as the D-Bus type v.
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEventList = QList<MenuEvent>;

// Makes the records known to QtDBus; call before exporting an object that uses them.
void registerDBusTypes();

// The operators stay in the namespace of the records so that the templates of QtDBus find them by
// argument-dependent lookup.
QDBusArgument& operator<<(QDBusArgument& arg, const IconPixmap& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& v);
QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayoutItem& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayoutItem& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemPropertyNames& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemPropertyNames& v);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& v);

}  // namespace davezor::tray

// The macro specializes a Qt template and must stand outside the namespace, after the full type.
// The list aliases need no line of their own, as Qt derives QList metatypes from the element.
Q_DECLARE_METATYPE(davezor::tray::IconPixmap)
Q_DECLARE_METATYPE(davezor::tray::ToolTip)
Q_DECLARE_METATYPE(davezor::tray::MenuLayoutItem)
Q_DECLARE_METATYPE(davezor::tray::MenuItemProperties)
Q_DECLARE_METATYPE(davezor::tray::MenuItemPropertyNames)
Q_DECLARE_METATYPE(davezor::tray::MenuEvent)
