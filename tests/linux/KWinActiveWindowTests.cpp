// The active window on KWin through a script of ours, against a stand-in for KWin's
// scripting service on the test's session bus.
#include <gtest/gtest.h>

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "../support/TestTime.h"
#include "ProbeSupport.h"
#include "TestSupport.h"
#include "fakes/RecordingSystemLog.h"
#include "platform/linux/LinuxSystemActivity.h"
#include "platform/linux/kde/KWinActiveWindow.h"
#include "platform/linux/system/ProcessScanner.h"

using namespace davezor;
using namespace davezor::test;

namespace {

class KWinActiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and gtest then leaves out the test body, so no test runs
        // with `kwin` still null.
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        service = uniqueName("kwin");
        kwin = std::make_unique<StandIn>(
            service, service, QStringLiteral("/"),
            [this](const QDBusMessage& m, const QDBusConnection& c) { return answer(m, c); });
        ASSERT_TRUE(kwin->isRegistered());
        std::filesystem::create_directories(dir / "applications");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the catalog reads the folder.
        std::ofstream(dir / "applications" / "org.example.Player.desktop")
            << "[Desktop Entry]\nType=Application\nName=Player\nExec=player %U\n";
        catalog = std::make_shared<DesktopCatalog>(
            std::vector<std::filesystem::path>{dir / "applications"}, std::vector<std::string>{});
        catalog->reloadIfChanged();
    }

    // Every path sends exactly one reply. A call that is not singled out here, such as
    // unloadScript, gets an empty success reply, so the caller is not left waiting for a timeout.
    bool answer(const QDBusMessage& m, const QDBusConnection& c) {
        const auto args = m.arguments();
        if (m.member() == QLatin1String("loadScript")) {
            if (refuseLoad) {
                c.send(
                    m.createErrorReply(QStringLiteral("org.kde.kwin.Error"), QStringLiteral("no")));
                return true;
            }
            // The script arrives as a file path, not as text. KWinActiveWindow deletes that file
            // when it is destroyed, so the content is copied while the call is being handled.
            std::ifstream in(args.value(0).toString().toStdString());
            std::stringstream text;
            text << in.rdbuf();
            loaded = text.str();
            // The number is the script's id. The object path for the run call is built from it,
            // which is why the first test expects "/7".
            c.send(m.createReply(QVariant::fromValue(7)));
            return true;
        }
        if (m.member() == QLatin1String("run")) {
            // Noted before the refusal below, so `ran` tells that the call came, not that it
            // succeeded.
            ran = m.path();
            if (noRun) {
                c.send(
                    m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                       QStringLiteral("no run")));
                return true;
            }
        }
        // This is the fallback used when run is refused. It falls through to the same empty reply
        // as other calls.
        if (m.member() == QLatin1String("start")) started = true;
        c.send(m.createReply());
        return true;
    }

    // Leaves `resolver` unset; the test that compares windows with processes adds one itself. The
    // log pointer refers to a fixture member, which outlives the windows object local to a test.
    KWinActiveWindow::Setup setup() const {
        KWinActiveWindow::Setup s;
        s.kwinService = service;
        s.scriptFolder = dir.path().string();
        s.log = &log;
        return s;
    }

    // What the script's callDBus sends, from `from`; answers whether it was accepted.
    std::optional<bool> report(QDBusConnection from, const QString& appId, bool fullScreen,
                               std::optional<int> pid = std::nullopt) {
        QList<QVariant> args{appId, fullScreen};
        // Without a pid the call carries two arguments only, and the first test shows that this
        // short form is accepted.
        if (pid) args.append(*pid);
        return send(from, QStringLiteral("update"), args);
    }
    // Sends the whole list in one string, one window a line as pid, tab, app id. An empty string
    // therefore means that no window is left.
    std::optional<bool> reportWindows(const QString& lines) {
        return send(kwin->bus(), QStringLiteral("windows"), {lines});
    }
    // Three outcomes are kept apart: true for a normal reply, false for an error reply, nothing
    // when no reply came in time. The receiver lives in this same process, so the call is
    // asynchronous and the event loop is spun; a blocking call would keep that loop from running.
    std::optional<bool> send(QDBusConnection from, const QString& method,
                             const QList<QVariant>& args) {
        // Addressed to the unique bus name of this program's own connection, the same name the
        // loaded script must contain.
        QDBusMessage call =
            QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                           QLatin1String(KWinActiveWindow::objectPath),
                                           QLatin1String(KWinActiveWindow::interfaceName), method);
        call.setArguments(args);
        QDBusPendingCallWatcher watcher(from.asyncCall(call));
        if (!spinUntil([&] { return watcher.isFinished(); })) return std::nullopt;
        return !watcher.isError();
    }

    QString service;
    std::unique_ptr<StandIn> kwin;
    TempDir dir;
    std::shared_ptr<DesktopCatalog> catalog;
    std::string loaded;
    QString ran;
    bool refuseLoad = false, noRun = false, started = false;
    // Mutable because setup() is const yet hands out a pointer through which lines are added.
    mutable RecordingSystemLog log;
};

