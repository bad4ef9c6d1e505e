// With no tray host the item is invisible: the user is told once per version, on a private
// bus with a stand-in notification server.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "TrayTestSupport.h"
#include "config/DefaultsStore.h"
#include "ui/tray/LinuxStatusItem.h"
#include "ui/tray/TrayHostNotice.h"

using namespace davezor;
using namespace davezor::testing;
using tray::LinuxStatusItem;
using tray::TrayHostNotice;

namespace {

// Runs a status item and its notice against a private dbus-daemon and counts the Notify calls that
// reach a recording server. The fixture opens two connections to that bus, one for the desktop
// side (notification server and watcher) and one for the application, so calls travel between
// separate bus peers. Each simulated program start builds a new item and notice, while the store
// and the recorded calls last for the whole test. Messages move only while events are processed,
// so every check follows a wait.
class Notifications final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.member() != QLatin1String("Notify")) return false;
        calls.push_back(m.arguments());
        // The call is stored before the reply is built, so the first notification gets id 1 and
        // the second id 2.
        c.send(m.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
    std::vector<QVariantList> calls;
};

class TrayHostNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            GTEST_SKIP() << "no dbus-daemon";
        }
        // --nofork keeps the daemon in the process QProcess started, so kill() reaches it; the
        // address it prints on stdout is read below.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForReadyRead(5000)) GTEST_SKIP() << "dbus-daemon did not start";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        desktop_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("notice-desktop")));
        app_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("notice-app")));
        ASSERT_TRUE(desktop_->registerVirtualObject(
            QStringLiteral("/org/freedesktop/Notifications"), &server_));
        ASSERT_TRUE(desktop_->registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    // Connection names are process-wide: left open, they would hand the next test its old
    // connection instead of one to the new daemon. This also runs after a skip in SetUp, when both
    // pointers are still null.
    void TearDown() override {
        desktop_.reset();
        app_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notice-desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notice-app"));
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }

    // One start of the program: the item, and the notice after its grace.
    void start(const std::string& version, bool withWatcher = false) {
        // Declared before the item and the notice so that it is destroyed after them.
        std::unique_ptr<FakeWatcher> watcher;
        if (withWatcher) {
            watcher = std::make_unique<FakeWatcher>(*desktop_);
            ASSERT_TRUE(watcher->start());
        }
        LinuxStatusItem item(*app_);
        TrayHostNotice::Options options;
        options.bus = *app_;
        options.version = version;
        options.graceMs = 50;
        options.shownElsewhere = [] { return false; };
        TrayHostNotice notice(item, store, options);
        if (withWatcher) {
            ASSERT_TRUE(waitUntil([&] { return item.isRegistered(); }));
        }
        // An absent notification can't be polled for, so this waits a fixed time, eight times the
        // 50 ms grace.
        settle(400);
    }

    QDBusConnection* desktopBus() { return desktop_.get(); }
    QDBusConnection* appBus() { return app_.get(); }

    MemoryDefaultsStore store;
    Notifications server_;

private:
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> desktop_;
    std::unique_ptr<QDBusConnection> app_;
};

TEST_F(TrayHostNoticeTest, ToldOncePerVersionAndAgainAfterAHostWasSeen) {
    start("1.0");
    ASSERT_EQ(server_.calls.size(), 1u) << "no watcher: the user is told";
    // Refers into calls, which the later starts can reallocate, so it is read only before them.
    const QVariantList& args = server_.calls[0];
    EXPECT_EQ(args.value(0).toString(), QStringLiteral("Davezor"));
    EXPECT_TRUE(args.value(4).toString().contains(QLatin1String(TrayHostNotice::extensionPackage)))
        << args.value(4).toString().toStdString();

    start("1.0");
    EXPECT_EQ(server_.calls.size(), 1u) << "not again on the next start";
    start("1.1");
    EXPECT_EQ(server_.calls.size(), 2u) << "a new version tells again";

    start("1.1", true);
    EXPECT_EQ(server_.calls.size(), 2u) << "a host took the item: nothing to tell";
    // Version 1.1 was already told, yet the count goes from 2 to 3: the start with a watcher in
    // between makes the notice due again.
    start("1.1");
    EXPECT_EQ(server_.calls.size(), 3u) << "the host is gone again";
}

TEST_F(TrayHostNoticeTest, ASlowWatcherIsWaitedForPastTheGrace) {
    FakeWatcher watcher(*desktopBus());
    // Set before the watcher starts, so that even the first registration is held.
    watcher.holdReplies = true;
    ASSERT_TRUE(watcher.start());
    LinuxStatusItem item(*appBus());
    TrayHostNotice::Options options;
    options.bus = *appBus();
    options.version = "1.0";
    options.graceMs = 50;
    options.shownElsewhere = [] { return false; };
    TrayHostNotice notice(item, store, options);
    // Shows the registration has arrived, so the silence that follows is tested against a pending
    // reply and not a missing watcher.
    ASSERT_TRUE(waitUntil([&] { return watcher.services.size() == 1; }));
    settle(400);  // well past the grace, the registration still unanswered
    EXPECT_TRUE(server_.calls.empty()) << "told while the watcher had not answered yet";
    watcher.releaseReplies();
    ASSERT_TRUE(waitUntil([&] { return item.isRegistered(); }));
    // Gives a notice set off by the late answer time to arrive before the last check.
    settle(200);
    EXPECT_TRUE(server_.calls.empty());
}

}  // namespace
