#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QDBusVariant>

#include "ProbeSupport.h"
#include "platform/linux/session/SessionPresence.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::settle;
using probes_test::waitFor;

namespace {

// Used both as the name given to serve() and as the interface named inside PropertiesChanged,
// since the notification service calls the two the same.
const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

class SessionPresence : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests can rely on a working
    // bus address.
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    QString address() const { return bus_.address(); }

    // Tells everyone on the bus that a property of `interface` at `path` changed.
    static void announce(BusClient& from, const QString& path, const QString& interface,
                         const QString& name, bool value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries the interface, a map of changed properties with their new
        // values, and a list of properties whose value is not sent. The value is in the map here,
        // so that last list stays empty.
        signal << interface << QVariantMap{{name, value}} << QStringList();
        from.bus().send(signal);
    }

    // The test framework builds a new fixture for each test, so each gets its own bus and no
    // service name is left over from another test.
    probes_test::PrivateBus bus_;
};

// A notification server in the manner of Plasma's: an Inhibited property and its change
// signal.
struct StandInNotifications {
    // The handler captures this, so the object must stay where it was built: a copy or a move
    // would leave the handler pointing at the old one. It is registered in the body, once
    // inhibited has its starting value.
    StandInNotifications(const QString& address, bool initially)
        : client(address, QStringLiteral("notifications")), inhibited(initially) {
        client.serve(notifications, notificationsPath,
                     [this](const QDBusMessage& m, const QDBusConnection& c) {
                         if (m.member() != QStringLiteral("Get")) return false;
                         // Counts reads of the property, which lets a test tell a value learned by
                         // signal from one asked for again.
                         ++gets;
                         // Properties.Get returns a variant, so the bool is wrapped in
                         // QDBusVariant; unwrapped it would go out as a plain boolean with another
                         // signature.
                         c.send(m.createReply(QVariant::fromValue(QDBusVariant(inhibited))));
                         return true;
                     });
    }
    void set(bool on) {
        // Stored before the signal goes out, so a Get that follows the signal gets the same value
        // as the signal carried.
        inhibited = on;
        QDBusMessage signal = QDBusMessage::createSignal(notificationsPath, properties,
                                                         QStringLiteral("PropertiesChanged"));
        signal << notifications << QVariantMap{{QStringLiteral("Inhibited"), on}} << QStringList();
        client.bus().send(signal);
    }

    BusClient client;
    bool inhibited;
    int gets = 0;
};

// Builds a session from this one variable, whatever desktop the tests run on. The name may be a
// colon-separated list such as "ubuntu:GNOME".
DesktopSession desktop(const char* name) {
    return DesktopSession::fromEnvironment(fixedEnvironment({{"XDG_CURRENT_DESKTOP", name}}));
}

TEST_F(SessionPresence, PlasmaDoNotDisturbFollowsTheNotificationServersInhibitedProperty) {
    StandInNotifications server(address(), true);
    BusClient session(address(), QStringLiteral("session"));
    DesktopDoNotDisturb dnd({session.bus(), desktop("KDE"), QString()});
    int changes = 0;
    // Connecting after construction is early enough: the answer to the first read is handled while
    // waitFor runs, so that first turn to active is counted too.
    auto sub = dnd.changed.connect([&] { ++changes; });
    ASSERT_TRUE(waitFor([&] { return dnd.isActive(); })) << "read at start";
    EXPECT_EQ(changes, 1);

    server.set(false);
    ASSERT_TRUE(waitFor([&] { return !dnd.isActive(); }));
    server.set(true);
    ASSERT_TRUE(waitFor([&] { return dnd.isActive(); }));
    // One change each for the first read (on), set(false) and set(true).
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(server.gets, 1) << "changes come by signal, not by asking again";

    // The server leaves: its inhibition goes with it.
    server.client.close();
    EXPECT_TRUE(waitFor([&] { return !dnd.isActive(); }));
    // With no server there is no reading at all, which differs from a server that reports false.
    EXPECT_EQ(dnd.reading(DesktopDoNotDisturb::Source::plasma), std::nullopt);

    // A new server is asked afresh.
    StandInNotifications again(address(), true);
    EXPECT_TRUE(waitFor([&] { return dnd.isActive(); }));
}

