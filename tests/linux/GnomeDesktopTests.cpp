// GNOME's session services as a Wayland session sees them: Mutter's idle monitor and
// gnome-session's inhibitors, played by stand-ins on a private bus.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QTimer>

#include "ProbeSupport.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/session/DBusIdleTime.h"
#include "platform/linux/gnome/GnomeSessionInhibitors.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::waitFor;

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString sessionService = QStringLiteral("org.gnome.SessionManager");
const QString sessionPath = QStringLiteral("/org/gnome/SessionManager");

// Mutter's idle monitor: watches get ids from 1 up; every reply can be held back.
class FakeMutter {
public:
    FakeMutter(const QString& address, const QString& name) : client_(address, name) {
        client_.serve(
            mutterService, mutterPath,
            [this](const QDBusMessage& m, const QDBusConnection& c) { return handle(m, c); });
    }

    // Nothing checks that the id was handed out or is still watched: the test picks which watch
    // fires, and when.
    void fire(quint32 id) {
        QDBusMessage signal =
            QDBusMessage::createSignal(mutterPath, mutterService, QStringLiteral("WatchFired"));
        signal << id;
        client_.bus().send(signal);
    }
    void close() { client_.close(); }
    int count(const char* member) const {
        int n = 0;
        for (const auto& m : calls) n += m == QLatin1String(member);
        return n;
    }

    // Delays the answers that carry a value; RemoveWatch is confirmed at once whatever is set
    // here. It is read on each call, so a test can change it midway.
    int replyDelayMs = 0;
    qulonglong idleMs = 0;
    // Both ids are stored when the call arrives, before any delayed reply leaves, so a test can
    // fire a watch whose id the caller has not been told yet. Zero means no such watch was made.
    quint32 lastActiveWatch = 0;
    quint32 idleWatch = 0;
    std::vector<QString> calls;

private:
    // Every call is recorded before it is sorted out, so count() also sees calls still waiting for
    // their reply and calls that are turned down with false.
    bool handle(const QDBusMessage& m, const QDBusConnection& c) {
        calls.push_back(m.member());
        QVariant answer;
        if (m.member() == QLatin1String("AddIdleWatch")) {
            idleWatch = ++nextId_;
            answer = QVariant::fromValue(idleWatch);
        } else if (m.member() == QLatin1String("AddUserActiveWatch")) {
            lastActiveWatch = ++nextId_;
            answer = QVariant::fromValue(lastActiveWatch);
        } else if (m.member() == QLatin1String("GetIdletime")) {
            answer = QVariant::fromValue(idleMs);
        } else if (m.member() == QLatin1String("RemoveWatch")) {
            c.send(m.createReply());
            return true;
        } else {
            return false;
        }
        const QDBusMessage reply = m.createReply(answer);
        if (replyDelayMs == 0) {
            c.send(reply);
        } else {
            // The timer runs after this method has returned, when the reference c may no longer
            // hold, so the lambda keeps its own copy of the connection and of the reply.
            QDBusConnection conn = c;
            QTimer::singleShot(replyDelayMs, [conn, reply] { conn.send(reply); });
        }
        return true;
    }

    BusClient client_;
    quint32 nextId_ = 0;
};

// gnome-session with its idle inhibitors.
class FakeSession {
public:
    explicit FakeSession(const QString& address) : client_(address, QStringLiteral("gsm")) {
        client_.serve(sessionService, sessionPath,
                      [this](const QDBusMessage& m, const QDBusConnection& c) {
                          // Any other method is left unanswered here by returning false.
                          if (m.member() != QLatin1String("IsInhibited")) return false;
                          // A call without arguments is recorded as 0, which the check for the
                          // idle flag would catch.
                          flagsAsked.push_back(m.arguments().value(0).toUInt());
                          c.send(m.createReply(QVariant::fromValue(idleInhibited)));
                          return true;
                      });
    }
    // An inhibitor taken (true) or dropped, as gnome-session announces it.
    void inhibit(bool on) {
        // Set before the signal goes out, so a listener that answers the announcement with
        // IsInhibited gets the new state and not the old one.
        idleInhibited = on;
        QDBusMessage signal = QDBusMessage::createSignal(
            sessionPath, sessionService,
            on ? QStringLiteral("InhibitorAdded") : QStringLiteral("InhibitorRemoved"));
        // The same object path is sent for added and removed; whether anything still inhibits is
        // told by IsInhibited alone.
        signal << QVariant::fromValue(
            QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor1")));
        client_.bus().send(signal);
    }

    bool idleInhibited = false;
    std::vector<uint> flagsAsked;

private:
    BusClient client_;
};

// Each test gets a fixture of its own and with it a fresh bus, so names and watches of one test
// cannot reach the next. A skip in SetUp keeps the test body from running.
class GnomeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    QString address() const { return bus_.address(); }
    probes_test::PrivateBus bus_;
};

