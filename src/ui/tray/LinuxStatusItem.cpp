/*
 * Keeps one tray item alive on the session bus and, when no watcher answers on X11, swaps in an
 * XEmbed icon fed from the same state. The setters store their string and call refresh(), which
 * turns title, symbol, detail and ink into the label, tool tips and images. registerWithWatcher()
 * and watcherGone() decide which of the two faces is live, and number the attempts so a late reply
 * cannot undo a newer decision. Clicks from both faces meet in click(), menu choices in
 * onMenuItem.
 */
#include "ui/tray/LinuxStatusItem.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ui/Appearance.h"

#include "ui/StatusItemController.h"
#include "ui/Symbols.h"
#include "ui/tray/DBusMenu.h"
#include "ui/tray/StatusNotifierItem.h"

namespace davezor::tray {

namespace {

// An empty result stands for "no glyph", both for an empty name and for one that symbols::glyph
// answers with 0.
QString glyphOf(const std::string& symbol) {
    if (symbol.empty()) return {};
    const char32_t g = symbols::glyph(symbol);
    return g == 0 ? QString() : QString::fromUcs4(&g, 1);
}

// Null unless Qt runs on its xcb plugin, so callers also use it as the test for X11. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Waits for a round trip to the X server. The 0 asks for the atom to be created when it does not
// exist yet, so it can be compared with events of a tray that starts later. The reply is the
// caller's to free.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// The XEmbed tray: the owner of the tray selection of the first screen, as Qt uses it. A
// panel that hosts StatusNotifierItems usually holds that selection too.
xcb_window_t trayManager(xcb_connection_t* c) {
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, internAtom(c, "_NET_SYSTEM_TRAY_S0")), nullptr);
    // A failed request and a selection without an owner both end as XCB_NONE, so callers have one
    // value to test.
    const xcb_window_t manager = owner != nullptr ? owner->owner : xcb_window_t{XCB_NONE};
    std::free(owner);
    return manager;
}

// The text colour the tray publishes for its icons (_NET_SYSTEM_TRAY_COLORS: foreground,
// error, warning, success, 16 bits a channel).
std::optional<QColor> trayForeground() {
    xcb_connection_t* c = x11Connection();
    if (c == nullptr) return std::nullopt;
    const xcb_window_t manager = trayManager(c);
    if (manager == XCB_NONE) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, manager, internAtom(c, "_NET_SYSTEM_TRAY_COLORS"),
                         XCB_ATOM_CARDINAL, 0, 12),
        nullptr);
    std::optional<QColor> colour;
    // The length is in bytes: 12 bytes are three 32-bit values, enough for the foreground, the
    // only colour read here. Format 32 is what makes the cast below valid.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
        // Points into the reply, so the colour has to be copied out before the reply is freed.
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        colour = QColor::fromRgba64(static_cast<quint16>(v[0]), static_cast<quint16>(v[1]),
                                    static_cast<quint16>(v[2]));
    }
    std::free(reply);
    return colour;
}

// On X11 this asks the server again at each call, so callers get the tray's present colour. The
// desktop names are joined with colons: "ubuntu" and "GNOME" become "ubuntu:GNOME".
QColor currentInk(const QStringList& desktops) {
    return trayInk(trayForeground(),
                   panelLooksDark(desktops.join(QLatin1Char(':')), QIcon::themeName(),
                                  Appearance::instance().dark()));
}

// QMenu and QSystemTrayIcon need a QApplication; under a plain QGuiApplication the cast gives null
// and the widget paths are skipped.
bool widgetsAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Calls itself for submenus, which belong to their parent menu and are deleted with it.
void addEntries(QMenu* menu, const StatusMenu& entries,
                const std::function<void(const StatusMenuItem&)>& chosen) {
    for (const StatusMenuItem& item : entries) {
        switch (item.kind) {
            case StatusMenuItem::Kind::separator:
                menu->addSeparator();
                break;
            case StatusMenuItem::Kind::submenu: {
                QMenu* sub = menu->addMenu(QString::fromStdString(item.title));
                sub->setEnabled(item.enabled);
                addEntries(sub, item.children, chosen);
                break;
            }
            case StatusMenuItem::Kind::action: {
                QAction* action = menu->addAction(QString::fromStdString(item.title));
                action->setEnabled(item.enabled);
                if (!item.keyEquivalent.empty()) {
                    // The key alone is stored, so "q" becomes Ctrl+q.
                    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") +
                                                     QString::fromStdString(item.keyEquivalent)));
                }
                // Item and callback are captured by value, so an open menu still reports the entry
                // it shows after setMenu has replaced the source. With the menu as context, the
                // connection ends when the menu does.
                QObject::connect(action, &QAction::triggered, menu,
                                 [chosen, item] { chosen(item); });
                break;
            }
        }
    }
}

}  // namespace

