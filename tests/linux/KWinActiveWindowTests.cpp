// The active window on KWin through a script of ours, against a stand-in for KWin's
// scripting service on the test's session bus.
#include <gtest/gtest.h>

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "fakes/RecordingSystemLog.h"
#include "platform/linux/kde/KWinActiveWindow.h"

using namespace davezor;
using namespace davezor::test;

namespace {

class KWinActiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasSessionBus()) GTEST_SKIP() << "needs a session bus; scripts/test starts one";
        service = uniqueName("kwin");
        kwin = std::make_unique<StandIn>(
            service, service, QStringLiteral("/"),
            [this](const QDBusMessage& m, const QDBusConnection& c) { return answer(m, c); });
        ASSERT_TRUE(kwin->isRegistered());
        std::filesystem::create_directories(dir / "applications");
        std::ofstream(dir / "applications" / "org.example.Player.desktop")
            << "[Desktop Entry]\nType=Application\nName=Player\nExec=player %U\n";
        catalog = std::make_shared<DesktopCatalog>(
            std::vector<std::filesystem::path>{dir / "applications"}, std::vector<std::string>{});
        catalog->reloadIfChanged();
    }

    bool answer(const QDBusMessage& m, const QDBusConnection& c) {
        const auto args = m.arguments();
        if (m.member() == QLatin1String("loadScript")) {
            if (refuseLoad) {
                c.send(
                    m.createErrorReply(QStringLiteral("org.kde.kwin.Error"), QStringLiteral("no")));
                return true;
            }
            std::ifstream in(args.value(0).toString().toStdString());
            std::stringstream text;
            text << in.rdbuf();
            loaded = text.str();
            c.send(m.createReply(QVariant::fromValue(7)));
            return true;
        }
        if (m.member() == QLatin1String("run")) {
            ran = m.path();
            if (noRun) {
                c.send(
                    m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                       QStringLiteral("no run")));
                return true;
            }
        }
        if (m.member() == QLatin1String("start")) started = true;
        c.send(m.createReply());
        return true;
    }

    KWinActiveWindow::Setup setup() const {
        KWinActiveWindow::Setup s;
        s.kwinService = service;
        s.scriptFolder = dir.path().string();
        s.log = &log;
        return s;
    }

    // What the script's callDBus sends, from `from`; answers whether it was accepted.
    std::optional<bool> report(QDBusConnection from, const QString& appId, bool fullScreen) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QDBusConnection::sessionBus().baseService(),
            QLatin1String(KWinActiveWindow::objectPath),
            QLatin1String(KWinActiveWindow::interfaceName), QStringLiteral("update"));
        call << appId << fullScreen;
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
    mutable RecordingSystemLog log;
};

TEST_F(KWinActiveWindowTest, LoadsItsScriptAndFollowsWhatKWinReports) {
    KWinActiveWindow windows(setup(), catalog);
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
    EXPECT_EQ(windows.frontmost()->bundleIdentifier.value_or(""), "org.example.Player");
    EXPECT_EQ(windows.frontmost()->localizedName.value_or(""), "Player");
    EXPECT_TRUE(windows.isFullScreen(0));

    ASSERT_EQ(report(kwin->bus(), QStringLiteral(""), false), true);  // the desktop itself
    EXPECT_FALSE(windows.frontmost());
    EXPECT_FALSE(windows.isFullScreen(0));
}

TEST_F(KWinActiveWindowTest, BelievesOnlyKWin) {
    KWinActiveWindow windows(setup(), catalog);
    ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
    const QString name = uniqueName("intruder");
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    EXPECT_EQ(report(other, QStringLiteral("org.example.Player"), true), false);
    EXPECT_FALSE(windows.frontmost());
    EXPECT_FALSE(windows.isFullScreen(0));
    QDBusConnection::disconnectFromBus(name);
}

TEST_F(KWinActiveWindowTest, UnloadsItsScriptAndRemovesItsFileWhenDone) {
    std::string path;
    {
        KWinActiveWindow windows(setup(), catalog);
        ASSERT_TRUE(spinUntil([&] { return !ran.isEmpty(); }));
        path = (dir / "davezor-active-window.js").string();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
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
        const auto before = log.lines().size();
        KWinActiveWindow windows(setup(), catalog);
        EXPECT_TRUE(spinUntil([&] { return log.lines().size() > before; }));
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), before + 1) << "one line per fallback";
        EXPECT_EQ(lines.back().level, LogLevel::debug);
        EXPECT_EQ(lines.back().category, "activity");
        EXPECT_EQ(lines.back().message, c.line);
        if (c.noRun) {
            EXPECT_TRUE(spinUntil([&] { return started; }));
        }
    }
}

}  // namespace
