#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <cstdlib>
#include <vector>

#include "TestSupport.h"
#include "platform/linux/portal/PortalHotKeys.h"
#include "platform/linux/x11/XcbHotKeys.h"

using namespace davezor;
using namespace davezor::test;
using Action = HotKeys::Action;
using Binding = HotKeys::Binding;

namespace {

// Needs a display where no one else holds the combinations, since grabs belong to the whole X
// server.
class XcbHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasEnv("DISPLAY") || !hasProgram("xdotool")) {
            GTEST_SKIP() << "needs an X display (DISPLAY) and xdotool; scripts/test starts Xvfb";
        }
    }
    // Sends the keys as typed on the keyboard (XTEST), one argument per chord.
    static void press(const QStringList& chords) {
        // A failed assertion here ends only this helper; the test goes on and fails later, when
        // the keys it waits for do not come.
        ASSERT_EQ(
            run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + chords).status, 0);
    }
    // Registers all three; each records its id.
    void registerAll(XcbHotKeys& keys) {
        // The action is captured by value because the loop variable is gone when the handler runs.
        // The fixture outlives keys, which each test holds as a local, so capturing this holds.
        for (const auto a : HotKeys::allActions) {
            keys.registerAction(a, [this, a] { fired.push_back(HotKeys::id(a)); });
        }
    }
    // Ids in the order the handlers ran: 1 for toggle break, 2 for toggle pause, 3 for reset.
    std::vector<std::uint32_t> fired;
};

TEST_F(XcbHotKeysTest, CombinationsReachTheirHandlersWhateverTheLockKeys) {
    XcbHotKeys keys;
    ASSERT_TRUE(keys.isConnected());
    registerAll(keys);
    for (const auto a : HotKeys::allActions) EXPECT_TRUE(keys.isRegistered(a));

    press({"ctrl+alt+b", "ctrl+alt+p", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return fired.size() >= 3; }));
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{1, 2, 3}));

    // NumLock and CapsLock on: still the same combinations.
    fired.clear();
    // Each lock key is pressed a second time to switch it off again, as its state belongs to the X
    // server and would carry over into later tests. Pause is typed before break, hence 2 before 1.
    press({"Num_Lock", "ctrl+alt+p", "Num_Lock", "Caps_Lock", "ctrl+alt+b", "Caps_Lock"});
    ASSERT_TRUE(spinUntil([&] { return fired.size() >= 2; }));
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{2, 1}));

    // Other modifiers are other combinations.
    fired.clear();
    // The first three chords differ from a registered one by an extra or a missing modifier. Only
    // the last matches, so a list of just 3 shows that none of the others got through.
    press({"ctrl+alt+shift+p", "ctrl+p", "alt+r", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<std::uint32_t>{3});
}

