// KDE's global-shortcut service, against a stand-in on the test's session bus.
#include <gtest/gtest.h>

#include <QDBusMetaType>
#include <map>
#include <vector>

#include "TestSupport.h"
#include "platform/linux/kde/KGlobalAccelHotKeys.h"
#include "platform/linux/portal/PortalHotKeys.h"

using namespace davezor;
using namespace davezor::test;
using Action = HotKeys::Action;
using Binding = HotKeys::Binding;

namespace {

constexpr int ctrlAlt = 0x04000000 | 0x08000000;

class KdeHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        // Key lists travel as QList<int> in both the call and its reply, so Qt's D-Bus layer has
        // to know the type before the first one.
        qDBusRegisterMetaType<QList<int>>();
        service = uniqueName("kglobalaccel");
        kde = std::make_unique<StandIn>(
            service, service, QStringLiteral("/kglobalaccel"),
            [this](const QDBusMessage& m, const QDBusConnection& c) { return answer(m, c); });
        ASSERT_TRUE(kde->isRegistered());
    }

    // Answers like the service: the keys in effect are the user's own choice, else the
    // default; a combination another component holds is given to nobody else.
    bool answer(const QDBusMessage& m, const QDBusConnection& c) {
        const auto args = m.arguments();
        // An action is named by a list: component, action, then the two titles shown to the user.
        // The second element is the key used in the fixture's maps.
        const QStringList id = args.value(0).toStringList();
        if (m.member() == QLatin1String("doRegister")) {
            registered.push_back(id);
            c.send(m.createReply());
            return true;
        }
        if (m.member() == QLatin1String("setInactive")) {
            inactive.push_back(id.value(1));
            c.send(m.createReply());
            return true;
        }
        if (m.member() != QLatin1String("setShortcut")) return false;
        // An array inside a D-Bus message arrives still packed, so it needs qdbus_cast and not a
        // plain conversion.
        const auto keys = qdbus_cast<QList<int>>(args.value(1));
        const uint flags = args.value(2).toUInt();
        QList<int> active = keys;
        // A call with this bit only records the default and gets its own keys back. Without it the
        // reply tells what is in effect: nothing for the `taken` action, else the user's choice if
        // there is one, else the keys asked for. `taken` is tested first and wins over a choice.
        if (flags & 1u) {
            defaults[id.value(1)] = keys;
        } else if (id.value(1) == taken) {
            active.clear();
        } else if (userChoice.count(id.value(1)) != 0) {
            active = {userChoice[id.value(1)]};
        }
        c.send(m.createReply(QVariant::fromValue(active)));
        return true;
    }

    // The sending connection is a parameter so that a test can send the same signal as the service
    // or as a stranger. The path stays the same even when the component argument names another
    // program.
    void press(QDBusConnection& from, const QString& component, const QString& action) {
        QDBusMessage s = QDBusMessage::createSignal(QStringLiteral("/component/davezor"),
                                                    QStringLiteral("org.kde.kglobalaccel.Component"),
                                                    QStringLiteral("globalShortcutPressed"));
        s << component << action << qlonglong(0);
        from.send(s);
    }

    KGlobalAccelHotKeys::Setup setup() const {
        KGlobalAccelHotKeys::Setup s;
        s.service = service;
        return s;
    }

    QString service;
    std::unique_ptr<StandIn> kde;
    QString taken;
    std::map<QString, int> userChoice;
    std::vector<QStringList> registered;
    std::map<QString, QList<int>> defaults;
    std::vector<QString> inactive;
    std::vector<std::uint32_t> fired;
};

TEST_F(KdeHotKeysTest, RegistersTheThreeActionsWithTheirDefaultsAndDeliversPresses) {
    KGlobalAccelHotKeys keys(setup());
    for (const auto a : HotKeys::allActions) {
        keys.registerAction(a, [this, a] { fired.push_back(HotKeys::id(a)); });
    }
    // Registration is a series of bus calls, and `registered` and `defaults` are complete only
    // once the state has left waiting.
    ASSERT_TRUE(spinUntil([&] { return keys.state().binding != Binding::waiting; }));
    EXPECT_EQ(keys.state().binding, Binding::bound);
    EXPECT_EQ(keys.state().facility, "org.kde.kglobalaccel");
    // Listed in System Settings under the program's name, each with its title.
    ASSERT_EQ(registered.size(), 3u);
    EXPECT_EQ(registered[0], (QStringList{QStringLiteral("davezor"), QStringLiteral("toggle-break"),
                                          QStringLiteral("Davezor"),
                                          QString::fromStdString(HotKeys::description(
                                              Action::toggleBreak))}));
    EXPECT_EQ(defaults[QStringLiteral("toggle-pause")], QList<int>{ctrlAlt | 'P'});
    EXPECT_EQ(keys.keysText(Action::reset), "Ctrl+Alt+R");

    press(kde->bus(), QStringLiteral("davezor"), QStringLiteral("toggle-pause"));
    press(kde->bus(), QStringLiteral("kwin"), QStringLiteral("reset"));  // another component's
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    // The condition never holds, so this just keeps the event loop going for 200 ms. A press
    // wrongly accepted from the other component would get time to show up.
    spinUntil([] { return false; }, 200);
    // 2 is the id of the pause action, so just the first of the two presses was delivered.
    EXPECT_EQ(fired, std::vector<std::uint32_t>{2});
}

