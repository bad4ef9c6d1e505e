/*
 * Flattens the tray menu into a map of numbered entries and answers the host's D-Bus calls from
 * it. setMenu rebuilds the map, raises the revision and signals the host, which then fetches the
 * layout again. Read calls go through properties() and layout(); events go through handleEvent()
 * to the owner's callbacks. onAboutToShow may call setMenu before it returns, so iterators into
 * entries_ must not be used after it.
 */
#include "ui/tray/DBusMenu.h"

#include <QGuiApplication>
#include <QTimer>

namespace davezor::tray {

namespace {

// Submenus and separators are numbered by position above the action ids. Those stay below 9000
// while an action's number is under 90 and its child index under 100: 89 * 100 + 99 = 8999.
constexpr int submenuBase = 9000;
constexpr int separatorBase = 9500;

// An action numbered 3 gets 300 at the top level and 302 as the second entry of a submenu; a
// separator at index 4 gets 9504.
int entryId(const StatusMenuItem& item, int index, int childIndex) {
    switch (item.kind) {
        case StatusMenuItem::Kind::separator:
            return separatorBase + index;
        case StatusMenuItem::Kind::submenu:
            return submenuBase + index;
        case StatusMenuItem::Kind::action:
            break;
    }
    return static_cast<int>(item.action) * 100 + childIndex;
}

// Menu labels mark mnemonics with "_"; a literal one is doubled.
QString label(const std::string& title) {
    QString text = QString::fromStdString(title);
    text.replace(QLatin1Char('_'), QLatin1String("__"));
    return text;
}

QString keyName(const std::string& key) {
    if (key == ",") return QStringLiteral("comma");
    return QString::fromStdString(key);
}

}  // namespace

DBusMenu::DBusMenu(QObject* parent) : QObject(parent) {
    registerDBusTypes();
    // Creates the root entry, so a host can ask for layout 0 before the first setMenu.
    rebuild();
}

QString DBusMenu::textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

void DBusMenu::setMenu(const StatusMenu& menu) {
    // An equal menu leaves the revision alone, which is how AboutToShow tells whether its callback
    // changed anything.
    if (menu == menu_) return;
    menu_ = menu;
    rebuild();
    ++revision_;
    // Sent last, when entries and revision are both in place for the host's next GetLayout. Parent
    // 0 marks the whole tree as changed.
    Q_EMIT LayoutUpdated(revision_, 0);
}

void DBusMenu::rebuild() {
    entries_.clear();
    Entry root;
    root.item.kind = StatusMenuItem::Kind::submenu;
    for (int i = 0; i < static_cast<int>(menu_.size()); ++i) {
        const StatusMenuItem& item = menu_[static_cast<std::size_t>(i)];
        const int id = entryId(item, i, 0);
        Entry entry{item, {}};
        for (int j = 0; j < static_cast<int>(item.children.size()); ++j) {
            const StatusMenuItem& child = item.children[static_cast<std::size_t>(j)];
            // Children count from 1, since 0 is the index of a top-level entry with the same
            // action.
            const int childId = entryId(child, j, j + 1);
            entry.children.append(childId);
            entries_[childId] = Entry{child, {}};
        }
        root.children.append(id);
        entries_[id] = std::move(entry);
    }
    entries_[0] = std::move(root);
}

QVariantMap DBusMenu::properties(int id, const QStringList& names) const {
    QVariantMap props;
    const auto it = entries_.find(id);
    if (it == entries_.end()) return props;
    const StatusMenuItem& item = it->second.item;
    if (id == 0 || item.kind == StatusMenuItem::Kind::submenu) {
        props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    // The root has no label, state or shortcut of its own, so it carries only "children-display".
    if (id != 0) {
        if (item.kind == StatusMenuItem::Kind::separator) {
            props.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            props.insert(QStringLiteral("label"), label(item.title));
            props.insert(QStringLiteral("enabled"), item.enabled);
        }
        props.insert(QStringLiteral("visible"), true);
        if (!item.keyEquivalent.empty()) {
            // A list of key combinations, each itself a list of keys. There is one here: for ","
            // it is Control and comma.
            const QList<QStringList> shortcut{
                {QStringLiteral("Control"), keyName(item.keyEquivalent)}};
            props.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcut));
        }
    }
    // An empty name list asks for every property; otherwise names the item lacks are left out.
    if (names.isEmpty()) return props;
    QVariantMap wanted;
    for (const QString& name : names) {
        if (props.contains(name)) wanted.insert(name, props.value(name));
    }
    return wanted;
}

MenuLayoutItem DBusMenu::layout(int parentId, int depth, const QStringList& names) const {
    MenuLayoutItem out;
    out.id = parentId;
    out.properties = properties(parentId, names);
    const auto it = entries_.find(parentId);
    // Depth 0 returns the item without its children, and an unknown id returns an item with no
    // properties.
    if (it == entries_.end() || depth == 0) return out;
    for (const int childId : it->second.children) {
        // A negative depth means no limit and is passed on as -1. Depth 1 at the root gives the
        // top-level entries without their submenus' contents.
        out.children.append(layout(childId, depth < 0 ? -1 : depth - 1, names));
    }
    return out;
}

// Qt D-Bus replies with the return value first and the reference argument after it, so the host
// gets the revision, then the layout.
uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                         MenuLayoutItem& result) {
    result = layout(parentId, recursionDepth, propertyNames);
    return revision_;
}

MenuItemPropertiesList DBusMenu::GetGroupProperties(const QList<int>& ids,
                                                    const QStringList& propertyNames) {
    MenuItemPropertiesList out;
    for (const int id : ids) {
        if (entries_.count(id) != 0) out.append({id, properties(id, propertyNames)});
    }
    return out;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    return QDBusVariant(properties(id, {name}).value(name));
}

// False means only that the id is unknown; an event that needs no action still counts as handled.
bool DBusMenu::handleEvent(int id, const QString& eventId) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    if (eventId == QLatin1String("clicked") &&
        it->second.item.kind == StatusMenuItem::Kind::action) {
        // Reply first; the action may open windows.
        const StatusMenuItem item = it->second.item;
        // The entry is captured by value because the menu may be rebuilt before the timer fires.
        // With this as context, the call is dropped if the menu object is gone by then.
        QTimer::singleShot(0, this, [this, item] {
            if (onClicked) onClicked(item);
        });
    } else if (eventId == QLatin1String("opened") && id == 0) {
        // Hosts that skip AboutToShow still get a fresh menu.
        if (onAboutToShow) onAboutToShow();
    }
    return true;
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    handleEvent(id, eventId);
}

QList<int> DBusMenu::EventGroup(const MenuEventList& events) {
    QList<int> errors;
    for (const MenuEvent& e : events) {
        if (!handleEvent(e.id, e.eventId)) errors.append(e.id);
    }
    return errors;
}

bool DBusMenu::AboutToShow(int id) {
    // Only the root asks the owner for a fresh menu; submenus are rebuilt along with it.
    if (id != 0) return false;
    const uint before = revision_;
    if (onAboutToShow) onAboutToShow();
    return revision_ != before;
}

QList<int> DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    idErrors.clear();
    for (const int id : ids) {
        // Looked up anew for each id, as a root earlier in the list may have replaced the entries:
        // later ids are checked against the new menu.
        if (entries_.count(id) == 0) {
            idErrors.append(id);
        } else if (AboutToShow(id)) {
            updates.append(id);
        }
    }
    return updates;
}

}  // namespace davezor::tray