TEST_F(XcbHotKeysTest, PressesStopReachingHandlersAfterUnregistering) {
    XcbHotKeys keys;
    registerAll(keys);
    keys.unregisterAll();
    for (const auto a : HotKeys::allActions) EXPECT_FALSE(keys.isRegistered(a));
    // Reset alone again, pressed last: the earlier presses would have arrived before it.
    keys.registerAction(Action::reset, [&] { fired.push_back(3); });
    // Break and pause are typed first but have no handler any more; had a grab been left behind, 1
    // or 2 would stand before the 3.
    press({"ctrl+alt+b", "ctrl+alt+p", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<std::uint32_t>{3});
}

TEST_F(XcbHotKeysTest, HandlerMayUnregisterEverything) {
    XcbHotKeys keys;
    // The handler removes itself while it is running and registers another action, so the caller
    // must not rely on its table of handlers being unchanged after the call.
    keys.registerAction(Action::togglePause, [&] {
        fired.push_back(2);
        keys.unregisterAll();
        keys.registerAction(Action::reset, [&] { fired.push_back(3); });
    });
    press({"ctrl+alt+p"});
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    // Pause is pressed again before reset: a handler still in place would add a second 2 ahead of
    // the 3.
    press({"ctrl+alt+p", "ctrl+alt+r"});
    ASSERT_TRUE(spinUntil([&] { return fired.size() >= 2; }));
    EXPECT_EQ(fired, (std::vector<std::uint32_t>{2, 3}));
}

TEST_F(XcbHotKeysTest, CombinationHeldByAnotherProgramLeavesOnlyThatActionWithoutShortcut) {
    // Another client takes Control+Alt+R first (with NumLock on, as some programs do).
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(other);
    // The list is allocated for the caller, who has to free it; its first entry is the keycode
    // used below.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, XK_r);
    ASSERT_NE(codes, nullptr);
    // X matches grabs on the exact set of modifiers, so this holds only the variant with NumLock
    // (modifier 2 here). One variant taken is enough for the action to count as not registered, as
    // the check on reset shows.
    const auto mods =
        static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2);
    // The checked call waits for the server's answer, null meaning no error, so the grab is surely
    // in place before XcbHotKeys tries for the same key.
    EXPECT_EQ(
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, mods, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        nullptr);
    std::free(codes);

    {
        // The block ends the life of this object, and with it its own grabs, before the other
        // client lets go and a second object registers all three.
        XcbHotKeys keys;
        registerAll(keys);
        EXPECT_TRUE(keys.isRegistered(Action::toggleBreak));
        EXPECT_TRUE(keys.isRegistered(Action::togglePause));
        EXPECT_FALSE(keys.isRegistered(Action::reset));
        // Said, not hidden: the status and the settings tell the user which keys are taken.
        const HotKeys::State state = keys.state();
        EXPECT_EQ(state.binding, HotKeys::Binding::partly);
        // Tells a key taken by another program apart from other reasons for a partial binding.
        EXPECT_TRUE(state.heldElsewhere);
        EXPECT_EQ(state.triggers, (std::map<Action, std::string>{{Action::toggleBreak, "Ctrl+Alt+B"},
                                                                 {Action::togglePause, "Ctrl+Alt+P"}}));
        // Reset is typed first; if it still reached this client, a 3 would come before the 1.
        press({"ctrl+alt+r", "ctrl+alt+b", "ctrl+alt+p"});
        ASSERT_TRUE(spinUntil([&] { return fired.size() >= 2; }));
        EXPECT_EQ(fired, (std::vector<std::uint32_t>{1, 2}));
    }
    // The symbol table was made from the connection and is freed before it is closed.
    xcb_key_symbols_free(syms);
    xcb_disconnect(other);

    // Once the other program lets go, the next registration gets it.
    fired.clear();
    // Closing its connection made the server drop the other client's grab, so a new object is
    // refused nothing.
    XcbHotKeys keys;
    registerAll(keys);
    EXPECT_TRUE(keys.isRegistered(Action::reset));
    EXPECT_EQ(keys.state().binding, HotKeys::Binding::bound);
    EXPECT_FALSE(keys.state().heldElsewhere);
}

// --- The GlobalShortcuts portal, against a stand-in on the test's session bus ---

class PortalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        // Qt has to know how to read and write the shortcut type and its list before either
        // travels over D-Bus.
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        service = uniqueName("portal");
        portal = std::make_unique<StandIn>(
            service, service, QStringLiteral("/org/freedesktop/portal/desktop"),
            [this](const QDBusMessage& m, const QDBusConnection& c) { return answer(m, c); });
        ASSERT_TRUE(portal->isRegistered());
    }

    // Answers like the portal: a request path at once, the result in its Response signal.
    bool answer(const QDBusMessage& m, const QDBusConnection& c) {
        // The flags below are read at each call, so a test sets them before the call they are
        // meant for. Returning false leaves the call to be answered as an unknown method.
        const QString member = m.member();
        if (member == QLatin1String("Register") || member == QLatin1String("Close")) {
            c.send(m.createReply());
            return true;
        }
        if (member != QLatin1String("CreateSession") && member != QLatin1String("BindShortcuts")) {
            return false;
        }
        // Checked after Register and Close, so only the shortcuts interface is absent and the rest
        // of the portal still answers.
        if (noGlobalShortcuts) return false;  // answered as an unknown method
        const auto args = m.arguments();
        // The options come last in both calls, whatever stands before them, and arrive still
        // packed in their D-Bus form.
        const QVariantMap options =
            qdbus_cast<QVariantMap>(args.constLast().value<QDBusArgument>());
        // The request path is built from the caller's bus name and token: ":1.42" loses its colon
        // and becomes "1_42", so with the token "t" the path ends in /request/1_42/t. The caller
        // can work it out beforehand and listen before the answer comes.
        QString sender = m.service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));

        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            // Kept in the order they were created, so a test can address an old session and a
            // newer one.
            sessions.push_back(
                QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                    .arg(sender, options.value(QStringLiteral("session_handle_token")).toString()));
            results.insert(QStringLiteral("session_handle"), sessions.back());
        } else {
            const auto asked = qdbus_cast<QList<PortalShortcut>>(args.at(1).value<QDBusArgument>());
            QList<PortalShortcut> granted;
            for (const auto& s : asked) {
                // Recorded before any refusal, so requested holds what was asked for and not what
                // was granted.
                requested.push_back(s);
                if (s.id == refuse || grantNothing) continue;
                granted.append(s);
                // The desktop says which keys it chose, in its own words.
                if (s.id == described) {
                    granted.back().properties.insert(QStringLiteral("trigger_description"),
                                                     QStringLiteral("Super+P"));
                }
            }
            if (!bindWithoutList) {
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(granted));
            }
        }
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // Only binding can be made to fail by its code; creating a session reports 0 each time.
        response << (member == QLatin1String("BindShortcuts") ? bindResponse : 0u) << results;
        c.send(response);
        return true;
    }

    // Sends what the desktop sends on a key press, with no check that the session exists or the
    // shortcut was granted, so tests can also send presses that have to be ignored.
    void activate(const QString& session, const QString& id) {
        QDBusMessage s = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        s << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
        portal->bus().send(s);
    }

    std::unique_ptr<PortalHotKeys> make() {
        PortalHotKeys::Setup setup;
        setup.service = service;
        return std::make_unique<PortalHotKeys>(setup);
    }

    QString service;
    QString refuse;
    bool grantNothing = false;
    bool noGlobalShortcuts = false;
    // BindShortcuts' response code, and whether its results leave out the list.
    std::uint32_t bindResponse = 0;
    bool bindWithoutList = false;
    QString described = QStringLiteral("toggle-pause");
    std::unique_ptr<StandIn> portal;
    std::vector<QString> sessions;
    std::vector<PortalShortcut> requested;
    std::vector<std::uint32_t> fired;
};

TEST_F(PortalHotKeysTest, BindsTheThreeTogetherAndDeliversActivations) {
    refuse = QStringLiteral("reset");  // the desktop keeps this one for itself
    auto keys = make();
    // All three are registered before the event loop runs again, and the call list below shows a
    // single BindShortcuts for them, not one each.
    for (const auto a : HotKeys::allActions) {
        keys->registerAction(a, [this, a] { fired.push_back(HotKeys::id(a)); });
    }
    ASSERT_TRUE(spinUntil([&] { return keys->isRegistered(Action::togglePause); }));
    EXPECT_TRUE(keys->isRegistered(Action::toggleBreak));
    EXPECT_FALSE(keys->isRegistered(Action::reset));
    // The exact list also fixes the order: the program introduces itself before it creates a
    // session, and binds only after that.
    EXPECT_EQ(portal->callNames(),
              (std::vector<std::string>{"org.freedesktop.host.portal.Registry.Register",
                                        "org.freedesktop.portal.GlobalShortcuts.CreateSession",
                                        "org.freedesktop.portal.GlobalShortcuts.BindShortcuts"}));
    ASSERT_EQ(requested.size(), 3u);
    EXPECT_EQ(requested[0].id, QStringLiteral("toggle-break"));
    EXPECT_EQ(requested[0].properties.value(QStringLiteral("preferred_trigger")).toString(),
              QStringLiteral("CTRL+ALT+b"));

    // The settings window shows what the desktop bound, or that it bound nothing.
    EXPECT_EQ(keys->keysText(Action::togglePause), "Super+P");
    EXPECT_EQ(keys->keysText(Action::toggleBreak), "Ctrl+Alt+B");
    EXPECT_EQ(keys->keysText(Action::reset), "未绑定");

    ASSERT_EQ(sessions.size(), 1u);
    // First a shortcut the desktop refused, then a granted one in a session that is not ours; both
    // come before the valid press, so either would show in front of the 2.
    activate(sessions[0], QStringLiteral("reset"));
    activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
             QStringLiteral("toggle-break"));
    activate(sessions[0], QStringLiteral("toggle-pause"));
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<std::uint32_t>{2});
}

