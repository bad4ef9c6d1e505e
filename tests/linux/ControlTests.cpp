/*
 * Runs the control service on a bus connection of its own and talks to it as an outside client
 * would: with the command line client, with plain method calls and by listening for property
 * signals. A fake target takes the commands and supplies the status, so a test usually starts the
 * service, hands it the target and then checks the target's counters or the reply. Client and
 * service share one process, so a blocking client call runs on a second thread while the test
 * thread serves it. Time comes from a manual clock shared with a virtual scheduler, so the pacing
 * of signals can be checked without real waiting.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <atomic>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "fakes/FakeControlTarget.h"
#include "platform/linux/control/ControlClient.h"
#include "platform/linux/control/ControlService.h"
#include "platform/linux/dbus/DBusSignal.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;
using namespace davezor::test;

namespace {

struct ClientResult {
    // Stays -1 if the command did not run to its end, which no test here accepts as a result.
    int code = -1;
    std::string out;
    std::string err;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        address.service = uniqueName("menubar");
        connectionName = address.service;
        // A named connection separate from sessionBus(), which the client side uses, so calls and
        // signals pass through the bus between two distinct connections.
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName));
        // Filled by position: text, phase, remaining, paused, pause reason, running, paused until.
        // The tests below start from these values, such as the 1100.5 remaining.
        target.current = ControlStatus{"18:20", "focus", 1100.5, false, "none", true, 0};
    }
    void TearDown() override {
        // The service was built on this connection and may point at the target, so it goes before
        // both; the connection object goes before its name is dropped. TearDown also runs after a
        // skipped SetUp, when the name is still empty and there is nothing to disconnect.
        service.reset();
        bus.reset();
        if (!connectionName.isEmpty()) QDBusConnection::disconnectFromBus(connectionName);
    }

    void start() {
        service = std::make_unique<ControlService>(*bus, clock, scheduler, address);
        ASSERT_EQ(service->claim(), ControlService::Claim::claimed);
    }

    // The command line client, run on a thread of its own as a separate program would be,
    // while this thread serves the calls.
    ClientResult client(const std::string& command) {
        ClientResult r;
        std::atomic<bool> done{false};
        std::thread t([&] {
            std::ostringstream out, err;
            r.code =
                runControlCommand(command, QDBusConnection::sessionBus(), out, err, address, 5000);
            r.out = out.str();
            r.err = err.str();
            done = true;
        });
        // Spinning handles the events that let the service answer. A plain join here would leave
        // the client waiting for a reply that this thread has to give.
        spinUntil([&] { return done.load(); }, 10000);
        // The join also makes the thread's writes to the result visible here before it is
        // returned.
        t.join();
        return r;
    }

    // A call from the client side, answered while this thread spins. Anything the service
    // sent before its reply has arrived by the time this returns.
    QDBusMessage callAndWait(const QString& interface, const QString& method,
                             const QList<QVariant>& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(address.service, address.path, interface, method);
        m.setArguments(args);
        // Sent without blocking, since the reply is produced by the service on this same thread
        // while it spins.
        QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(m);
        spinUntil([&] { return pending.isFinished(); });
        // An error answer comes back as a message too, so callers can check errorName() or type()
        // on what they get.
        return pending.reply();
    }

    ManualClock clock{1000.0};
    // Runs on the clock above, so it has to be declared after it.
    VirtualScheduler scheduler{clock};
    ControlAddress address;
    QString connectionName;
    std::unique_ptr<QDBusConnection> bus;
    std::unique_ptr<ControlService> service;
    FakeControlTarget target;
};

TEST_F(ControlTest, CommandsReachTheRunningInstance) {
    start();
    service->setTarget(&target);
    // toggle-pause comes twice, so the counts of 1, 2 and 1 below show that each run of the client
    // causes exactly one call.
    for (const auto* command : {"toggle-break", "toggle-pause", "toggle-pause", "reset"}) {
        const auto r = client(command);
        EXPECT_EQ(r.code, 0) << command << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(target.toggleBreakCount, 1);
    EXPECT_EQ(target.togglePauseCount, 2);
    EXPECT_EQ(target.resetCount, 1);
    EXPECT_EQ(target.openPanelCount, 0);
}

TEST_F(ControlTest, StatusPrintsOneJsonObject) {
    start();
    service->setTarget(&target);
    target.current =
        ControlStatus{"⏸ 12:00", "break", 42.25, true, "manual", true, 1'781'000'000};
    // Listed here with idle first, while the expected object has hotKeys first; JSON objects
    // compare by key, so the order makes no difference.
    service->setSources([] {
        return std::map<std::string, std::string>{{"idle", "org_kde_kwin_idle"},
                                                  {"hotKeys", "none (unsupported)"}};
    });
    const auto r = client("status");
    ASSERT_EQ(r.code, 0) << r.err;
    // One newline in the whole output means the object is on a single line, which scripts can read
    // as one record.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_EQ(
        nlohmann::json::parse(r.out),
        (nlohmann::json{
            {"menuBarText", "⏸ 12:00"},
            {"phase", "break"},
            {"remaining", 42.25},
            {"paused", true},
            {"pauseReason", "manual"},
            {"running", true},
            {"pausedUntil", 1'781'000'000},
            {"sources", {{"hotKeys", "none (unsupported)"}, {"idle", "org_kde_kwin_idle"}}}}));
}

TEST_F(ControlTest, NoInstanceMeansExitOneWithAClearMessage) {
    // Nobody owns the name.
    auto r = client("status");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "davezor: Davezor is not running\n");
    r = client("toggle-pause");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "davezor: Davezor is not running\n");

    // An instance still starting (no target yet) says so.
    start();
    // The name is owned now, so the call reaches a service; the refusal comes from the absent
    // target and needs a message different from the one for no instance.
    r = client("reset");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "davezor: Davezor is still starting; try again in a moment\n");
}

TEST_F(ControlTest, ProgramWithoutASessionBusExitsOne) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A socket path that does not exist makes the connection fail whether or not the tests
    // themselves run under a session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/bus"));
    // If the program is built with AddressSanitizer, a leak report at exit would replace the exit
    // code checked below.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DAVEZOR_PROGRAM), {QStringLiteral("status")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(p.readAllStandardError().contains("Davezor is not running"));
}

TEST_F(ControlTest, ASecondInstanceOpensTheFirstOnesPanel) {
    start();
    const QString second = uniqueName("second");
    {
        // The inner scope ends the second service and its connection object before the connection
        // is dropped by name.
        auto otherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, second);
        ControlService other(otherBus, clock, scheduler, address);
        // The first service owns the name already, so the second claim has to report that instead
        // of taking it over.
        EXPECT_EQ(other.claim(), ControlService::Claim::otherInstance);
    }
    QDBusConnection::disconnectFromBus(second);

    // Asked before the first has its panel: opened as soon as it has one.
    std::atomic<bool> done{false};
    bool delivered = false;
    // Asking blocks until the first instance replies, so it runs on a thread of its own while this
    // one serves.
    std::thread t([&] {
        delivered = askToOpenPanel(QDBusConnection::sessionBus(), address);
        done = true;
    });
    spinUntil([&] { return done.load(); });
    t.join();
    // The request counts as delivered although there is no target yet. The service remembers it,
    // which is why the panel count goes from 0 to 1 in setTarget, without another call.
    EXPECT_TRUE(delivered);
    EXPECT_EQ(target.openPanelCount, 0);
    service->setTarget(&target);
    EXPECT_EQ(target.openPanelCount, 1);
}

TEST_F(ControlTest, PropertyChangesAreSentAtMostOnceASecond) {
    start();
    service->setTarget(&target);
    std::vector<QVariantMap> changes;
    // The handler fills the vector above by reference; declared after it, the watch is destroyed
    // first.
    auto watch = DBusSignal::connect(
        QDBusConnection::sessionBus(), address.service, address.path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
        [&](const QDBusMessage& m) {
            EXPECT_EQ(m.arguments().value(0).toString(), QStringLiteral("com.davezor.Control1"));
            changes.push_back(
                qdbus_cast<QVariantMap>(m.arguments().value(1).value<QDBusArgument>()));
        });
    ASSERT_NE(watch, nullptr);
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    auto sync = [&] {
        // Which call is made does not matter; its reply follows the signals the service has
        // already sent, so they have been handled when it returns.
        callAndWait(props, QStringLiteral("GetAll"), {QStringLiteral("com.davezor.Control1")});
    };
    sync();  // the match is in place

    // The first change goes out at once, with only what changed.
    auto s = target.current;
    s.remaining = 1100.0;
    // The status handed over with the target had 1100.5 remaining, so only that property differs.
    // This sending, at clock time 1000, starts the second that the next steps measure.
    target.setStatus(s);
    sync();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (QVariantMap{{QStringLiteral("Remaining"), 1100.0}}));

    // A notification within the second that changes nothing sets nothing up to send it.
    const std::size_t timers = scheduler.activeTimerCount();
    clock.advance(0.5);
    target.setStatus(s);
    // An unchanged timer count shows that the service compares values before it plans a sending,
    // so idle notifications do not wake the program.
    EXPECT_EQ(scheduler.activeTimerCount(), timers);

    // Two more within the second: held back, then sent together with the latest values.
    s.remaining = 1099.5;
    target.setStatus(s);
    s.remaining = 1099.0;
    s.paused = true;
    s.pauseReason = "manual";
    target.setStatus(s);
    sync();
    EXPECT_EQ(changes.size(), 1u);
    // Brings the time to 1000.99, just short of a second after the first signal: 0.5 from the
    // clock and 0.49 here. The next 0.01 completes the second and lets the held change out.
    scheduler.advance(0.49);
    sync();
    EXPECT_EQ(changes.size(), 1u);
    scheduler.advance(0.01);
    sync();
    ASSERT_EQ(changes.size(), 2u);
    // The remaining value of 1099.5 was overtaken while it was held back, so it is not sent at
    // all; the pause set later goes out in the same signal.
    EXPECT_EQ(changes[1], (QVariantMap{{QStringLiteral("Remaining"), 1099.0},
                                       {QStringLiteral("Paused"), true},
                                       {QStringLiteral("PauseReason"), QStringLiteral("manual")}}));

    // A notification with nothing new sends nothing.
    scheduler.advance(5);
    target.setStatus(s);
    sync();
    EXPECT_EQ(changes.size(), 2u);

    // A clock tick that comes a little early for the next second still takes the change
    // with it, rather than waking the program again a moment later.
    s.remaining = 1093.0;
    // More than five seconds have passed since the last signal, so this goes out at once as the
    // third change and begins a new second.
    target.setStatus(s);
    clock.advance(0.97);
    s.remaining = 1092.0;
    target.setStatus(s);
    sync();
    // The scheduler is not advanced after the second change, so a change put on a timer would
    // still be waiting and the count would be 3. Four shows that 0.97 seconds is taken as close
    // enough to a full one.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[3], (QVariantMap{{QStringLiteral("Remaining"), 1092.0}}));
}

TEST_F(ControlTest, PropertiesAreReadOnlyAndUnknownCallsAreRefused) {
    start();
    service->setTarget(&target);
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString ours = QStringLiteral("com.davezor.Control1");
    auto get = callAndWait(props, QStringLiteral("Get"), {ours, QStringLiteral("Remaining")});
    ASSERT_EQ(get.type(), QDBusMessage::ReplyMessage);
    // Get wraps the value in a variant, so it is unwrapped once before the comparison with the
    // fixture's 1100.5.
    EXPECT_EQ(get.arguments().value(0).value<QDBusVariant>().variant().toDouble(), 1100.5);
    // The arguments are complete and of the right types, so the refusal is about writing and not
    // about a malformed call.
    EXPECT_EQ(callAndWait(props, QStringLiteral("Set"),
                          {ours, QStringLiteral("Paused"), QVariant::fromValue(QDBusVariant(true))})
                  .errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"));
    EXPECT_EQ(callAndWait(props, QStringLiteral("Get"), {ours, QStringLiteral("Nope")}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"));
    EXPECT_EQ(callAndWait(ours, QStringLiteral("Quit")).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    EXPECT_EQ(target.toggleBreakCount + target.togglePauseCount + target.resetCount, 0);
}

TEST_F(ControlTest, WrongArgumentsAreInvalidAndDoNothing) {
    start();
    service->setTarget(&target);
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString ours = QStringLiteral("com.davezor.Control1");
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    struct Case {
        QString interface;
        const char* method;
        QList<QVariant> args;
    };
    // The methods all exist, so each refusal has to come from the arguments: too many, as for the
    // four commands that take none, a wrong type, as with 3 for a property name, or too few, as in
    // Set without a value.
    const std::vector<Case> cases{
        {ours, "ToggleBreak", {qint32(1), QStringLiteral("x")}},
        {ours, "TogglePause", {true}},
        {ours, "Reset", {QStringLiteral("now")}},
        {ours, "OpenPanel", {qint32(0)}},
        {props, "Get", {ours}},
        {props, "Get", {ours, qint32(3)}},
        {props, "GetAll", {}},
        {props, "Set", {ours, QStringLiteral("Paused")}},
    };
    for (const Case& c : cases) {
        const QDBusMessage answer = callAndWait(c.interface, QString::fromLatin1(c.method), c.args);
        EXPECT_EQ(answer.errorName(), invalid) << c.method;
    }
    // Refusal has to come before any effect: the target must not have been touched by the calls
    // above.
    EXPECT_EQ(target.toggleBreakCount + target.togglePauseCount + target.resetCount, 0);
    EXPECT_EQ(target.openPanelCount, 0);
    // The right signatures still work.
    EXPECT_EQ(callAndWait(ours, QStringLiteral("ToggleBreak")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callAndWait(props, QStringLiteral("GetAll"), {ours}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(target.toggleBreakCount, 1);
}

TEST_F(ControlTest, PauseForTakesUpToAWeekOfSeconds) {
    start();
    service->setTarget(&target);
    const QString ours = QStringLiteral("com.davezor.Control1");
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    struct Case {
        const char* method;
        QList<QVariant> args;
        bool accepted;
    };
    // Accepted are 1 to 604800 seconds, which is 7 * 24 * 3600; 0 and 604801 lie just outside. The
    // type counts as well as the value: 1800 as a signed number or as text is refused, because the
    // method takes an unsigned 32-bit one.
    const std::vector<Case> cases{
        {"PauseFor", {quint32(1800)}, true},
        {"PauseFor", {quint32(7 * 24 * 3600)}, true},
        {"PauseFor", {quint32(0)}, false},
        {"PauseFor", {quint32(7 * 24 * 3600 + 1)}, false},
        {"PauseFor", {qint32(1800)}, false},
        {"PauseFor", {QStringLiteral("1800")}, false},
        {"PauseFor", {}, false},
        {"PauseUntilTomorrow", {}, true},
        {"PauseUntilTomorrow", {quint32(1)}, false},
    };
    for (const Case& c : cases) {
        const QDBusMessage answer = callAndWait(ours, QString::fromLatin1(c.method), c.args);
        if (c.accepted) {
            EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << c.method;
        } else {
            EXPECT_EQ(answer.errorName(), invalid) << c.method;
        }
    }
    // Exactly the two accepted lengths, in order of calling, so a refused one was not passed on,
    // nor cut down to fit.
    EXPECT_EQ(target.pausedFor, (std::vector<std::uint32_t>{1800, 7 * 24 * 3600}));
    EXPECT_EQ(target.pauseUntilTomorrowCount, 1);
    EXPECT_EQ(target.togglePauseCount, 0);
}

TEST_F(ControlTest, PausedUntilIsReadAndSignalled) {
    start();
    service->setTarget(&target);
    std::vector<QVariantMap> changes;
    auto watch = DBusSignal::connect(
        QDBusConnection::sessionBus(), address.service, address.path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
        [&](const QDBusMessage& m) {
            changes.push_back(
                qdbus_cast<QVariantMap>(m.arguments().value(1).value<QDBusArgument>()));
        });
    ASSERT_NE(watch, nullptr);
    const QString props = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString ours = QStringLiteral("com.davezor.Control1");
    // Checks the type as well, since toULongLong would also convert a narrower or signed number
    // without complaint.
    auto pausedUntil = [&] {
        const QDBusMessage get =
            callAndWait(props, QStringLiteral("Get"), {ours, QStringLiteral("PausedUntil")});
        const QVariant v = get.arguments().value(0).value<QDBusVariant>().variant();
        EXPECT_EQ(v.metaType(), QMetaType::fromType<qulonglong>());
        return v.toULongLong();
    };
    // Besides the value, this round trip makes sure that the watch set up above is in place before
    // the status changes.
    EXPECT_EQ(pausedUntil(), 0u);

    auto s = target.current;
    s.paused = true;
    s.pauseReason = "manual";
    s.pausedUntil = 1'781'001'800;
    target.setStatus(s);
    EXPECT_EQ(pausedUntil(), 1'781'001'800u);
    // The signal was sent before the service answered the Get above, so it is in by now and needs
    // no further waiting.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].value(QStringLiteral("PausedUntil")).toULongLong(), 1'781'001'800u);

    // Past the one-second limit, so the next change goes out at once and the scheduler need not
    // run.
    clock.advance(2);
    s.paused = false;
    s.pauseReason = "none";
    s.pausedUntil = 0;
    target.setStatus(s);
    EXPECT_EQ(pausedUntil(), 0u);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].value(QStringLiteral("PausedUntil")).toULongLong(), 0u);
}

}  // namespace