// Members are initialised in the order the header declares them: watcher_ needs bus_, and
// drawsText_ needs desktops_. For process 4242 the service name is
// org.kde.StatusNotifierItem-4242-1.
LinuxStatusItem::LinuxStatusItem(QDBusConnection bus, QObject* parent,
                                 const std::vector<std::string>& desktops)
    : QObject(parent),
      desktops_([&desktops] {
          QStringList out;
          for (const auto& d : desktops) out.append(QString::fromStdString(d));
          return out;
      }()),
      bus_(std::move(bus)),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid())),
      sni_(new StatusNotifierItem(QStringLiteral("com.davezor.menubar"), QStringLiteral("Davezor"),
                                  QDBusObjectPath(QString::fromLatin1(menuPath)), this)),
      menu_(new DBusMenu(this)),
      watcher_(new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this)),
      drawsText_(!hostShowsLabels(desktops_)) {
    sni_->onActivate = [this](int x, int y) {
        std::optional<ScreenRect> anchor;
        // Only 0, 0 counts as "no position given"; 0, 5 still makes an anchor, a point without
        // size.
        if (x != 0 || y != 0) anchor = ScreenRect{x, y, 0, 0};
        click(StatusClick::primary, anchor);
    };
    sni_->onContextMenu = [this](int x, int y) {
        std::optional<ScreenRect> anchor;
        if (x != 0 || y != 0) anchor = ScreenRect{x, y, 0, 0};
        click(StatusClick::secondary, anchor);
    };
    // The owner's callbacks are looked up when the event comes, so they may be set or changed
    // after construction.
    menu_->onAboutToShow = [this] {
        if (onMenuAboutToOpen) onMenuAboutToOpen();
    };
    menu_->onClicked = [this](const StatusMenuItem& item) {
        if (onMenuItem) onMenuItem(item);
    };

    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                          QDBusConnection::ExportAllProperties;
    // Both objects are exported before the name is taken and the watcher told, so a host that
    // looks the item up at once finds it answering.
    bus_.registerObject(QString::fromLatin1(itemPath), sni_, exported);
    sni_->setExportedOn(bus_, QString::fromLatin1(itemPath));
    bus_.registerObject(QString::fromLatin1(menuPath), menu_, exported);
    bus_.registerService(service_);

    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // An empty new owner means the watcher left the bus. Otherwise one started or took
                // over, and it does not know this item yet.
                if (newOwner.isEmpty()) {
                    watcherGone();
                } else {
                    registerWithWatcher();
                }
            });
    // The panel's colours follow the desktop's light or dark.
    connect(&Appearance::instance(), &Appearance::darkChanged, this, [this] { updateInk(); });
    // The ink must be set before the first refresh, which draws with it.
    ink_ = currentInk(desktops_);
    watchTrayColours();
    refresh();
    // Comes last, when label and icons are in place. The answer arrives through the event loop, so
    // the creator still has time to connect to registered() and unregistered().
    registerWithWatcher();
}

