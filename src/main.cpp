// Composition root: builds the process-wide objects once and wires core and platform.
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <csignal>
#include <iostream>
#include <memory>

#include "analytics/AnalyticsConfig.h"
#include "analytics/AnalyticsLaunchGate.h"
#include "analytics/AnalyticsSDK.h"
#include "analytics/DeviceInfo.h"
#include "analytics/ProductAnalyticsSink.h"
#include "app/AppControlTarget.h"
#include "app/AppController.h"
#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/Paths.h"
#include "engine/BreakEngine.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/ControlClient.h"
#include "platform/linux/ControlService.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/JournalLog.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/UnixSignals.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"
#include "ui/DesktopDialogs.h"
#include "ui/QuickShell.h"
#include "ui/SettingsWindow.h"
#include "ui/tray/TrayStatusItem.h"

using namespace davezor;

namespace {

std::string passwdHome() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

void describeApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("davezor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("davezor.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DAVEZOR_VERSION));
}

}  // namespace

// The program's life, from the single-instance check to the last write. Sets `relaunch`
// when the user asked for a restart (after a language change).
int run(int argc, char** argv, bool& relaunch) {
    // Widgets for the tray's menus and its XEmbed icon; the views are Qt Quick.
    QApplication app(argc, argv);
    // Break windows come and go; closing the last one must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    describeApplication();

    SystemClock clock;
    QtScheduler scheduler;
    // One instance per session: a second launch opens the running one's panel and leaves
    // before it touches any file.
    ControlService control(QDBusConnection::sessionBus(), clock, scheduler);
    if (control.claim() == ControlService::Claim::otherInstance) {
        askToOpenPanel(QDBusConnection::sessionBus());
        return 0;
    }

    const Environment env = processEnvironment();
    const Paths paths = Paths::fromEnvironment(env, passwdHome());
    FileDefaultsStore defaults(paths.defaultsFolder());
    AppSettings settings(defaults);
    AppSettings::setShared(&settings);
    // The language is fixed for the life of the process; computed on first use.
    L10n::install([&settings] { return L10n::forProcess(settings.config().language); });
    StatsStore stats(clock, defaults);

    // Analytics: with no endpoint configured nothing is started or queued.
    JournalLog log;
    CurlHttpClient http;
    LinuxSystemInfo systemInfo;
    std::unique_ptr<AnalyticsSDK> analyticsClient;
    if (auto url = AnalyticsConfig::uploadURL(env)) {
        analyticsClient = std::make_unique<AnalyticsSDK>(AnalyticsSDK::Dependencies{
            scheduler, clock, defaults, http, log,
            [&systemInfo] { return DeviceInfoCollector::collect(systemInfo); },
            AnalyticsConfig::storageDirectory(paths)});
        analyticsClient->setUploadURL(std::move(url));
        AnalyticsSDK::setShared(analyticsClient.get());
    }
    ProductAnalyticsSink analytics(analyticsClient.get(),
                                   AnalyticsLaunchGate::shouldReportProcess(argc, argv));

    ActivityBackends activity = makeActivityBackends();
    auto hotKeys = makeHotKeys(env);
    auto sounds = makeSoundPlayer();
    auto screenLocker = makeScreenLocker(env);
    auto loginItem = makeLoginItem(paths);
    auto automation = makeAutomationRunner(env);
    auto screenLock = makeScreenLockState();
    auto doNotDisturb = makeDoNotDisturbState(env);

    BreakEngine engine(settings, stats, clock, scheduler, *activity.inputActivity);
    QuickShell shell(clock, scheduler);
    QtSettingsWindowController settingsWindow(
        shell.runtime, SettingsServices{*loginItem, *sounds, *automation, *activity.systemActivity,
                                        scheduler, desktopDialogs(),
                                        [&relaunch] {
                                            relaunch = true;
                                            QCoreApplication::quit();
                                        },
                                        paths.abbreviated(paths.defaultsFolder()),
                                        paths.abbreviated(loginItem->entryPath())});
    TrayStatusItem tray(engine, settings, stats, scheduler, shell.runtime);
    AppController controller({settings,
                              stats,
                              engine,
                              clock,
                              scheduler,
                              *activity.systemActivity,
                              *activity.idleTime,
                              *activity.powerEvents,
                              shell.displays,
                              *hotKeys,
                              *sounds,
                              *screenLocker,
                              *loginItem,
                              *automation,
                              analytics,
                              tray,
                              settingsWindow,
                              shell.overlay,
                              shell.headsUp,
                              shell.floating,
                              shell.dim,
                              shell.toast,
                              [] { QCoreApplication::quit(); },
                              screenLock.get(),
                              doNotDisturb.get()});
    AppControlTarget controlTarget(engine, settings, tray, scheduler);
    control.setTarget(&controlTarget);

    UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    // Ends with the write of the configuration, so the stored form is rewritten once per
    // launch with every member.
    controller.start();

    const int code = QCoreApplication::exec();

    control.setTarget(nullptr);
    // Ends a running break as aborted, then writes configuration and statistics.
    controller.shutdown();
    AnalyticsSDK::setShared(nullptr);
    AppSettings::setShared(nullptr);
    return code;
}

int main(int argc, char** argv) {
    // `davezor toggle-break|toggle-pause|reset|status` talks to the running instance and
    // needs no display.
    if (argc > 1 && isControlCommand(argv[1])) {
        QCoreApplication app(argc, argv);
        describeApplication();
        return runControlCommand(argv[1], QDBusConnection::sessionBus(), std::cout, std::cerr);
    }

    bool relaunch = false;
    const int code = run(argc, argv, relaunch);
    if (relaunch) {
        // Everything is written and the session-bus name is released: start afresh with the
        // same arguments, in this process's place. If that fails, this simply ends.
        ::execv("/proc/self/exe", argv);
    }
    return code;
}