TEST_F(SessionPresence, ANotificationServerWithoutInhibitedIsNoReading) {
    // GNOME's and XFCE's servers answer Get with an error.
    BusClient server(address(), QStringLiteral("gnome-like"));
    int asked = 0;
    server.serve(
        notifications, notificationsPath, [&](const QDBusMessage& m, const QDBusConnection& c) {
            ++asked;
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                      QStringLiteral("no such property")));
            return true;
        });
    BusClient session(address(), QStringLiteral("session"));
    DesktopDoNotDisturb dnd({session.bus(), desktop("KDE"), QString()});
    ASSERT_TRUE(waitFor([&] { return asked > 0; }));
    // The handler has counted the call, but its error reply may still be on the way. Nothing
    // visible changes when it arrives, so there is no condition to wait for.
    settle(100);
    EXPECT_FALSE(dnd.isActive());
    EXPECT_EQ(dnd.reading(DesktopDoNotDisturb::Source::plasma), std::nullopt);
}

TEST_F(SessionPresence, XfceDoNotDisturbComesFromXfconf) {
    BusClient xfconf(address(), QStringLiteral("xfconf"));
    const QString path = QStringLiteral("/org/xfce/Xfconf");
    const QString iface = QStringLiteral("org.xfce.Xfconf");
    bool stored = false;  // never set: the property does not exist yet
    xfconf.serve(iface, path, [&](const QDBusMessage& m, const QDBusConnection& c) {
        if (m.member() != QStringLiteral("GetProperty")) return false;
        const auto args = m.arguments();
        // stored stays false, so this first read ends in an error. Unlike the error from a
        // notification server above, it still gives a reading, namely off, because xfconf reports
        // a property left at its default as not found.
        if (args.value(0).toString() != QStringLiteral("xfce4-notifyd") || !stored) {
            c.send(m.createErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"),
                                      QStringLiteral("not found")));
        } else {
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(true))));
        }
        return true;
    });
    BusClient session(address(), QStringLiteral("session"));
    DesktopDoNotDisturb dnd({session.bus(), desktop("XFCE"), QString()});
    ASSERT_TRUE(
        waitFor([&] { return dnd.reading(DesktopDoNotDisturb::Source::xfce).has_value(); }));
    EXPECT_FALSE(dnd.isActive()) << "an unset property is xfce4-notifyd's default, off";

    // The signal carries channel, property and value. The channel is a parameter because the same
    // property name can occur under several channels, and the reader must tell them apart.
    const auto changed = [&](const QString& channel, bool on) {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, iface, QStringLiteral("PropertyChanged"));
        signal << channel << QStringLiteral("/do-not-disturb")
               << QVariant::fromValue(QDBusVariant(on));
        xfconf.bus().send(signal);
    };
    changed(QStringLiteral("xfce4-panel"), true);
    settle(100);
    EXPECT_FALSE(dnd.isActive()) << "another channel's property of that name";
    changed(QStringLiteral("xfce4-notifyd"), true);
    ASSERT_TRUE(waitFor([&] { return dnd.isActive(); }));

    // Removal carries channel and property but no value; do-not-disturb must then go back to its
    // default, off.
    QDBusMessage removed =
        QDBusMessage::createSignal(path, iface, QStringLiteral("PropertyRemoved"));
    removed << QStringLiteral("xfce4-notifyd") << QStringLiteral("/do-not-disturb");
    xfconf.bus().send(removed);
    EXPECT_TRUE(waitFor([&] { return !dnd.isActive(); }));
}

