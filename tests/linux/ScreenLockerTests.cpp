#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include <QDBusVariant>

#include "TestSupport.h"
#include "platform/linux/session/SessionScreenLocker.h"

using namespace davezor;
using namespace davezor::test;
using Outcome = SessionScreenLocker::Outcome;

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// logind and the screen saver stand in on the test's session bus under names of their own;
// display sleep is a script that leaves a mark.
class ScreenLockerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        logindName = uniqueName("login1");
        screenSaverName = uniqueName("screensaver");
        marker = dir / "display-slept";
        sleeper = dir / "sleep display";
        std::ofstream(sleeper) << "#!/bin/sh\necho \"$@\" > '" << marker.string() << "'\n";
        ::chmod(sleeper.c_str(), 0755);
    }

    std::unique_ptr<StandIn> logind(StandIn::Answer answer) {
        auto s = std::make_unique<StandIn>(
            logindName, logindName, QStringLiteral("/org/freedesktop/login1"), std::move(answer));
        EXPECT_TRUE(s->isRegistered());
        return s;
    }
    std::unique_ptr<StandIn> screenSaver(StandIn::Answer answer) {
        auto s = std::make_unique<StandIn>(screenSaverName, screenSaverName,
                                           QStringLiteral("/org/freedesktop/ScreenSaver"),
                                           std::move(answer));
        EXPECT_TRUE(s->isRegistered());
        return s;
    }

    // Locks once and waits (bounded) for the outcome.
    std::optional<Outcome> lockOnce(bool withDisplaySleep = true) {
        SessionScreenLocker::Setup setup;
        setup.systemBus = [] { return QDBusConnection::sessionBus(); };
        setup.sessionBus = [] { return QDBusConnection::sessionBus(); };
        setup.logindService = logindName;
        setup.screenSaverService = screenSaverName;
        setup.confirmTimeoutMs = 500;
        if (withDisplaySleep) setup.displaySleep = {sleeper.string(), "dpms", "force", "off"};
        std::optional<Outcome> outcome;
        setup.finished = [&](Outcome o) { outcome = o; };
        SessionScreenLocker locker(setup);
        locker.lock();  // returns at once; the calls are answered while we spin
        spinUntil([&] { return outcome.has_value(); }, 15000);
        return outcome;
    }

    TempDir dir;
    QString logindName, screenSaverName;
    std::filesystem::path marker, sleeper;
};

// logind: accepts Lock; the session's LockedHint then reads `locked` (a locker took it).
StandIn::Answer logindThatLocks(bool locked) {
    return [locked](const QDBusMessage& m, const QDBusConnection& c) {
        if (m.member() == QLatin1String("Get")) {
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(locked))));
        } else {
            c.send(m.createReply());
        }
        return true;
    };
}

// Answers every call with an error, as a service that will not lock.
bool refuse(const QDBusMessage& m, const QDBusConnection& c) {
    c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                              QStringLiteral("no")));
    return true;
}