TEST_F(PortalHotKeysTest, UnregisteringClosesTheSessionAndSilencesIt) {
    auto keys = make();
    keys->registerAction(Action::togglePause, [this] { fired.push_back(2); });
    ASSERT_TRUE(spinUntil([&] { return keys->isRegistered(Action::togglePause); }));
    keys->unregisterAll();
    // Holds at once, before the portal has heard of it; the Close call is waited for separately.
    EXPECT_FALSE(keys->isRegistered(Action::togglePause));
    ASSERT_TRUE(spinUntil(
        [&] { return portal->callNames().back() == "org.freedesktop.portal.Session.Close"; }));
    // Close is called on the session's own object, so its path tells which session was given up.
    EXPECT_EQ(portal->calls.back().path(), sessions.at(0));

    // A fresh registration binds in a new session; the old one's presses do nothing.
    keys->registerAction(Action::reset, [this] { fired.push_back(3); });
    ASSERT_TRUE(spinUntil([&] { return keys->isRegistered(Action::reset); }));
    ASSERT_EQ(sessions.size(), 2u);
    // The press in the closed session goes out first, so a leftover listener would have put a 2 in
    // the list before the 3.
    activate(sessions[0], QStringLiteral("toggle-pause"));
    activate(sessions[1], QStringLiteral("reset"));
    ASSERT_TRUE(spinUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<std::uint32_t>{3});
}

// What became of the binding, for the settings window: a desktop may bind some, none
// (an empty list, as Plasma 5.27 answers), or have no global shortcuts at all. GNOME's
// portal 48.0 answers a bind that succeeded with code 2 and the list it bound; its failures
// carry no list; a user who says no in its dialog gives code 1.
TEST_F(PortalHotKeysTest, ReportsWhatTheDesktopBound) {
    struct Case {
        const char* name;
        QString refuse;
        bool grantNothing;
        bool noInterface;
        std::uint32_t response;
        bool withoutList;
        Binding expected;
        std::size_t triggers;
    };
    // The last column is how many of the three keep their keys: with reset refused two remain,
    // which makes it partly. For code 2 the list decides and not the code: with it all three count
    // as bound, without it none.
    const std::vector<Case> cases{
        {"all bound", {}, false, false, 0, false, Binding::bound, 3},
        {"one refused", QStringLiteral("reset"), false, false, 0, false, Binding::partly, 2},
        {"empty list", {}, true, false, 0, false, Binding::none, 0},
        {"no GlobalShortcuts", {}, false, true, 0, false, Binding::unsupported, 0},
        {"code 2 with the list", {}, false, false, 2, false, Binding::bound, 3},
        {"code 2 without a list", {}, false, false, 2, true, Binding::none, 0},
        {"refused by the user", {}, false, false, 1, false, Binding::none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refuse = c.refuse;
        grantNothing = c.grantNothing;
        noGlobalShortcuts = c.noInterface;
        bindResponse = c.response;
        bindWithoutList = c.withoutList;
        auto keys = make();
        // Before anything is registered there is no answer to report, and the wait below relies on
        // this as its starting point.
        EXPECT_EQ(keys->state().binding, Binding::waiting);
        int changes = 0;
        Subscription s = keys->stateChanged.connect([&] { ++changes; });
        for (const auto a : HotKeys::allActions) keys->registerAction(a, [] {});
        // Ends on whichever result comes first, so a wrong one is reported by the comparison below
        // and not as a timeout.
        ASSERT_TRUE(spinUntil([&] { return keys->state().binding != Binding::waiting; }));
        EXPECT_EQ(keys->state().binding, c.expected);
        EXPECT_EQ(keys->state().triggers.size(), c.triggers);
        EXPECT_GE(changes, 1);
        // Only a full binding is sure to hold pause, and at() throws for an action that is not in
        // the map.
        if (c.triggers == 3) {
            EXPECT_EQ(keys->state().triggers.at(Action::togglePause), "Super+P");
        }
    }
}

}  // namespace