// The fault this guards against: one slow reply made the program give Mutter up for a
// service GNOME does not have, and idle was never seen again.
TEST_F(GnomeDesktop, SlowMutterRepliesNeverSetItAsideAndItsWatchesTellIdleAndReturn) {
    FakeMutter mutter(address(), QStringLiteral("mutter"));
    mutter.replyDelayMs = 2500;  // longer than any call used to be given
    BusClient screenSaver(address(), QStringLiteral("saver"));
    // A second idle service is on the bus and answers every call with 0 at once, so there is
    // something quicker to fall back to while Mutter is slow.
    screenSaver.serve(QStringLiteral("org.freedesktop.ScreenSaver"),
                      QStringLiteral("/org/freedesktop/ScreenSaver"),
                      [](const QDBusMessage& m, const QDBusConnection& c) {
                          c.send(m.createReply(QVariant::fromValue(uint(0))));
                          return true;
                      });
    BusClient session(address(), QStringLiteral("session"));
    DBusIdleTime idle(session.bus());

    ASSERT_TRUE(waitFor([&] { return idle.service() == DBusIdleTime::Service::mutter; }));
    // The idle time is asked for on every pass, as the program would do while the reply is
    // outstanding. The limit of 8 s leaves room for replies that take 2.5 s each.
    ASSERT_TRUE(waitFor(
        [&] {
            idle.secondsSinceLastInput();
            return idle.watching();
        },
        8000))
        << "the watch is made once the slow reply comes";
    EXPECT_EQ(idle.service(), DBusIdleTime::Service::mutter);
    // The many questions asked while the reply was on its way must not have led to a second watch.
    EXPECT_EQ(mutter.count("AddIdleWatch"), 1);
    EXPECT_LT(idle.secondsSinceLastInput(), 1.0) << "busy when Mutter last said so";

    // The user stops: the idle watch fires, and a user-active watch is asked for. Its id
    // fires before the slow reply naming it arrives, and still counts.
    mutter.idleMs = 1000;  // what Mutter says once the watch fired
    mutter.fire(mutter.idleWatch);
    ASSERT_TRUE(waitFor([&] { return idle.secondsSinceLastInput() >= 1.0; }));
    // Once the call is counted, lastActiveWatch holds its id, while the reply with that id is
    // still up to 2.5 s away. Firing before this point would send 0.
    ASSERT_TRUE(waitFor([&] { return mutter.count("AddUserActiveWatch") == 1; }));
    // Changed before the signal, so a question asked because of it is not answered with the old
    // 1000 ms.
    mutter.idleMs = 0;
    mutter.fire(mutter.lastActiveWatch);
    ASSERT_TRUE(waitFor([&] { return idle.secondsSinceLastInput() == 0.0; }, 8000))
        << "back at the keyboard";
    EXPECT_EQ(idle.service(), DBusIdleTime::Service::mutter);

    // Away again (Mutter quick once more), long enough for the idle monitor's threshold to be
    // passed by time alone.
    mutter.replyDelayMs = 0;
    mutter.idleMs = 1000;
    mutter.fire(mutter.idleWatch);
    // Waiting for watching() as well lets the exchange after the firing finish before the
    // questions are counted below.
    ASSERT_TRUE(waitFor([&] { return idle.secondsSinceLastInput() >= 1.0 && idle.watching(); }));
    // Taken before the pause and compared after it: an equal count shows that the growth came from
    // the clock and not from another GetIdletime.
    const int questions = mutter.count("GetIdletime");
    probes_test::settle(600);
    // At least 1.0 s was reached before the pause of 600 ms, so about 1.6 s is due; 1.5 leaves a
    // little slack, and a value standing still at 1.0 would fail.
    EXPECT_GE(idle.secondsSinceLastInput(), 1.5) << "the idle time grows without questions";
    EXPECT_EQ(idle.answerAge(), 0.0) << "watches report as things happen";
    EXPECT_EQ(mutter.count("GetIdletime"), questions);
}