TEST_F(ScreenLockerTest, LocksTheSessionThroughLogindFirst) {
    auto login = logind(logindThatLocks(true));
    auto saver = screenSaver(replyEmpty);
    EXPECT_EQ(lockOnce(), Outcome::sessionLocked);
    ASSERT_EQ(login->callNames(),
              (std::vector<std::string>{"org.freedesktop.login1.Session.Lock",
                                        "org.freedesktop.DBus.Properties.Get"}));
    EXPECT_EQ(login->calls.at(0).path(), QStringLiteral("/org/freedesktop/login1/session/auto"));
    EXPECT_EQ(login->calls.at(1).arguments(),
              (QList<QVariant>{QStringLiteral("org.freedesktop.login1.Session"),
                               QStringLiteral("LockedHint")}));
    EXPECT_TRUE(saver->calls.empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// logind says yes to Lock even when no screen locker listens: without the session
// turning locked, the screen saver and then display sleep still get their turn.
TEST_F(ScreenLockerTest, ALockNobodyCarriesOutFallsThrough) {
    auto login = logind(logindThatLocks(false));
    {
        auto saver = screenSaver(replyEmpty);
        EXPECT_EQ(lockOnce(), Outcome::screenSaverLocked);
        EXPECT_EQ(saver->calls.size(), 1u);
    }
    EXPECT_EQ(lockOnce(), Outcome::displaySleep);  // and no screen saver either
    EXPECT_TRUE(spinUntil([&] { return readAll(marker) == "dpms force off\n"; }));
    // The session's state was read more than once while waiting for a locker.
    EXPECT_GT(login->calls.size(), 4u);
}

// A session whose locker needs a moment still counts as locked by logind.
TEST_F(ScreenLockerTest, ALockerThatTakesAMomentCounts) {
    int reads = 0;
    auto login = logind([&](const QDBusMessage& m, const QDBusConnection& c) {
        const bool get = m.member() == QLatin1String("Get");
        c.send(get ? m.createReply(QVariant::fromValue(QDBusVariant(++reads >= 3)))
                   : m.createReply());
        return true;
    });
    auto saver = screenSaver(replyEmpty);
    EXPECT_EQ(lockOnce(), Outcome::sessionLocked);
    EXPECT_EQ(reads, 3);
    EXPECT_TRUE(saver->calls.empty());
}

TEST_F(ScreenLockerTest, FallsBackToTheScreenSaverWhenLogindRefusesOrIsAbsent) {
    auto saver = screenSaver(replyEmpty);
    {
        auto login = logind(refuse);
        EXPECT_EQ(lockOnce(), Outcome::screenSaverLocked);
        EXPECT_EQ(login->calls.size(), 1u);
    }
    EXPECT_EQ(lockOnce(), Outcome::screenSaverLocked);  // no logind at all
    EXPECT_EQ(saver->callNames(), (std::vector<std::string>{"org.freedesktop.ScreenSaver.Lock",
                                                            "org.freedesktop.ScreenSaver.Lock"}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ScreenLockerTest, PutsTheDisplayToSleepWhenNothingLocks) {
    auto saver = screenSaver(refuse);
    EXPECT_EQ(lockOnce(), Outcome::displaySleep);
    EXPECT_EQ(saver->calls.size(), 1u);
    // The stand-in writes the arguments it got.
    EXPECT_TRUE(spinUntil([&] { return readAll(marker) == "dpms force off\n"; }));
}

TEST_F(ScreenLockerTest, WithoutAnyWayItEndsQuietly) {
    EXPECT_EQ(lockOnce(false), Outcome::nothing);
}

TEST_F(ScreenLockerTest, ASlowLogindDoesNotHoldUpTheMainThread) {
    // logind takes its time to answer; lock() must come back before it does.
    std::vector<QDBusMessage> held;
    auto login = logind([&](const QDBusMessage& m, const QDBusConnection& c) {
        if (m.member() == QLatin1String("Get")) return logindThatLocks(true)(m, c);
        m.setDelayedReply(true);
        held.push_back(m);
        return true;
    });
    SessionScreenLocker::Setup setup;
    setup.systemBus = [] { return QDBusConnection::sessionBus(); };
    setup.logindService = logindName;
    std::optional<Outcome> outcome;
    setup.finished = [&](Outcome o) { outcome = o; };
    SessionScreenLocker locker(setup);
    locker.lock();
    ASSERT_TRUE(spinUntil([&] { return !held.empty(); }));
    EXPECT_FALSE(outcome.has_value());
    login->bus().send(held.front().createReply());
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, Outcome::sessionLocked);
}

TEST(ScreenLockerSetup, DisplaySleepOnlyOnX11) {
    const auto sleep = [](std::map<std::string, std::string> vars) {
        return SessionScreenLocker::Setup::forSession(
                   DesktopSession::fromEnvironment(fixedEnvironment(std::move(vars))))
            .displaySleep;
    };
    EXPECT_EQ(sleep({{"DISPLAY", ":0"}}),
              (std::vector<std::string>{"xset", "dpms", "force", "off"}));
    EXPECT_TRUE(sleep({{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}).empty());
    EXPECT_TRUE(sleep({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}).empty());
    EXPECT_TRUE(sleep({}).empty());
}

}  // namespace