// Without the settings portal, GNOME's switch is read with `gsettings get`, then again each
// time dconf announces a write to the key or to a folder above it, and at no other time.
TEST_F(SessionPresence, GnomeDoNotDisturbIsReadAgainWhenDconfAnnouncesAWrite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString value = dir.filePath(QStringLiteral("show-banners"));
    const QString calls = dir.filePath(QStringLiteral("calls"));
    const QString program = dir.filePath(QStringLiteral("gsettings"));
    // ASSERT_TRUE returns from the enclosing function, so a failed open ends this lambda but not
    // the test. The lambda has to return void for that to compile.
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // The script logs its arguments, one line per run, then prints the value file. Any request
    // other than the expected get exits with 1, so a wrong command line gives no value. Passing
    // both paths to one arg() call fills %1 and %2 in a single pass, so a percent sign in the
    // first path is not taken for a placeholder.
    write(program, QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                  "[ \"$1 $2 $3\" = 'get org.gnome.desktop.notifications "
                                  "show-banners' ] || exit 1\ncat '%2'\n")
                       .arg(calls, value)
                       .toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write(value, "true\n");
    // Each run of the script adds one line, so newlines count the reads. Before the first run the
    // log does not exist, which counts as 0.
    const auto reads = [&] {
        QFile f(calls);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };

    BusClient session(address(), QStringLiteral("session"));
    BusClient dconf(address(), QStringLiteral("dconf"));
    // dconf sends a prefix and a list of paths relative to it: "/org/gnome/desktop/notifications/"
    // with "show-in-lock-screen" names one key in that folder. A single key can also be announced
    // with its full path as the prefix.
    const auto announce = [&](const QString& prefix, const QStringList& paths) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/ca/desrt/dconf/Writer/user"), QStringLiteral("ca.desrt.dconf.Writer"),
            QStringLiteral("Notify"));
        signal << prefix << paths << QStringLiteral("tag");
        dconf.bus().send(signal);
    };
    DesktopDoNotDisturb dnd({session.bus(), desktop("GNOME"), program});
    ASSERT_TRUE(
        waitFor([&] { return dnd.reading(DesktopDoNotDisturb::Source::gnome).has_value(); }));
    // The key has the opposite sense of do-not-disturb: show-banners true means off, false means
    // on.
    EXPECT_FALSE(dnd.isActive()) << "banners shown";
    EXPECT_EQ(reads(), 1);

    // The value changes before the unrelated announcements, so a needless read would show twice:
    // in the count and as do-not-disturb turning on.
    write(value, "false\n");
    announce(QStringLiteral("/org/gnome/desktop/interface/"), {QStringLiteral("clock-format")});
    announce(QStringLiteral("/org/gnome/desktop/notifications/"),
             {QStringLiteral("show-in-lock-screen")});
    settle(300);
    EXPECT_FALSE(dnd.isActive()) << "other keys were written";
    EXPECT_EQ(reads(), 1);

    announce(QStringLiteral("/org/gnome/desktop/notifications/show-banners"), {QString()});
    ASSERT_TRUE(waitFor([&] { return dnd.isActive(); }));

    // The file must be written before the announcement, because the signal sets off the read.
    write(value, "true\n");
    announce(QStringLiteral("/org/gnome/"), {QString()});  // a whole folder reset
    EXPECT_TRUE(waitFor([&] { return !dnd.isActive(); }));
    // One read at the start, one for the key itself and one for the folder above it; the two
    // unrelated writes added none.
    EXPECT_EQ(reads(), 3);
}

TEST_F(SessionPresence, NothingReadableMeansOffAndNoServiceIsStartedToAsk) {
    BusClient session(address(), QStringLiteral("session"));
    DesktopDoNotDisturb dnd({session.bus(), desktop("sway"), QString()});
    settle(200);
    EXPECT_FALSE(dnd.isActive());
    for (auto s : {DesktopDoNotDisturb::Source::gnome, DesktopDoNotDisturb::Source::plasma,
                   DesktopDoNotDisturb::Source::xfce}) {
        EXPECT_EQ(dnd.reading(s), std::nullopt);
    }
    // The desktop list is searched for a known name: "ubuntu:GNOME" gives GNOME and
    // "X-Cinnamon:XFCE" gives XFCE, though neither has it first.
    EXPECT_EQ(DesktopDoNotDisturb::sourcesFor(desktop("ubuntu:GNOME")),
              std::vector{DesktopDoNotDisturb::Source::gnome});
    EXPECT_EQ(DesktopDoNotDisturb::sourcesFor(desktop("KDE")),
              std::vector{DesktopDoNotDisturb::Source::plasma});
    EXPECT_EQ(DesktopDoNotDisturb::sourcesFor(desktop("X-Cinnamon:XFCE")),
              std::vector{DesktopDoNotDisturb::Source::xfce});
    // A session that names no desktop gives no hint, so all three sources are candidates.
    EXPECT_EQ(DesktopDoNotDisturb::sourcesFor(DesktopSession{}).size(), 3u);
}

