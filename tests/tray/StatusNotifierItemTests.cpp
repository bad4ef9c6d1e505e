/*
 * Tests the tray item from outside, as a desktop's tray host sees it: through D-Bus calls and
 * signals on a second connection. A change in the engine or the settings puts a refresh on the
 * virtual scheduler, the controller passes the new state to the item, and the item answers
 * property reads and sends signals that a recorder collects. Most steps therefore come in two
 * halves: run() or runPending() for virtual time, then settle() or waitUntil() for the real bus
 * traffic. Each test decides whether a watcher is present, and must call build() before it uses
 * the item.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QtEndian>
#include <map>
#include <memory>

#include "FakeXEmbedTray.h"
#include "TrayTestSupport.h"
#include "engine/EngineHarness.h"
#include "ui/StatusItemController.h"
#include "ui/Symbols.h"
#include "ui/tray/DBusTypes.h"
#include "ui/tray/LinuxStatusItem.h"
#include "ui/tray/TrayIcon.h"

using namespace davezor;
using namespace davezor::testing;
using tray::LinuxStatusItem;

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Stands in for the panel and keeps just what the controller told it. close() leaves the anchor in
// place, so it still tells where the panel was last opened.
struct FakePanel final : PanelWindow {
    bool shown = false;
    std::optional<ScreenRect> anchor;
    bool isShown() const override { return shown; }
    void show(std::optional<ScreenRect> a) override {
        shown = true;
        anchor = a;
    }
    void close() override { shown = false; }
};

// The focus period's icon: the application's eye mark, with the minutes when drawn.
tray::TrayIconContent eyeMark(const QString& text = QString()) {
    // The last field asks for the eye mark, so the symbol text stays empty.
    return {QString(), text, true};
}

QString glyph(const char* symbol) {
    const char32_t g = symbols::glyph(symbol);
    // The length is given because a single code point has no terminator. One outside the basic
    // plane becomes two QChars.
    return QString::fromUcs4(&g, 1);
}

// A menu entry as a host reads it from the layout.
struct HostEntry {
    int id;
    QString label;
    bool enabled;
    bool separator;
    std::vector<HostEntry> children;
};

// Copies the layout tree recursively, submenus included. The menu protocol lets an item leave out
// properties that have their default value, so a missing "enabled" counts as true and a missing
// "type" as an ordinary entry.
std::vector<HostEntry> entries(const tray::MenuLayoutItem& item) {
    std::vector<HostEntry> out;
    for (const auto& child : item.children) {
        out.push_back({child.id, child.properties.value(QStringLiteral("label")).toString(),
                       child.properties.value(QStringLiteral("enabled"), true).toBool(),
                       child.properties.value(QStringLiteral("type")).toString() ==
                           QLatin1String("separator"),
                       entries(child)});
    }
    return out;
}

// Separators become "-", so that one list shows both the entries and their grouping.
std::vector<std::string> labels(const std::vector<HostEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.separator ? "-" : e.label.toStdString());
    return out;
}

// The tray item on the session bus, driven by the controller on virtual time, seen from a
// second connection that plays the watcher and the host.
class TrayTest : public ::testing::Test, public EngineHarness {
protected:
    void SetUp() override {
        // The variable is tested first, so that sessionBus() is not called without an address. A
        // skip here also skips the test body, but TearDown() still runs, which is why it checks
        // host for null.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
            !QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus";
        }
        // The item uses the process's shared sessionBus() connection. A connection with its own
        // name has its own address on the bus, so calls and signals really travel between two
        // peers.
        host = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("tray-host")));
        watcher = std::make_unique<FakeWatcher>(*host);
    }
    void TearDown() override {
        // Taken down in reverse order of building: the controller works on the item, and the fake
        // watcher on the host connection, which is closed last.
        controller.reset();
        item.reset();
        watcher.reset();
        if (host) QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
    }

    void startWatcher() {
        if (!watcher->start()) GTEST_SKIP() << "another StatusNotifierWatcher runs on this bus";
    }

    // Wires the controller the way these tests need it and subscribes the recorder to the item's
    // signals. The tests call it after the configuration they want to start from, and before or
    // after startWatcher() depending on what they check.
    void build() {
        item = std::make_unique<LinuxStatusItem>();
        // The time goes into the picture, as for a host that does not show the label itself.
        item->setDrawsText(true);
        controller = std::make_unique<StatusItemController>(*item, engine, settings, stats);
        controller->setPanel(&panel);
        // The refresh is posted, not called at once, so it waits for the next scheduler run. That
        // is why direct engine calls in the tests are followed by runPending().
        subs += engine.objectWillChange.connect([this] { scheduler.post([this] { refresh(); }); });
        subs += settings.subscribeDeferred(scheduler, [this](const AppConfig&) { refresh(); });
        scheduler.runPending();
        const QString service = item->serviceName();
        const QString path = QString::fromLatin1(LinuxStatusItem::itemPath);
        host->connect(service, path, itemInterface, QStringLiteral("XAyatanaNewLabel"), &seen,
                      SLOT(label(QString, QString)));
        host->connect(service, path, itemInterface, QStringLiteral("NewIcon"), &seen,
                      SLOT(newIcon()));
        host->connect(service, path, itemInterface, QStringLiteral("NewToolTip"), &seen,
                      SLOT(newToolTip()));
        host->connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), &seen,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        host->connect(service, QString::fromLatin1(LinuxStatusItem::menuPath), menuInterface,
                      QStringLiteral("LayoutUpdated"), &seen, SLOT(layoutUpdated(uint, int)));
        settle();
    }
    void refresh() { controller->update(engine, settings.config()); }

    // One virtual second (two engine ticks), then the bus traffic it caused.
    void second() {
        run(1);
        settle(60);
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(item->serviceName(), path, interface, method);
        m.setArguments(args);
        // The item answers on this same thread, so a blocking call would wait for a reply that
        // only this event loop can produce. The call is sent asynchronously and the loop kept
        // turning until the answer is in.
        QDBusPendingCall pending = host->asyncCall(m);
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); })) << method.toStdString();
        return pending.reply();
    }
    QVariant property(const QString& name) {
        const QDBusMessage reply = call(QString::fromLatin1(LinuxStatusItem::itemPath),
                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {itemInterface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Properties.Get wraps its result in a variant, so the value is unpacked from the
        // QDBusVariant first.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QString label() { return property(QStringLiteral("XAyatanaLabel")).toString(); }
    tray::IconPixmapList pixmaps() {
        tray::IconPixmapList list;
        // Structured types arrive as an undecoded QDBusArgument, and the stream operator reads
        // them into the list.
        property(QStringLiteral("IconPixmap")).value<QDBusArgument>() >> list;
        return list;
    }
    // Uses the same renderer as the application, so a comparison checks which content and size
    // were sent and not how the drawing looks.
    tray::IconPixmap expectedPixmap(const tray::TrayIconContent& content, int size) {
        return tray::toIconPixmap(tray::renderTrayIcon(content, size));
    }
    tray::MenuLayoutItem layout() {
        // Parent 0 is the root, depth -1 asks for the whole tree, and the empty list asks for all
        // properties. The reply starts with the layout's revision, so the tree is its second
        // value.
        const QDBusMessage reply =
            call(QString::fromLatin1(LinuxStatusItem::menuPath), menuInterface,
                 QStringLiteral("GetLayout"), {0, -1, QStringList()});
        tray::MenuLayoutItem root;
        reply.arguments().value(1).value<QDBusArgument>() >> root;
        return root;
    }
    // Sends what a host sends when an entry is chosen. The last argument is the timestamp and has
    // to be unsigned to match the method's signature. Running the scheduler afterwards brings the
    // item up to date with what the click changed.
    void click(int id) {
        call(QString::fromLatin1(LinuxStatusItem::menuPath), menuInterface, QStringLiteral("Event"),
             {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        settle(60);
        scheduler.runPending();
    }

    std::unique_ptr<QDBusConnection> host;
    std::unique_ptr<FakeWatcher> watcher;
    std::unique_ptr<LinuxStatusItem> item;
    std::unique_ptr<StatusItemController> controller;
    SubscriptionSet subs;
    FakePanel panel;
    SignalRecorder seen;
};

TEST_F(TrayTest, RegistersWithTheWatcherAndAgainWhenItRestarts) {
    startWatcher();
    build();
    ASSERT_TRUE(waitUntil([&] { return watcher->services.size() == 1; }));
    EXPECT_EQ(watcher->services[0], item->serviceName());
    // The name holds the process id, followed by a part this test leaves open.
    EXPECT_TRUE(item->serviceName().startsWith(
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())));
    // The registration has to come from the item's connection, not from the one that plays the
    // host.
    EXPECT_EQ(watcher->senders[0], QDBusConnection::sessionBus().baseService());
    EXPECT_TRUE(waitUntil([&] { return item->isRegistered(); }));

    EXPECT_EQ(property(QStringLiteral("Title")).toString(), QStringLiteral("Davezor"));
    EXPECT_EQ(property(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // A false value tells the host that a click should activate the item and not open its menu.
    EXPECT_EQ(property(QStringLiteral("ItemIsMenu")).toBool(), false);
    // The guide is a sample text from which a host can reserve width, so that the label does not
    // shift its neighbours as it counts.
    EXPECT_EQ(property(QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("00:00"));
    EXPECT_EQ(property(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              QString::fromLatin1(LinuxStatusItem::menuPath));

    watcher->stop();
    ASSERT_TRUE(waitUntil([&] { return !item->isRegistered(); }));
    ASSERT_TRUE(watcher->start());
    // The watcher's list is kept over the restart, so the second registration shows as a second
    // entry with the same name.
    ASSERT_TRUE(waitUntil([&] { return watcher->services.size() == 2; }));
    EXPECT_EQ(watcher->services[1], item->serviceName());
    EXPECT_TRUE(waitUntil([&] { return item->isRegistered(); }));
}

TEST_F(TrayTest, LabelCountsDownOncePerSecondAndTheIconOncePerMinute) {
    startWatcher();
    build();
    EXPECT_EQ(label(), QStringLiteral("20:00"));  // a stopped engine shows its countdown
    engine.start();
    scheduler.runPending();
    for (int i = 0; i < 3; ++i) second();
    // The engine ticks twice a second, so an exact list shows that an unchanged label is not sent
    // again.
    EXPECT_THAT(seen.labels, ::testing::ElementsAre("19:59", "19:58", "19:57"));
    EXPECT_EQ(label(), QStringLiteral("19:57"));
    EXPECT_EQ(property(QStringLiteral("ToolTip")).isValid(), true);

    // The icon carries the minutes: "20m" became "19m" once, then stays for the minute. So
    // does the tool tip: each change makes a host read the whole item again, icons included.
    const int iconsBefore = seen.icons;
    const int toolTipsBefore = seen.toolTips;
    // These seconds go from 19:56 to 19:54, within the same minute.
    for (int i = 0; i < 3; ++i) second();
    EXPECT_EQ(seen.icons, iconsBefore);
    EXPECT_EQ(seen.toolTips, toolTipsBefore);
    const auto list = pixmaps();
    ASSERT_FALSE(list.isEmpty());
    const auto& small =
        *std::find_if(list.begin(), list.end(), [](auto& p) { return p.width == 22; });
    // Minutes are rounded down: at 19:54 the icon reads "19m".
    EXPECT_EQ(small, expectedPixmap(eyeMark(QStringLiteral("19m")), 22));

    // Under a minute the seconds show, and change every second.
    run(1200 - 6 - 31);
    // The signals of that run come before the answer to a call made after it: once it is
    // in, nothing older is on its way (on a loaded machine a fixed pause is not enough).
    EXPECT_EQ(label(), QStringLiteral("00:31"));
    settle();
    seen.icons = 0;
    second();
    EXPECT_EQ(item->iconContent().text, QStringLiteral("30s"));
    EXPECT_TRUE(waitUntil([&] { return seen.icons >= 1; }));
    // The answer to this call comes after signals sent earlier, so a surplus icon signal would
    // have been counted by the time the exact check runs.
    label();
    settle();
    EXPECT_EQ(seen.icons, 1);
}

TEST_F(TrayTest, WithoutAWatcherTheValuesStayCurrentButNoSignalGoesOut) {
    // A real desktop's watcher on this bus would take the item in and spoil the premise of the
    // test.
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        GTEST_SKIP() << "another StatusNotifierWatcher runs on this bus";
    }
    configure([](AppConfig& c) { c.focusSeconds = 62; });
    build();
    // The item learns about the missing watcher through the bus, so its state is waited for before
    // the clock moves.
    ASSERT_TRUE(waitUntil([&] { return !item->signalsHost(); }));
    engine.start();
    scheduler.runPending();
    for (int i = 0; i < 2; ++i) second();
    EXPECT_TRUE(seen.labels.isEmpty());
    EXPECT_EQ(seen.toolTips, 0);
    // Two of the 62 seconds have run. The property is up to date although no signal told of it.
    EXPECT_EQ(label(), QStringLiteral("01:00"));

    // A host that comes reads the values; from then on every change is signalled.
    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return item->isRegistered(); }));
    EXPECT_TRUE(item->signalsHost());
    second();
    // Exactly one entry: the changes made while nobody listened are not sent later.
    EXPECT_THAT(seen.labels, ::testing::ElementsAre("00:59"));
    EXPECT_EQ(seen.toolTips, 1);
}

TEST_F(TrayTest, LabelShowsPauseAndTheTypingHold) {
    startWatcher();
    configure([](AppConfig& c) { c.focusSeconds = 60; });
    build();
    engine.start();
    engine.togglePause();
    scheduler.runPending();
    settle();
    EXPECT_EQ(label(), QStringLiteral("\u23F8"));
    // The second picture in the list is the 22 pixel one.
    EXPECT_EQ(pixmaps().value(1), expectedPixmap({glyph("pause.circle.fill"), QString()}, 22));

    engine.togglePause();
    input.startTyping();
    // The focus period is 60 seconds, so after 61 the break is due but held back by the typing.
    // The label then shows an ellipsis in place of a countdown.
    run(61);
    settle();
    EXPECT_EQ(label(), QStringLiteral("\u2026"));
    EXPECT_EQ(item->iconContent(), (tray::TrayIconContent{glyph("keyboard"), QString()}));
    EXPECT_THAT(seen.labels, ::testing::Contains(QStringLiteral("\u2026")));
}

// Pausing changes the label, the tool tip and the icon at once. A host that batches the
// item's own signals can lose the label in that burst, so every label change also goes out
// with its value in the standard change signal, and nothing stays at the last countdown.
TEST_F(TrayTest, EveryLabelChangeIsAnnouncedWithItsValue) {
    startWatcher();
    configure([](AppConfig& c) { c.focusSeconds = 60; });
    build();
    engine.start();
    scheduler.runPending();
    second();
    second();
    engine.togglePause();
    scheduler.runPending();
    settle(60);
    // The label goes out by two signals that arrive separately, so the lists are compared once
    // they are equally long. Two empty lists would pass as well, which the check for content below
    // rules out.
    ASSERT_TRUE(waitUntil([&] { return seen.changedLabels.size() == seen.labels.size(); }));
    EXPECT_EQ(seen.changedLabels, seen.labels);
    ASSERT_FALSE(seen.changedLabels.isEmpty());
    EXPECT_EQ(seen.changedLabels.back(), QStringLiteral("\u23F8"));
    EXPECT_EQ(label(), QStringLiteral("\u23F8"));

    engine.togglePause();
    scheduler.runPending();
    second();
    ASSERT_TRUE(waitUntil([&] { return seen.changedLabels.size() == seen.labels.size(); }));
    EXPECT_NE(seen.changedLabels.back(), QStringLiteral("\u23F8"));
    // The last announced value has to match what a host reads now, so that neither way of
    // following the label is left behind.
    EXPECT_EQ(seen.changedLabels.back(), label());
}

TEST_F(TrayTest, IconOnlyAndTheIconSwitch) {
    startWatcher();
    build();
    engine.start();
    configure([](AppConfig& c) {
        c.menuBarStyle = MenuBarStyle::iconOnly;
        c.showIconInMenuBar = false;
    });
    scheduler.runPending();
    settle();
    EXPECT_EQ(label(), QString());
    // The icon switch is off, but in the icon-only style it has no effect, as otherwise the item
    // would show nothing at all.
    EXPECT_EQ(item->iconContent(), eyeMark());

    configure([](AppConfig& c) { c.menuBarStyle = MenuBarStyle::full; });
    scheduler.runPending();
    settle();
    EXPECT_EQ(label(), QStringLiteral("20:00"));
    // The icon switched off: only the minutes are drawn.
    EXPECT_EQ(pixmaps().value(1), expectedPixmap({QString(), QStringLiteral("20m")}, 22));

    configure([](AppConfig& c) { c.showIconInMenuBar = true; });
    scheduler.runPending();
    settle();
    EXPECT_EQ(item->iconContent(), eyeMark(QStringLiteral("20m")));

    // Where the host shows the label the icon keeps to the symbol.
    item->setDrawsText(false);
    // Neither the settings nor the engine change here: the item itself has to redraw its icon
    // without the minutes.
    settle();
    EXPECT_EQ(pixmaps().value(1), expectedPixmap(eyeMark(), 22));
}

TEST_F(TrayTest, MenuInFocusAndInABreak) {
    startWatcher();
    configure([](AppConfig& c) {
        // Seven lengths are set but the submenu lists six, so 30 minutes is left out.
        c.customBreakMinutes = {1, 2, 3, 5, 10, 15, 30};
        c.advanceSkipEnabled = true;
        c.advanceSkipDailyLimit = 3;
    });
    // Two of the three daily skips are used up, hence the one that is left in the entry's label.
    for (int i = 0; i < 2; ++i) stats.recordAdvanceSkip();
    build();
    engine.start();
    scheduler.runPending();
    settle();

    auto menu = entries(layout());
    // The positions matter below, separators included: 0 starts or ends the break, 1 is the
    // submenu, 3 pauses and 6 is the advance skip.
    EXPECT_THAT(labels(menu),
                ::testing::ElementsAre("立即休息", "休息一段时间", "-", "暂停", "暂停一段时间",
                                       "重置本轮", "提前跳过下一次休息（今天还剩 1 次）", "-",
                                       "设置…", "-", "退出 Davezor"));
    EXPECT_TRUE(menu[6].enabled);
    EXPECT_THAT(labels(menu[1].children), ::testing::ElementsAre("1 分钟", "2 分钟", "3 分钟",
                                                                 "5 分钟", "10 分钟", "15 分钟"));

    // The last advance skip of the day: the entry then offers to cancel it.
    click(menu[6].id);
    EXPECT_TRUE(engine.advanceSkipPending());
    settle();
    menu = entries(layout());
    EXPECT_EQ(menu[6].label, QStringLiteral("取消提前跳过"));
    EXPECT_TRUE(menu[6].enabled);
    EXPECT_FALSE(seen.layoutRevisions.isEmpty());

    // Noted before the click, so that the wait below sees an update the click caused and not an
    // earlier one.
    const auto revisions = seen.layoutRevisions.size();
    click(menu[1].children[5].id);  // 15 minutes
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.currentBreakTotal(), 900);
    EXPECT_TRUE(waitUntil([&] { return seen.layoutRevisions.size() > revisions; }));
    menu = entries(layout());
    EXPECT_EQ(menu[0].label, QStringLiteral("结束休息"));
    // Starting the custom break dropped the pending skip; one is left for today, but not now.
    EXPECT_EQ(menu[6].label, QStringLiteral("提前跳过下一次休息（今天还剩 1 次）"));

    click(menu[3].id);
    EXPECT_TRUE(engine.manualPaused());
    settle();
    EXPECT_EQ(entries(layout())[3].label, QStringLiteral("继续"));

    // The break is still paused at this point, and ending it has to work regardless.
    click(menu[0].id);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    settle();
    menu = entries(layout());
    EXPECT_EQ(menu[0].label, QStringLiteral("立即休息"));

    // A click on an entry that is gone by now does nothing.
    const int staleEndBreak = static_cast<int>(StatusMenuItem::Action::endBreak) * 100;
    click(staleEndBreak);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);

    // Recorded in the statistics directly, without a change in the engine. With the two from the
    // start that makes seven against a limit of three, and the label has to show 0, not a negative
    // number.
    for (int i = 0; i < 5; ++i) stats.recordAdvanceSkip();
    const QDBusMessage show = call(QString::fromLatin1(LinuxStatusItem::menuPath), menuInterface,
                                   QStringLiteral("AboutToShow"), {0});
    // A true answer tells the host to fetch the layout again before it shows the menu.
    EXPECT_TRUE(show.arguments().value(0).toBool());  // rebuilt when it opens
    menu = entries(layout());
    EXPECT_EQ(menu[6].label, QStringLiteral("提前跳过下一次休息（今天还剩 0 次）"));
    EXPECT_FALSE(menu[6].enabled);
}

TEST_F(TrayTest, ActivateTogglesThePanelAndContextMenuPopsUpTheMenu) {
    startWatcher();
    build();
    call(QString::fromLatin1(LinuxStatusItem::itemPath), itemInterface, QStringLiteral("Activate"),
         {1700, 12});
    ASSERT_TRUE(waitUntil([&] { return panel.shown; }));
    // The host passes a point and not the icon's bounds, so the anchor is a rectangle without size
    // at that point.
    EXPECT_EQ(panel.anchor, (ScreenRect{1700, 12, 0, 0}));
    // The same call closes the panel when it is open, and the coordinates then play no part.
    call(QString::fromLatin1(LinuxStatusItem::itemPath), itemInterface, QStringLiteral("Activate"),
         {0, 0});
    ASSERT_TRUE(waitUntil([&] { return !panel.shown; }));

    // The panel half above needs only the bus; the menu below is a real Qt popup, which this test
    // looks for only on X11.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X display";
    call(QString::fromLatin1(LinuxStatusItem::itemPath), itemInterface,
         QStringLiteral("ContextMenu"), {400, 300});
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().value(0)->text(), QStringLiteral("立即休息"));
    popup->close();
    // Asking for the menu must not open the panel as well.
    EXPECT_FALSE(panel.shown);
}

TEST_F(TrayTest, XEmbedStandsInWithoutAWatcherOnX11) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X display";
    FakeXEmbedTray tray;
    // The tray has to own the selection before build(), so that the item finds it as soon as it
    // turns out that no watcher is there.
    if (!tray.start()) GTEST_SKIP() << "another XEmbed tray owns the selection";
    build();
    ASSERT_TRUE(waitUntil([&] { return item->usesXEmbed(); }));
    EXPECT_FALSE(item->isRegistered());
    // The request arrives on the tray's own X connection, and each poll of dockRequests() drains
    // what has come in so far.
    EXPECT_TRUE(waitUntil([&] { return !tray.dockRequests().empty(); }));

    // A watcher that turns up later takes precedence: the item registers with it and gives up the
    // XEmbed icon, so that it does not appear twice.
    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return item->isRegistered(); }));
    EXPECT_FALSE(item->usesXEmbed());
    EXPECT_EQ(watcher->services.size(), 1);
}

// On a panel that says its colours (an XEmbed tray's _NET_SYSTEM_TRAY_COLORS), the icon
// the host gets is drawn in the panel's text colour, and drawn again when the panel's
// colours change (a panel switched to dark).
TEST_F(TrayTest, IconIsDrawnInThePanelsTextColour) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X display";
    FakeXEmbedTray tray;
    if (!tray.start()) GTEST_SKIP() << "another XEmbed tray owns the selection";
    // Both trays are present: the watcher receives the icon, while the XEmbed tray is there to
    // publish the colours.
    startWatcher();
    // Finds the one solid colour an icon is drawn in. With no solid pixel, or with more than one
    // solid colour, it returns an invalid QColor, which does not equal the expected one and so
    // fails the check.
    const auto inkOf = [&](const tray::IconPixmap& pixmap) {
        // The colour of the fully covered pixels (ARGB32, network byte order).
        std::map<quint32, int> counts;
        for (qsizetype i = 0; i + 4 <= pixmap.bytes.size(); i += 4) {
            const auto argb = qFromBigEndian<quint32>(pixmap.bytes.constData() + i);
            // Half-covered edge pixels are passed over, because their colour values are blended or
            // rounded.
            if (qAlpha(argb) == 255) ++counts[argb & 0xFFFFFF];
        }
        return counts.size() == 1 ? QColor::fromRgb(counts.begin()->first) : QColor();
    };
    const auto setPanelText = [&](const QColor& c) {
        // Multiplying by 257 spreads 8 bits over 16: 0x2E becomes 0x2E2E and 255 becomes 65535.
        tray.setForeground(static_cast<std::uint16_t>(c.red() * 257),
                           static_cast<std::uint16_t>(c.green() * 257),
                           static_cast<std::uint16_t>(c.blue() * 257));
    };
    const QColor light(0x2E, 0x34, 0x36);  // a light panel's dark text
    const QColor dark(0xF0, 0xF0, 0xF0);
    // Set before build(), so that the colours are already there when the item first draws its
    // icon.
    setPanelText(light);
    build();
    ASSERT_TRUE(waitUntil([&] { return item->isRegistered(); }));
    engine.start();
    second();
    tray::IconPixmapList list = pixmaps();
    ASSERT_FALSE(list.isEmpty());
    for (const tray::IconPixmap& p : list) EXPECT_EQ(inkOf(p), light) << p.width;

    setPanelText(dark);
    // The new colours reach the item through the X server at some later time, so the pictures are
    // fetched again until the first one has changed.
    EXPECT_TRUE(waitUntil([&] {
        settle(20);
        const tray::IconPixmapList now = pixmaps();
        return !now.isEmpty() && inkOf(now.front()) == dark;
    }));
    // The wait looked at the first size alone; here the remaining sizes are checked too.
    for (const tray::IconPixmap& p : pixmaps()) EXPECT_EQ(inkOf(p), dark) << p.width;
}

}  // namespace