TEST_F(KdeHotKeysTest, PressesFromAnyoneButTheServiceAreIgnored) {
    KGlobalAccelHotKeys keys(setup());
    keys.registerAction(Action::toggleBreak, [this] { fired.push_back(1); });
    // Waits until the action is bound; otherwise a missing callback could simply mean that
    // registration was still under way.
    ASSERT_TRUE(spinUntil([&] { return keys.isRegistered(Action::toggleBreak); }));
    const QString name = uniqueName("intruder");
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // The component and action are the right ones, so only the sender gives a reason to ignore
    // this press.
    press(other, QStringLiteral("davezor"), QStringLiteral("toggle-break"));
    spinUntil([] { return false; }, 500);
    EXPECT_TRUE(fired.empty());
    QDBusConnection::disconnectFromBus(name);
}

// The keys in effect may be the user's choice, or none when another component holds them.
TEST_F(KdeHotKeysTest, ReportsTheKeysInEffect) {
    // Both choices are set before anything is registered, because answer() consults them when the
    // keys are requested.
    taken = QStringLiteral("reset");
    userChoice[QStringLiteral("toggle-pause")] = 0x10000000 | 0x02000000 | 'K';  // Meta+Shift+K
    KGlobalAccelHotKeys keys(setup());
    for (const auto a : HotKeys::allActions) keys.registerAction(a, [] {});
    ASSERT_TRUE(spinUntil([&] { return keys.state().binding != Binding::waiting; }));
    // Two of the three actions got keys, hence partly. The one that got an empty list shows a
    // fixed text instead of keys and is missing from `triggers`, which leaves two.
    EXPECT_EQ(keys.state().binding, Binding::partly);
    EXPECT_EQ(keys.keysText(Action::togglePause), "Meta+Shift+K");
    EXPECT_EQ(keys.keysText(Action::toggleBreak), "Ctrl+Alt+B");
    EXPECT_EQ(keys.keysText(Action::reset), "未绑定");
    EXPECT_EQ(keys.state().triggers.size(), 2u);

    // Unregistering leaves them listed but inactive.
    keys.unregisterAll();
    // One setInactive call is expected for each action, the one without keys included.
    ASSERT_TRUE(spinUntil([&] { return inactive.size() == 3; }));
}

TEST(KdeKeyText, NamesKeysAsSystemSettingsDoes) {
    EXPECT_EQ(KGlobalAccelHotKeys::keyText(ctrlAlt | 'B'), "Ctrl+Alt+B");
    EXPECT_EQ(KGlobalAccelHotKeys::keyText(0x10000000 | 0x01000031), "Meta+F2");
    EXPECT_EQ(KGlobalAccelHotKeys::keyText(0x04000000 | '7'), "Ctrl+7");
    // A key with no name makes the whole text empty, so no half-finished "Ctrl+" is shown.
    EXPECT_EQ(KGlobalAccelHotKeys::keyText(0x04000000 | 0x01000000), "");  // Escape: unnamed
}

// The portal first; KDE's service only where the portal bound nothing and the service runs.
TEST_F(KdeHotKeysTest, TakesOverOnlyWhereThePortalBindsNothingAndTheServiceRuns) {
    struct Case {
        const char* name;
        bool kdeRuns;
        std::string facility;
        Binding binding;
    };
    const std::vector<Case> cases{
        {"KDE's service runs", true, "org.kde.kglobalaccel", Binding::bound},
        {"no service", false, "org.freedesktop.portal.GlobalShortcuts", Binding::unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortalHotKeys::Setup portal;
        portal.service = uniqueName("no-portal");  // nobody owns it: no GlobalShortcuts
        KGlobalAccelHotKeys::Setup kdeSetup = setup();
        // With neither service on the bus there is nothing to take over, so the state stays the
        // portal's own: unsupported.
        if (!c.kdeRuns) kdeSetup.service = uniqueName("no-kglobalaccel");
        // The wrapper owns both back ends, and the callback is registered once, on the wrapper.
        PortalOrKdeHotKeys keys(std::make_unique<PortalHotKeys>(portal),
                                std::make_unique<KGlobalAccelHotKeys>(kdeSetup));
        fired.clear();
        keys.registerAction(Action::toggleBreak, [this] { fired.push_back(1); });
        // Facility and binding are waited for as a pair, since the state can still change while
        // the portal's failure and KDE's replies are coming in.
        ASSERT_TRUE(spinUntil([&] {
            const auto s = keys.state();
            return s.facility == c.facility && s.binding == c.binding;
        })) << keys.state().facility << " " << HotKeys::bindingName(keys.state().binding);
        // A press from KDE's service must reach the callback given to the wrapper, which shows
        // that the takeover passed the action on as well as the state.
        if (c.kdeRuns) {
            press(kde->bus(), QStringLiteral("davezor"), QStringLiteral("toggle-break"));
            ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
        }
    }
}

}  // namespace