TEST_F(SessionPresence, ScreenLockFromLogindsLockedHintAndTheScreenSaver) {
    // A private bus stands in for the system bus: logind with one session.
    probes_test::PrivateBus systemBus;
    // Declared before the clients that connect to it, so it is destroyed after them.
    ASSERT_TRUE(systemBus.ok());
    BusClient logind(systemBus.address(), QStringLiteral("logind"));
    const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
    const QString sessionIface = QStringLiteral("org.freedesktop.login1.Session");
    // Stays false throughout, so a lock seen later must come from the value in a signal and not
    // from reading the property again.
    bool lockedHint = false;
    logind.serve(QStringLiteral("org.freedesktop.login1"),
                 QStringLiteral("/org/freedesktop/login1"),
                 [&](const QDBusMessage& m, const QDBusConnection& c) {
                     // The watcher learns the session's object path from this reply; the property
                     // reads and the session's signals then use that path.
                     if (m.member() != QStringLiteral("GetSession")) return false;
                     c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
                     return true;
                 });
    logind.serve(QString(), sessionPath, [&](const QDBusMessage& m, const QDBusConnection& c) {
        if (m.member() != QStringLiteral("Get")) return false;
        c.send(m.createReply(QVariant::fromValue(QDBusVariant(lockedHint))));
        return true;
    });
    BusClient systemClient(systemBus.address(), QStringLiteral("system"));
    BusClient session(address(), QStringLiteral("session"));
    SessionLockWatcher lock(systemClient.bus(), session.bus());
    // The session's signals are sent from this path, so the test waits until the watcher knows it.
    // The pause after it leaves time for the first LockedHint reply, which says false and so
    // changes nothing to wait for.
    ASSERT_TRUE(waitFor([&] { return lock.sessionPath() == sessionPath; }));
    settle(100);
    EXPECT_FALSE(lock.isLocked());

    // Counting starts once the first reads are over, so only the changes made below are counted.
    int changes = 0;
    auto sub = lock.changed.connect([&] { ++changes; });
    announce(logind, sessionPath, sessionIface, QStringLiteral("LockedHint"), true);
    ASSERT_TRUE(waitFor([&] { return lock.isLocked(); }));
    announce(logind, sessionPath, sessionIface, QStringLiteral("LockedHint"), false);
    ASSERT_TRUE(waitFor([&] { return !lock.isLocked(); }));

    // Lock and Unlock asked of the session count as well.
    logind.bus().send(
        QDBusMessage::createSignal(sessionPath, sessionIface, QStringLiteral("Lock")));
    ASSERT_TRUE(waitFor([&] { return lock.isLocked(); }));
    logind.bus().send(
        QDBusMessage::createSignal(sessionPath, sessionIface, QStringLiteral("Unlock")));
    ASSERT_TRUE(waitFor([&] { return !lock.isLocked(); }));
    // LockedHint on and off, then Lock and Unlock: four changes. Each step waits for its state
    // before the next signal, so none can be merged or missed.
    EXPECT_EQ(changes, 4);

    // The desktop's screen saver on the session bus.
    BusClient saver(address(), QStringLiteral("saver"));
    QDBusMessage active = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     QStringLiteral("org.freedesktop.ScreenSaver"),
                                                     QStringLiteral("ActiveChanged"));
    // ActiveChanged carries a single bool, true while the screen saver is active. It comes over
    // the session bus, so the watcher must listen on both buses.
    active << true;
    saver.bus().send(active);
    ASSERT_TRUE(waitFor([&] { return lock.isLocked(); }));
    QDBusMessage inactive = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
    inactive << false;
    saver.bus().send(inactive);
    EXPECT_TRUE(waitFor([&] { return !lock.isLocked(); }));
}

}  // namespace
