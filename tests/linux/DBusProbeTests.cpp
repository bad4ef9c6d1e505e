/*
 * Tests the parts that learn about sleep, idle time, media players and full-screen windows over
 * D-Bus, against fake services on a private bus. Each test gives a BusClient the name and path of
 * a desktop service, lets the code under test connect as another client, and then changes what the
 * fake answers or sends a signal from it. Replies and signals arrive only while events are
 * handled, so results are waited for and not read straight away. A fake should be serving before
 * the code under test connects, unless the test is about a service that appears later.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include "ProbeSupport.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/kde/PlasmaFullScreen.h"
#include "platform/linux/session/DBusIdleTime.h"
#include "platform/linux/session/IdleStandsInForTyping.h"
#include "platform/linux/session/LogindPowerEvents.h"
#include "platform/linux/session/MprisPlayers.h"

using namespace davezor;
using probes_test::BusClient;
using probes_test::waitFor;

namespace {

const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");

class DBusProbes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    }
    QString address() const { return bus_.address(); }

    probes_test::PrivateBus bus_;
};

// True once no write end of the pipe is open. Nothing is written to the pipe, so a hang-up is the
// only event poll can report; the timeout of 0 makes it a look and not a wait.
bool closedByEveryone(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

TEST_F(DBusProbes, LogindSleepAndWakeReachTheListenersWithADelayLock) {
    BusClient logind(address(), QStringLiteral("logind"));
    // Stands for the sleep lock: logind hands out a descriptor, and the lock lasts until all
    // copies of it are closed. The read end kept here shows when that happens.
    int lockPipe[2] = {-1, -1};
    int inhibits = 0;
    ASSERT_TRUE(logind.serve(
        QStringLiteral("org.freedesktop.login1"), loginPath,
        [&](const QDBusMessage& m, const QDBusConnection& c) {
            if (m.member() != QStringLiteral("Inhibit")) return false;
            ++inhibits;
            EXPECT_EQ(m.arguments().value(0).toString(), "sleep");
            // Inhibit takes what, who, why and mode. A delay lock holds sleep back for a limited
            // time only, where a block lock would prevent it.
            EXPECT_EQ(m.arguments().value(3).toString(), "delay");
            // A second request, after waking, gets a fresh pipe, so the read end of the former one
            // is closed first.
            if (lockPipe[0] >= 0) ::close(lockPipe[0]);
            EXPECT_EQ(::pipe(lockPipe), 0);
            // QDBusUnixFileDescriptor holds a duplicate, so the number here can be closed after
            // sending. Left open, it would keep the pipe from hanging up, and the release could
            // not be seen.
            c.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(lockPipe[1]))));
            ::close(lockPipe[1]);  // the listener holds the only copy now
            return true;
        }));

    BusClient listener(address(), QStringLiteral("listener"));
    LogindPowerEvents power(listener.bus());
    ASSERT_TRUE(power.listening());
    int sleeps = 0, wakes = 0;
    bool lockHeldWhileSleeping = false;
    auto s1 = power.willSleep.connect([&] {
        ++sleeps;
        // Looked at inside the callback, because the lock has to last while listeners do their
        // work before sleep; releasing it first would let the machine sleep under them.
        lockHeldWhileSleeping = !closedByEveryone(lockPipe[0]);
    });
    auto s2 = power.didWake.connect([&] { ++wakes; });
    // The lock arrives in an asynchronous reply. Sleep must not be announced before that, or there
    // would be no lock to hold and release.
    ASSERT_TRUE(waitFor([&] { return power.holdsDelayLock(); }));

    const auto prepare = [&](BusClient& from, bool sleeping) {
        QDBusMessage signal =
            QDBusMessage::createSignal(loginPath, loginManager, QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        from.bus().send(signal);
    };

    // Anyone may send this signal; only logind's is believed.
    BusClient impostor(address(), QStringLiteral("impostor"));
    // Sent first, so that it is likely in before logind's own. Were it believed, the count of
    // sleeps would end at 2.
    prepare(impostor, true);
    prepare(logind, true);
    ASSERT_TRUE(waitFor([&] { return sleeps == 1; }));
    EXPECT_TRUE(lockHeldWhileSleeping);
    EXPECT_TRUE(waitFor([&] { return closedByEveryone(lockPipe[0]); })) << "lock released";
    EXPECT_FALSE(power.holdsDelayLock());

    prepare(logind, false);
    ASSERT_TRUE(waitFor([&] { return wakes == 1; }));
    // One request at the start and one after waking: the first lock was given up for this sleep
    // and cannot serve again.
    EXPECT_TRUE(waitFor([&] { return inhibits == 2 && power.holdsDelayLock(); }))
        << "a new lock for the next sleep";
    // Checked last, after a full wake and a new lock, so the other sender's signal has had time to
    // arrive.
    EXPECT_EQ(sleeps, 1) << "the impostor's signal was ignored";
    if (lockPipe[0] >= 0) ::close(lockPipe[0]);
}

TEST_F(DBusProbes, IdleTimeComesFromMutterElseTheScreenSaverElseNothing) {
    struct Case {
        const char* what;
        bool mutter;
        bool screenSaver;
        DBusIdleTime::Service expected;
        double seconds;
    };
    // In the first case both services are there, which shows that Mutter is preferred. Its 42500
    // milliseconds must come out as 42.5 seconds, while the screen saver's 17 are seconds already.
    const std::vector<Case> cases{
        {"Mutter answers in milliseconds", true, true, DBusIdleTime::Service::mutter, 42.5},
        {"the screen saver answers in seconds", false, true, DBusIdleTime::Service::screenSaver,
         17},
        {"neither: never idle", false, false, DBusIdleTime::Service::none, 0},
    };
    for (const Case& c : cases) {
        // A new bus for each case, so that no name owned in an earlier one can affect which
        // service is found.
        probes_test::PrivateBus bus;
        ASSERT_TRUE(bus.ok());
        BusClient desktop(bus.address(), QStringLiteral("desktop"));
        if (c.mutter) {
            desktop.serve(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                          [](const QDBusMessage& m, const QDBusConnection& conn) {
                              // Each method on this path gets the same number back; the next test
                              // is the one that tells the watch methods apart.
                              conn.send(m.createReply(QVariant::fromValue(qulonglong(42500))));
                              return true;
                          });
        }
        if (c.screenSaver) {
            desktop.serve(QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                          [](const QDBusMessage& m, const QDBusConnection& conn) {
                              conn.send(m.createReply(QVariant::fromValue(uint(17))));
                              return true;
                          });
        }
        BusClient session(bus.address(), QStringLiteral("session"));
        DBusIdleTime idle(session.bus());
        ASSERT_TRUE(waitFor([&] {
            // Asked again in each round while the events between rounds bring the answers in.
            // Without any service no answer will come, so then only the choice of service is
            // waited for.
            idle.secondsSinceLastInput();
            return idle.service() == c.expected &&
                   (idle.hasAnswer() || (!c.mutter && !c.screenSaver));
        })) << c.what;
        const double s = idle.secondsSinceLastInput();
        // The answer ages until it is read, so up to a second more is accepted: for Mutter, from
        // 42.5 to just under 43.5.
        EXPECT_GE(s, c.seconds) << c.what;
        EXPECT_LT(s, c.seconds + 1.0) << c.what;
    }
}

// Mutter with working watches, and a user already away when we start: its idle watch will
// not fire until the user has come back and gone again, so the answer to the first question
// must stand (and not age into "active") until the user-active watch says otherwise.
TEST_F(DBusProbes, AUserAlreadyAwayAtStartIsSeenAwayThroughMuttersWatches) {
    probes_test::PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    BusClient desktop(bus.address(), QStringLiteral("desktop"));
    const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
    desktop.serve(QStringLiteral("org.gnome.Mutter.IdleMonitor"), path,
                  [](const QDBusMessage& m, const QDBusConnection& conn) {
                      if (m.member() == QLatin1String("GetIdletime")) {
                          conn.send(m.createReply(QVariant::fromValue(qulonglong(42500))));
                      } else if (m.member() == QLatin1String("AddIdleWatch")) {
                          // The number is the watch's id, and WatchFired carries nothing else. 7
                          // stands for the idle watch and 8 for the user-active one, so they have
                          // to differ.
                          conn.send(m.createReply(QVariant::fromValue(uint(7))));
                      } else if (m.member() == QLatin1String("AddUserActiveWatch")) {
                          conn.send(m.createReply(QVariant::fromValue(uint(8))));
                      } else {
                          return false;
                      }
                      return true;
                  });
    BusClient session(bus.address(), QStringLiteral("session"));
    DBusIdleTime idle(session.bus());
    ASSERT_TRUE(waitFor([&] {
        idle.secondsSinceLastInput();
        // True only when the watches are set up; from then on the source depends on their signals.
        return idle.watching();
    }));
    EXPECT_GE(idle.secondsSinceLastInput(), 42.5);
    EXPECT_LT(idle.secondsSinceLastInput(), 44.0);

    QDBusMessage fired = QDBusMessage::createSignal(
        path, QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("WatchFired"));
    // The id of the user-active watch, so the idle time has to drop from over 42 seconds to
    // exactly 0.
    fired << uint(8);
    desktop.bus().send(fired);
    EXPECT_TRUE(waitFor([&] { return idle.secondsSinceLastInput() == 0.0; }));
}

// Without key events of its own (Wayland here), the typing check reads the desktop's idle
// time. An answer that is no longer fresh must not be aged into "not typing": the check
// counts as typing until a new answer is in.
TEST_F(DBusProbes, TheTypingCheckWaitsForAFreshIdleAnswer) {
    BusClient desktop(address(), QStringLiteral("desktop"));
    // The handler below takes this by reference, so a change here shows in the next answer but not
    // in one already received.
    qulonglong idleMs = 60000;  // away for a minute
    desktop.serve(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                  QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                  [&](const QDBusMessage& m, const QDBusConnection& conn) {
                      conn.send(m.createReply(QVariant::fromValue(idleMs)));
                      return true;
                  });
    BusClient session(address(), QStringLiteral("session"));
    // Both the session and the system connection lead to the same private bus, which keeps the
    // test away from the real ones.
    BusClient system(address(), QStringLiteral("system"));
    ManualClock clock(1000);  // only answers age; no event loop runs while it moves
    // With WAYLAND_DISPLAY as the only variable set, the Wayland kind is chosen whatever desktop
    // the tests run on.
    const auto b = makeActivityBackends({fixedEnvironment({{"WAYLAND_DISPLAY", "wayland-test"}}),
                                         session.bus(),
                                         system.bus(),
                                         "/proc",
                                         {},
                                         &clock,
                                         nullptr,
                                         std::nullopt});
    ASSERT_EQ(b.kind, "wayland");
    // The wait takes real time but leaves the manual clock alone, so the answer has an age of 0
    // when it arrives.
    ASSERT_TRUE(waitFor([&] { return b.idleTime->secondsSinceLastInput() >= 60; }));
    EXPECT_GE(b.inputActivity->secondsSinceLastKeyDown(), 60) << "a fresh answer counts";
    // Moves the answer's age to exactly the limit, which still counts as fresh; the 0.15 added
    // further down takes it past.
    clock.advance(IdleStandsInForTyping::freshFor);
    EXPECT_GE(b.inputActivity->secondsSinceLastKeyDown(), 60) << "still fresh at the edge";

    idleMs = 0;  // the user starts typing, and the last answer grows old
    clock.advance(0.15);
    // The last answer still says a minute or more, but it is too old to trust for typing, so the
    // check gives 0 until the events are handled.
    EXPECT_EQ(b.inputActivity->secondsSinceLastKeyDown(), 0.0) << "typing until answered";
    // Handling events lets the new answer of 0 in; the idle time falls below 60 only then, as
    // aging alone makes it grow.
    ASSERT_TRUE(waitFor([&] { return b.idleTime->secondsSinceLastInput() < 60; }));
    EXPECT_EQ(b.inputActivity->secondsSinceLastKeyDown(), 0.0) << "the new answer";
    clock.advance(0.5);
    // No events have been handled since the answer of 0, so half a second on the clock is all that
    // adds to it.
    EXPECT_DOUBLE_EQ(b.inputActivity->secondsSinceLastLeftDrag(), 0.5) << "aged by the clock";
}

// An MPRIS player answering GetAll, whose status the test changes.
struct FakePlayer {
    // The id serves as the connection's name, the end of the bus name and part of the identity, so
    // two players on one bus need different ids.
    FakePlayer(const QString& address, const QString& id, QString initial)
        : client(address, id), status(std::move(initial)) {
        client.serve(QStringLiteral("org.mpris.MediaPlayer2.") + id,
                     QStringLiteral("/org/mpris/MediaPlayer2"),
                     [this, id](const QDBusMessage& m, const QDBusConnection& c) {
                         if (m.member() != QStringLiteral("GetAll")) return false;
                         QVariantMap props;
                         // GetAll is asked for one interface at a time: the root interface has the
                         // identity, and any other gets the playback status. A name therefore
                         // takes two answers.
                         if (m.arguments().value(0).toString() == "org.mpris.MediaPlayer2") {
                             props[QStringLiteral("Identity")] = QStringLiteral("Player ") + id;
                         } else {
                             props[QStringLiteral("PlaybackStatus")] = this->status;
                         }
                         c.send(m.createReply(QVariant::fromValue(props)));
                         return true;
                     });
    }
    void set(const QString& s) {
        // Stored before the signal goes out, so a listener that reacts by asking again gets the
        // same status as the signal told it.
        status = s;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        QVariantMap changed{{QStringLiteral("PlaybackStatus"), s}};
        // PropertiesChanged carries the interface, the changed values and a list of names changed
        // without a value, which is empty here.
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        client.bus().send(signal);
    }
    BusClient client;
    QString status;
};

TEST_F(DBusProbes, APlayingMediaPlayerIsNamedByItsIdentity) {
    // On the bus before MprisPlayers connects, so it has to be found among the existing names; the
    // later player has to be noticed as it joins.
    FakePlayer early(address(), QStringLiteral("early"), QStringLiteral("Paused"));
    BusClient session(address(), QStringLiteral("session"));
    MprisPlayers players(session.bus());
    ASSERT_TRUE(waitFor([&] { return players.count() == 1; }));
    // A paused player is counted but not named, since only one that is playing matters here.
    EXPECT_EQ(players.playingName(), std::nullopt);

    early.set(QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor([&] { return players.playingName() == "Player early"; }));
    early.set(QStringLiteral("Stopped"));
    EXPECT_TRUE(waitFor([&] { return !players.playingName(); }));

    FakePlayer late(address(), QStringLiteral("late"), QStringLiteral("Playing"));
    EXPECT_TRUE(waitFor([&] { return players.playingName() == "Player late"; }));
    // Closing the connection gives up its bus name without any status change, so the player has to
    // be dropped on that alone. The early one stays and is stopped, which leaves a count of 1 and
    // no name.
    late.client.close();
    EXPECT_TRUE(waitFor([&] { return players.count() == 1 && !players.playingName(); }))
        << "a player that leaves the bus stops counting";
}

TEST_F(DBusProbes, PlasmaInhibitionStandsInForAFullScreenWindow) {
    BusClient plasma(address(), QStringLiteral("plasma"));
    bool inhibited = true;
    plasma.serve(QStringLiteral("org.freedesktop.Notifications"),
                 QStringLiteral("/org/freedesktop/Notifications"),
                 [&](const QDBusMessage& m, const QDBusConnection& c) {
                     if (m.member() != QStringLiteral("Get")) return false;
                     c.send(m.createReply(QVariant::fromValue(QDBusVariant(inhibited))));
                     return true;
                 });
    BusClient session(address(), QStringLiteral("session"));
    PlasmaFullScreen windows(session.bus());
    ASSERT_TRUE(waitFor([&] { return windows.inhibited(); }));
    ASSERT_TRUE(windows.frontmost().has_value());
    // An inhibition does not tell which program caused it, so the window made up for it has no
    // identifier.
    EXPECT_EQ(windows.frontmost()->bundleIdentifier, std::nullopt);
    // The process id has to be the one frontmost() gave, as callers pass it on to ask about that
    // window.
    EXPECT_TRUE(windows.isFullScreen(windows.frontmost()->processIdentifier));

    // Changed before the signal, so that a source asking again with Get is told the same as by the
    // signal.
    inhibited = false;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.Notifications")
           << QVariantMap{{QStringLiteral("Inhibited"), false}} << QStringList();
    plasma.bus().send(signal);
    EXPECT_TRUE(waitFor([&] { return !windows.frontmost().has_value(); }));
    // With the inhibition gone there is no window to stand in for, so no full screen is reported
    // here either.
    EXPECT_FALSE(windows.isFullScreen(0));
}

}  // namespace