TEST_F(GnomeDesktop, MutterIsWatchedAgainWhenItsNameComesBack) {
    auto mutter = std::make_unique<FakeMutter>(address(), QStringLiteral("mutter1"));
    BusClient session(address(), QStringLiteral("session"));
    DBusIdleTime idle(session.bus());
    ASSERT_TRUE(waitFor([&] {
        idle.secondsSinceLastInput();
        return idle.watching();
    }));

    mutter->close();  // gnome-shell restarts
    ASSERT_TRUE(waitFor([&] { return idle.service() == DBusIdleTime::Service::none; }));
    // With no service to ask, the user counts as active and not as away.
    EXPECT_EQ(idle.secondsSinceLastInput(), 0.0);

    mutter = std::make_unique<FakeMutter>(address(), QStringLiteral("mutter2"));
    mutter->idleMs = 30000;
    // No watch is fired here, so the 30 s (30000 ms) can only come from asking the new owner after
    // its name appeared.
    ASSERT_TRUE(waitFor([&] {
        idle.secondsSinceLastInput();
        return idle.watching() && idle.secondsSinceLastInput() >= 30;
    })) << "the new owner is watched and asked where the user stands";
    EXPECT_EQ(mutter->count("AddIdleWatch"), 1);
}

// Mutter holds its idle watches back while an idle inhibitor is held (a video plays):
// then the idle time is asked for, and the same inhibitor stands for full screen.
TEST_F(GnomeDesktop, AnIdleInhibitorMeansFullScreenAndIdleTimeByQuestion) {
    FakeMutter mutter(address(), QStringLiteral("mutter"));
    FakeSession gsm(address());
    BusClient session(address(), QStringLiteral("session"));
    BusClient system(address(), QStringLiteral("system"));
    // The backend is named outright in the environment, so the choice does not depend on the
    // desktop the tests run under. Session and system bus are two clients of the same private bus.
    const ActivityBackends b =
        makeActivityBackends({fixedEnvironment({{"DAVEZOR_ACTIVITY_BACKEND", "wayland-dbus"}}),
                              session.bus(),
                              system.bus(),
                              "/proc",
                              {},
                              nullptr,
                              nullptr,
                              std::nullopt});
    ASSERT_EQ(b.kind, "wayland");
    ASSERT_TRUE(waitFor([&] {
        b.idleTime->secondsSinceLastInput();
        return b.sources().idle == "org.gnome.Mutter.IdleMonitor (watches)";
    }));
    EXPECT_EQ(b.sources().fullScreen, "org.gnome.SessionManager idle inhibitors");
    EXPECT_FALSE(b.sources().limits.empty());
    EXPECT_FALSE(b.systemActivity->frontmostApplication().has_value());

    // Set before the inhibitor is announced, so that the first question it leads to already finds
    // 95 s.
    mutter.idleMs = 95000;
    gsm.inhibit(true);
    ASSERT_TRUE(waitFor([&] { return b.systemActivity->frontmostApplication().has_value(); }));
    // The identifier is not a real program's as far as the test knows: it is only handed back to
    // isFullScreen, and no application name comes with it.
    const auto front = b.systemActivity->frontmostApplication();
    EXPECT_EQ(front->bundleIdentifier, std::nullopt);
    EXPECT_TRUE(b.systemActivity->isFullScreen(front->processIdentifier));
    // The test never fires a watch, so 95 s (95000 ms) can be learnt only through GetIdletime.
    ASSERT_TRUE(waitFor([&] { return b.idleTime->secondsSinceLastInput() >= 95; }))
        << "away for 95 s while the watches are held";
    EXPECT_EQ(b.sources().idle, "org.gnome.Mutter.IdleMonitor (asked)");
    for (uint flags : gsm.flagsAsked) EXPECT_EQ(flags, 8u) << "only the idle flag is asked";

    gsm.inhibit(false);
    EXPECT_TRUE(waitFor([&] { return !b.systemActivity->frontmostApplication().has_value(); }));
    EXPECT_FALSE(b.systemActivity->isFullScreen(0));
}

TEST_F(GnomeDesktop, InhibitorsVanishWithTheSessionManager) {
    auto gsm = std::make_unique<FakeSession>(address());
    // Set directly, without a signal: the inhibitor was there before the listener, which must find
    // it by asking at the start.
    gsm->idleInhibited = true;
    BusClient session(address(), QStringLiteral("session"));
    GnomeSessionInhibitors inhibitors(session.bus());
    int changes = 0;
    inhibitors.setChanged([&] { ++changes; });
    ASSERT_TRUE(waitFor([&] { return inhibitors.idleInhibited(); }));
    EXPECT_TRUE(inhibitors.present());
    // The session manager goes without announcing InhibitorRemoved, so the loss of its bus name is
    // all the listener has to go by.
    gsm.reset();
    EXPECT_TRUE(waitFor([&] { return !inhibitors.idleInhibited() && !inhibitors.present(); }));
    // One notice for finding the inhibitor and one for losing it together with its service; a
    // change reported twice would show here.
    EXPECT_EQ(changes, 2);
}

}  // namespace