// Hears X11 events for the item: the tray's colours changing, a tray starting.
class LinuxStatusItem::TrayColourWatch final : public QAbstractNativeEventFilter {
public:
    TrayColourWatch(xcb_connection_t* c, std::function<void()> changed)
        : c_(c),
          colours_(internAtom(c, "_NET_SYSTEM_TRAY_COLORS")),
          manager_(internAtom(c, "MANAGER")),
          changed_(std::move(changed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        follow();
    }
    ~TrayColourWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    // Listens to the tray that holds the selection now.
    void follow() {
        // With no tray running this becomes XCB_NONE, which switches off the property branch of
        // the filter until a MANAGER message leads back here.
        tray_ = trayManager(c_);
        if (tray_ == XCB_NONE) return;
        // X11 reports property changes of another client's window only to those who asked for
        // them. The mask set here is this connection's own; other clients keep theirs.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, tray_, XCB_CW_EVENT_MASK, &mask);
        // Without the flush the request could wait in the output buffer while the tray changes its
        // colours.
        xcb_flush(c_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || message == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, as a tray's announcement is: 161 & 0x7F
        // gives 33, XCB_CLIENT_MESSAGE.
        const auto kind = event->response_type & 0x7F;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* e = static_cast<const xcb_property_notify_event_t*>(message);
            if (tray_ != XCB_NONE && e->window == tray_ && e->atom == colours_) changed_();
        } else if (kind == XCB_CLIENT_MESSAGE) {
            // A tray announces itself on the root window when it starts.
            const auto* e = static_cast<const xcb_client_message_event_t*>(message);
            // The message is not checked for which selection it names. follow() looks the owner up
            // anew, and updateInk() does nothing if the colour is the same.
            if (e->type == manager_) {
                follow();
                changed_();
            }
        }
        return false;  // Qt sees every event too
    }

private:
    xcb_connection_t* c_;
    xcb_atom_t colours_;
    xcb_atom_t manager_;
    xcb_window_t tray_ = XCB_NONE;
    std::function<void()> changed_;
};

void LinuxStatusItem::watchTrayColours() {
    // One watch serves for the item's whole life, since it finds new trays itself. Off X11 the
    // pointer stays null.
    if (colourWatch_) return;
    if (xcb_connection_t* c = x11Connection()) {
        colourWatch_ = std::make_unique<TrayColourWatch>(c, [this] { updateInk(); });
    }
}

void LinuxStatusItem::updateInk() {
    const QColor ink = currentInk(desktops_);
    // Several events can report the same change; only a different colour leads to a redraw.
    if (ink == ink_) return;
    ink_ = ink;
    refresh();
}

LinuxStatusItem::~LinuxStatusItem() {
    // Goes first, because its callback reaches into this object.
    colourWatch_.reset();
    // The popup has no parent, so nothing else would delete it with the item, and its actions call
    // back into this object. The pointer is null once the menu has closed.
    if (popup_) delete popup_.data();
    bus_.unregisterObject(QString::fromLatin1(itemPath));
    bus_.unregisterObject(QString::fromLatin1(menuPath));
    bus_.unregisterService(service_);
}

void LinuxStatusItem::setTitle(const std::string& title) {
    title_ = title;
    refresh();
}

void LinuxStatusItem::setSymbol(const std::string& symbol) {
    symbol_ = symbol;
    refresh();
}

void LinuxStatusItem::setDetail(const std::string& detail) {
    detail_ = detail;
    refresh();
}

// Replaces the choice the constructor made from the desktop names.
void LinuxStatusItem::setDrawsText(bool draws) {
    drawsText_ = draws;
    refresh();
}

void LinuxStatusItem::setMenu(const StatusMenu& menu) {
    // menu_ holds the only copy; popUpMenu() builds the widget menu from it, so both faces offer
    // the same entries.
    menu_->setMenu(menu);
}

// Safe to call often: the setters of sni_ drop unchanged values, and images are rendered only when
// the content to draw differs.
void LinuxStatusItem::refresh() {
    sni_->setLabel(QString::fromStdString(title_));
    // The detail changes only when a pause is set or ends, so the host's copy stays quiet.
    const std::string detailLine = detail_.empty() ? std::string() : "\n" + detail_;
    sni_->setToolTipText(QString::fromStdString(statusHostToolTip(title_) + detailLine));
    const QString description = QString::fromStdString(statusDescription(title_) + detailLine);

    TrayIconContent content;
    content.ink = ink_;
    // A symbol set by the owner wins; an empty one hands the choice back to the title.
    const std::string symbol = symbol_.empty() ? markSymbol(title_) : symbol_;
    // The open eye of the focus period is the application's own mark, as in its icon.
    if (symbol == "eye") {
        content.mark = true;
    } else {
        content.glyph = glyphOf(symbol);
    }
    // Without this text a ticking title leaves the content as it was, so the countdown alone
    // causes no redraw.
    if (drawsText_ || xembedActive_) {
        content.text = QString::fromStdString(compactStatusText(title_));
    }
    if (xembed_) {
        xembed_->setToolTip(description.isEmpty() ? QStringLiteral("Davezor")
                                                  : QStringLiteral("Davezor\n") + description);
    }
    // iconDrawn_ is needed beside the comparison: the first content may equal the default icon_,
    // and a newly made XEmbed icon needs its image even when nothing changed.
    if (iconDrawn_ && content == icon_) return;
    icon_ = content;
    iconDrawn_ = true;
    const QList<QImage> images = renderTrayIcons(icon_);
    IconPixmapList pixmaps;
    for (const QImage& image : images) pixmaps.append(toIconPixmap(image));
    sni_->setIconPixmaps(pixmaps);
    if (xembed_) {
        QIcon icon;
        for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
        xembed_->setIcon(icon);
    }
}

void LinuxStatusItem::registerWithWatcher() {
    // If attempt 1 is still open when a watcher restarts, attempt 2 begins; the reply to 1 then
    // finds 1 != 2 and is dropped, and registrationPending_ stays true for attempt 2.
    const quint64 attempt = ++registration_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    registrationPending_ = true;
    // Sent without waiting, so a slow or absent watcher does not hold up the interface.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, attempt](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (attempt != registration_) return;  // a newer attempt decides
                registrationPending_ = false;
                if (w->isError()) {
                    watcherGone();
                    return;
                }
                registered_ = true;
                updateInk();  // the host may be another panel than before
                sni_->setHostPresent(true);
                showXEmbed(false);
                Q_EMIT registered();
            });
}