TEST_F(KWinActiveWindowTest, LoadsItsScriptAndFollowsWhatKWinReports) {
    KWinActiveWindow windows(setup(), catalog);
    // run is called only after loadScript was answered, so once `ran` is filled `loaded` is
    // complete as well.
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringLiteral("/7"));
    // The script calls back this program's own connection.
    EXPECT_NE(loaded.find(QDBusConnection::sessionBus().baseService().toStdString()),
              std::string::npos);
    EXPECT_NE(loaded.find("workspace.clientActivated"), std::string::npos);
    EXPECT_FALSE(windows.frontmost());

    // Identities follow the desktop entries, as on X11.
    ASSERT_EQ(report(kwin->bus(), QStringLiteral("org.example.Player"), true), true);
    ASSERT_TRUE(windows.frontmost());
    // The app id matches org.example.Player.desktop, so the name "Player" comes from that entry's
    // Name line; the call itself carried no name.
    EXPECT_EQ(windows.frontmost()->bundleIdentifier.value_or(""), "org.example.Player");
    EXPECT_EQ(windows.frontmost()->localizedName.value_or(""), "Player");
    EXPECT_TRUE(windows.isFullScreen(0));

    ASSERT_EQ(report(kwin->bus(), QStringLiteral(""), false), true);  // the desktop itself
    // An empty app id clears the window reported before, full-screen state included; Player must
    // not linger.
    EXPECT_FALSE(windows.frontmost());
    EXPECT_FALSE(windows.isFullScreen(0));
}

TEST_F(KWinActiveWindowTest, BelievesOnlyKWin) {
    KWinActiveWindow windows(setup(), catalog);
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
    const QString name = uniqueName("intruder");
    // A second connection gets its own unique name on the bus, so this call differs from an
    // accepted one in its sender alone.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // Expects false, an error reply. A call that was silently dropped would give nothing instead
    // and fail the comparison.
    EXPECT_EQ(report(other, QStringLiteral("org.example.Player"), true), false);
    EXPECT_FALSE(windows.frontmost());
    EXPECT_FALSE(windows.isFullScreen(0));
    QDBusConnection::disconnectFromBus(name);
}

TEST_F(KWinActiveWindowTest, UnloadsItsScriptAndRemovesItsFileWhenDone) {
    std::string path;
    {
        // The inner scope ends this object's life, so the checks after it see what its destructor
        // did.
        KWinActiveWindow windows(setup(), catalog);
        ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
        path = (dir / "davezor-active-window.js").string();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // The file is gone as soon as the destructor returns, but the unload call still has to travel
    // over the bus, so it is waited for. It must also be the last call that KWin received.
    ASSERT_TRUE(spinUntil([&] { return kwin->callNames().back() == "org.kde.kwin.Scripting.unloadScript"; }));
}

// Each way the script fails to come up is told in the log, once, as what was done instead.
TEST_F(KWinActiveWindowTest, EachFallbackIsToldInTheLog) {
    struct Case {
        const char* name;
        bool refuseLoad, noRun;
        std::string line;
    };
    const Case cases[] = {
        {"KWin refuses the script", true, false,
         "KWin script: KWin did not load the script (org.kde.kwin.Error)"},
        {"no run method", false, true,
         "KWin script: the loaded script has no run method; starting every loaded script "
         "instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refuseLoad = c.refuseLoad;
        noRun = c.noRun;
        started = false;
        // The log belongs to the fixture and keeps the lines of earlier cases, so each case counts
        // from where the last one stopped.
        const auto before = log.lines().size();
        KWinActiveWindow windows(setup(), catalog);
        EXPECT_TRUE(spinUntil([&] { return log.lines().size() > before; }));
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), before + 1) << "one line per fallback";
        EXPECT_EQ(lines.back().level, LogLevel::debug);
        EXPECT_EQ(lines.back().category, "activity");
        EXPECT_EQ(lines.back().message, c.line);
        // The log line and the start call reach the test separately, so the call gets a wait of
        // its own. `started` was reset above, so an earlier case cannot satisfy it.
        if (c.noRun) {
            EXPECT_TRUE(spinUntil([&] { return started; }));
        }
    }
}

}  // namespace

