/*
 * Converts the tray and menu records to and from their D-Bus wire form and makes them known to
 * QtDBus. Each record travels as one structure without field names, so a writer and its reader
 * must list the fields in the same order; a change to one needs the same change in the other.
 * Lists are handled by QtDBus through the operators of their elements. Menu layouts are the
 * special case: they nest, so their operators call themselves for the children.
 */
#include "ui/tray/DBusTypes.h"

#include <QDBusMetaType>

namespace davezor::tray {

void registerDBusTypes() {
    // The initializer of a local static runs once, on the first call, so calling this function
    // again costs nothing and registers nothing twice.
    static const bool done = [] {
        qDBusRegisterMetaType<IconPixmap>();
        qDBusRegisterMetaType<IconPixmapList>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayoutItem>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuItemPropertyNames>();
        qDBusRegisterMetaType<MenuItemPropertyNamesList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEventList>();
        qDBusRegisterMetaType<QList<int>>();
        qDBusRegisterMetaType<QList<QStringList>>();
        return true;
    }();
    (void)done;
}

QDBusArgument& operator<<(QDBusArgument& arg, const IconPixmap& v) {
    arg.beginStructure();
    // Two ints and a byte array give the signature (iiay); the field types fix it as much as their
    // order does.
    arg << v.width << v.height << v.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& v) {
    arg.beginStructure();
    arg >> v.width >> v.height >> v.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& v) {
    arg.beginStructure();
    arg << v.iconName << v.iconPixmaps << v.title << v.description;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& v) {
    arg.beginStructure();
    arg >> v.iconName >> v.iconPixmaps >> v.title >> v.description;
    arg.endStructure();
    return arg;
}

// Children travel as variants, each holding a layout item: (ia{sv}av).
QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayoutItem& v) {
    arg.beginStructure();
    arg << v.id << v.properties;
    // The element type must be given even for an item without children, since an empty array still
    // carries its signature. Variants are used because a record that holds itself has no finite
    // signature.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayoutItem& child : v.children) {
        // Marshalling the variant comes back to this operator for the child, so a whole subtree is
        // written depth first.
        arg << QDBusVariant(QVariant::fromValue(child));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayoutItem& v) {
    arg.beginStructure();
    arg >> v.id >> v.properties;
    // Children are appended below, so entries left in a reused record would otherwise stay in
    // front of the new ones.
    v.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant variant;
        arg >> variant;
        // QtDBus hands over a structure inside a variant as a QDBusArgument that is still to be
        // read; reading it into the child repeats this operator one level down.
        const QDBusArgument inner = variant.variant().value<QDBusArgument>();
        MenuLayoutItem child;
        inner >> child;
        v.children.append(child);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& v) {
    arg.beginStructure();
    arg << v.id << v.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& v) {
    arg.beginStructure();
    arg >> v.id >> v.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemPropertyNames& v) {
    arg.beginStructure();
    arg << v.id << v.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemPropertyNames& v) {
    arg.beginStructure();
    arg >> v.id >> v.names;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& v) {
    arg.beginStructure();
    // Goes out as (isvu): int, string, variant and unsigned int.
    arg << v.id << v.eventId << v.data << v.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& v) {
    arg.beginStructure();
    arg >> v.id >> v.eventId >> v.data >> v.timestamp;
    arg.endStructure();
    return arg;
}

}  // namespace davezor::tray