void LinuxStatusItem::watcherGone() {
    // Makes a reply still on its way stale, so it cannot mark the item registered after the
    // watcher has gone.
    ++registration_;
    registrationPending_ = false;
    registered_ = false;
    sni_->setHostPresent(false);
    showXEmbed(true);
    Q_EMIT unregistered();
}

bool LinuxStatusItem::signalsHost() const {
    return sni_->hostPresent();
}

bool LinuxStatusItem::usesXEmbed() const {
    return xembedActive_ && xembed_ && xembed_->isVisible();
}

bool LinuxStatusItem::shownByXEmbedTray() const {
    return usesXEmbed() && QSystemTrayIcon::isSystemTrayAvailable();
}

void LinuxStatusItem::showXEmbed(bool show) {
    if (!show) {
        // Hidden, not deleted: the icon and its connection are used again the next time the
        // watcher goes.
        if (xembed_) xembed_->hide();
        if (xembedActive_) {
            // Cleared before refresh(), so the text forced for XEmbed leaves the image again
            // unless drawsText_ asks for it.
            xembedActive_ = false;
            iconDrawn_ = false;
            refresh();
        }
        return;
    }
    // XEmbed exists only on X11 and needs the widgets application object.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !widgetsAvailable()) return;
    if (!xembed_) {
        xembed_ = std::make_unique<QSystemTrayIcon>();
        connect(xembed_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { xembedActivated(reason); });
    }
    xembedActive_ = true;
    iconDrawn_ = false;  // the tray icon gets its own image, always with the text
    // Time may have passed since the last reading, and this icon sits in the tray that publishes
    // the colour.
    ink_ = currentInk(desktops_);
    // Draws before show(), so the icon already has an image when it appears; xembedActive_ must be
    // set by then for the text to be included.
    refresh();
    xembed_->show();
}

void LinuxStatusItem::xembedActivated(int reason) {
    std::optional<ScreenRect> anchor;
    if (xembed_) {
        const QRect g = xembed_->geometry();
        // Where the tray does not tell the icon's place, the click goes on without an anchor.
        if (g.isValid()) anchor = ScreenRect{g.x(), g.y(), g.width(), g.height()};
    }
    // Other reasons, such as a double or middle click, are ignored.
    if (reason == QSystemTrayIcon::Trigger) {
        click(StatusClick::primary, anchor);
    } else if (reason == QSystemTrayIcon::Context) {
        click(StatusClick::secondary, anchor);
    }
}

void LinuxStatusItem::click(StatusClick kind, std::optional<ScreenRect> anchor) {
    // The click may have reached the host's window and come here over D-Bus, so the keyboard is
    // queried now rather than taken from the last event this application received.
    const bool control = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (onClick) onClick(kind, control, anchor);
}

void LinuxStatusItem::popUpMenu(std::optional<ScreenRect> anchor) {
    if (!widgetsAvailable()) return;
    // One popup at a time: an open one is replaced, with its entries read afresh.
    if (popup_) delete popup_.data();
    auto* menu = new QMenu();
    // The menu frees itself on closing, and popup_, a QPointer, then turns null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(menu, menu_->menu(), [this](const StatusMenuItem& item) {
        if (onMenuItem) onMenuItem(item);
    });
    popup_ = menu;
    // Opens at the lower left corner of the anchor: x 100, y 0, height 24 gives 100, 24. An anchor
    // without size gives its own point.
    const QPoint at = anchor ? QPoint(anchor->x, anchor->y + anchor->height) : QCursor::pos();
    // popup() returns at once, which is why the menu lives on the heap and not in this function.
    menu->popup(at);
}

}  // namespace davezor::tray