namespace {

TEST(KWinWindowList, KeepsWellFormedLinesOnly) {
    // Nine lines go in and two come out. Dropped are the blank line, the pid that is no number,
    // the negative one, 99999999999 (beyond a 32-bit int), the line with an empty app id, the one
    // without a tab and the one without a pid. Pid 0 is kept: it stands for a window whose process
    // is not known.
    const auto listed = KWinActiveWindow::parseWindowList(
        QStringLiteral("12\torg.example.Editor\n\n0\tmpv\nx\tbad pid\n-3\tnegative\n"
                       "99999999999\ttoo big\n7\t\nno tab\n\tno pid"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].pid, 12);
    EXPECT_EQ(listed[0].appId, "org.example.Editor");
    EXPECT_EQ(listed[1].pid, 0);
    EXPECT_EQ(listed[1].appId, "mpv");
}

// A window whose app id is no desktop entry and not its program's name (weston-terminal's
// "org.freedesktop.weston.wayland-terminal"): in front, offered by the chooser and running
// under one and the same identity.
TEST_F(KWinActiveWindowTest, WindowsAreNamedAsTheirProcessesAreInTheRunningList) {
    QTemporaryDir bin;
    const auto program = std::filesystem::path(bin.path().toStdString()) / "probe-unlisted";
    // A link gives a real, long-running process a name that no desktop entry covers. The identity
    // expected later is the link's name, not that of the file it leads to.
    std::filesystem::create_symlink("/bin/sleep", program);
    probes_test::Child child;
    child.start(QString::fromStdString(program.string()), {QStringLiteral("60")});
    ASSERT_TRUE(child.waitForStarted(davezor::testing::scaledMs(5000)));
    const int pid = static_cast<int>(child.processId());

    // The window side and the process scanner share this resolver and the catalog, so one pid
    // leads both to the same identity. Own ties this process to the id that LinuxSystemActivity is
    // also given as its own.
    auto resolver = std::make_shared<const IdentityResolver>(
        "/proc", IdentityResolver::Own{::getpid(), "com.davezor.menubar", "Davezor"});
    auto s = setup();
    s.resolver = resolver;
    auto windows = std::make_shared<KWinActiveWindow>(s, catalog);
    auto scanner = std::make_shared<ProcessScanner>(ProcessScanner::Options{"/proc", ::getuid()},
                                                    catalog, resolver);
    LinuxSystemActivity activity({windows, scanner, nullptr, nullptr, "com.davezor.menubar"});
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));

    const QString odd = QStringLiteral("org.freedesktop.weston.wayland-terminal");
    // Three windows: one with an odd app id but a known pid, one with pid 0 that only its app id
    // can identify, and one of this program.
    ASSERT_EQ(reportWindows(QStringLiteral("%1\t%2\n0\torg.example.Player\n%3\tdavezor")
                                .arg(pid)
                                .arg(odd)
                                .arg(::getpid())),
              true);
    // The full form of update: app id, full-screen state, pid, output name, then the place as "x y
    // width height". The last two become the WindowPlace checked next.
    ASSERT_EQ(send(kwin->bus(), QStringLiteral("update"),
                   {odd, false, pid, QStringLiteral("DP-2"), QStringLiteral("1920 0 800 600")}),
              true);
    EXPECT_EQ(activity.frontWindowPlace(), (WindowPlace{{"DP-2"}, ScreenRect{1920, 0, 800, 600}}));

    const auto front = activity.frontmostApplication();
    ASSERT_TRUE(front);
    // The odd app id matches no entry, so the process behind the pid gives the identity.
    EXPECT_EQ(front->bundleIdentifier.value_or(""), "probe-unlisted");
    EXPECT_EQ(front->processIdentifier, pid);
    // The chooser offers what will match; this program's own window is not offered.
    std::vector<std::string> offered;
    for (const auto& a : activity.applicationsWithWindows()) {
        offered.push_back(a.bundleIdentifier.value_or(""));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"probe-unlisted", "org.example.Player"}));
    // The process list learnt the window's name too.
    ASSERT_TRUE(scanner->waitForFreshList(davezor::testing::scaled(std::chrono::seconds(5))));
    const auto running = activity.runningInstances("probe-unlisted");
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].processIdentifier, pid);
    // A window with no process known still counts as running while it is listed.
    EXPECT_EQ(activity.runningInstances("org.example.Player").size(), 1u);
    // Player has no process here and counted as running through its listed window alone, so an
    // empty list ends it.
    ASSERT_EQ(reportWindows(QString()), true);
    EXPECT_TRUE(activity.runningInstances("org.example.Player").empty());
}

}  // namespace
