// Composition root: builds the process-wide objects once and wires core and platform.
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <wayland-client.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "analytics/AnalyticsConfig.h"
#include "analytics/AnalyticsLaunchGate.h"
#include "analytics/AnalyticsSDK.h"
#include "analytics/AnalyticsSink.h"
#include "analytics/DeviceInfo.h"
#include "analytics/VuvazavOvivizara.h"
#include "app/AppControlTarget.h"
#include "app/AppController.h"
#include "app/StorageNotices.h"
#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/Paths.h"
#include "engine/BreakEngine.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/control/ControlClient.h"
#include "platform/linux/control/ControlService.h"
#include "platform/linux/portal/PortalColorScheme.h"
#include "platform/linux/portal/PortalReducedMotion.h"
#include "platform/linux/system/CurlHttpClient.h"
#include "platform/linux/system/InstanceLock.h"
#include "platform/linux/system/JournalLog.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "platform/linux/system/QtScheduler.h"
#include "platform/linux/system/ResidentPages.h"
#include "platform/linux/system/UnixSignals.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/ApplicationIcon.h"
#include "ui/DesktopDialogs.h"
#include "ui/DisplayEvents.h"
#include "ui/ShellLoader.h"
#include "ui/tray/TrayStatusItem.h"

using namespace davezor;

namespace {

std::string passwdHome() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

// Where the instance lock goes when the configuration folder cannot hold it: the session's
// runtime folder, else a private folder of the user's in /tmp.
std::string lockFallbackFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    return "/tmp/davezor-" + std::to_string(::getuid());
}

void describeApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("davezor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("davezor.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DAVEZOR_VERSION));
}

// How the desktop's keyboard settings should start this program: its name when that is
// what PATH finds, else its full path (a build tree, a private prefix).
std::string commandName() {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("davezor"));
    if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == self) return "davezor";
    if (self.isEmpty()) return "davezor";
    std::string path = self.toStdString();
    if (path.find_first_of(" '\"\\$`") == std::string::npos) return path;
    // Quoted for the shell that keyboard settings usually run commands with.
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Break windows, cards and the capsule must stay above full-screen applications on every
// output without taking focus. A Wayland client cannot ask for that; X11 windows through
// XWayland get it on the compositors that have XWayland (sway, KWin). So in a Wayland
// session with an X display, Qt runs on X11 unless the user chose a platform; without
// one, Qt's own choice stands: overlay-layer surfaces where the compositor offers a layer
// shell, else full-screen surfaces per output.
// Qt's Wayland text input dereferences the seat's input device as soon as a text item
// appears: on a compositor without a seat (a headless output) that crashes the program at
// the first card. There, and only there, input methods are switched off.
void avoidInputMethodsWithoutSeat(const DesktopSession& session, const Environment& env) {
    const auto platform = env("QT_QPA_PLATFORM");
    const bool native =
        platform ? platform->rfind("wayland", 0) == 0 : session.wayland() && !session.xwayland();
    if (!native || env("QT_IM_MODULE")) return;
    // Before the application exists: plain libwayland, one round trip for the globals.
    wl_display* wl = wl_display_connect(
        session.waylandDisplay.empty() ? nullptr : session.waylandDisplay.c_str());
    if (wl == nullptr) return;
    bool seat = false;
    static const wl_registry_listener listener{
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(wl);
    wl_registry_add_listener(registry, &listener, &seat);
    const bool answered = wl_display_roundtrip(wl) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(wl);
    if (answered && !seat) qputenv("QT_IM_MODULE", "none");
}

void chooseWindowPlatform(const DesktopSession& session, const Environment& env) {
    const auto set = [&](const char* name) {
        auto v = env(name);
        return v && !v->empty();
    };
    // Straight on Wayland, Qt leaves the windows that bypass the window manager without a
    // role, so that the shell can give them a layer of their own (ui/LayerShell.h).
    if (!set("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT")) {
        qputenv("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
    }
    if (set("QT_QPA_PLATFORM") || !session.xwayland() || session.waylandDisplay.empty()) {
        avoidInputMethodsWithoutSeat(session, env);
        return;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// What the views look like and why, for `davezor status`: "dark (the desktop asks for
// dark)", "light (Qt's palette)", with less motion and high contrast when asked for.
std::string appearanceSource() {
    const Appearance& a = Appearance::instance();
    std::string out = a.dark() ? "dark" : "light";
    switch (a.desktopPreference()) {
        case Appearance::Preference::dark:
            out += " (the desktop asks for dark)";
            break;
        case Appearance::Preference::light:
            out += " (the desktop asks for light)";
            break;
        case Appearance::Preference::none:
            out += " (Qt's palette)";
            break;
    }
    if (a.reducedMotion()) out += "; reduced motion";
    if (a.highContrast()) out += "; high contrast";
    return out;
}

}  // namespace

// The program's life, from the single-instance check to the last write. Sets `relaunch`
// when the user asked for a restart (after a language change).
int run(int argc, char** argv, bool& relaunch) {
    // What kind of session this is, decided once for every part that depends on it.
    const DesktopSession session = DesktopSession::fromEnvironment(processEnvironment());
    chooseWindowPlatform(session, processEnvironment());
    // Widgets for the tray's menus and its XEmbed icon; the views are Qt Quick.
    QApplication app(argc, argv);
    // Break windows come and go; closing the last one must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    describeApplication();
    // The installed desktop entry: Wayland desktops match windows to it by this id (X11 ones
    // by the window class, "davezor"), and the windows take its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.davezor.menubar"));
    QGuiApplication::setWindowIcon(applicationIcon());

    SystemClock clock;
    QtScheduler scheduler;
    const Environment env = processEnvironment();
    const Paths paths = Paths::fromEnvironment(env, passwdHome());
    JournalLog log(2, JournalLog::levelFor(argc, argv, std::getenv("DAVEZOR_VERBOSE")));

    // One instance per user: the lock beside the files decides (also without a session
    // bus); the bus carries the request to open the running one's panel. A second launch
    // leaves before it touches any file.
    InstanceLock instance(paths.defaultsFolder() + "/.instance.lock", lockFallbackFolder());
    ControlService control(QDBusConnection::sessionBus(), clock, scheduler);
    if (instance.state() == InstanceLock::State::held) {
        if (!askToOpenPanel(QDBusConnection::sessionBus())) {
            std::cerr << "Davezor is already running.\n";
        }
        return 0;
    }
    if (instance.state() == InstanceLock::State::unavailable) {
        log.write(LogLevel::error, "storage",
                  "cannot take the instance lock in " + paths.defaultsFolder() + ": " +
                      errorText(instance.error()) + " (the session bus alone decides)");
    } else if (instance.usesFallback()) {
        log.write(LogLevel::warning, "storage",
                  "cannot create the instance lock in " + paths.defaultsFolder() + ": " +
                      errorText(instance.error()) + " (locked at " + instance.lockFile() +
                      " instead)");
    }
    if (control.claim() == ControlService::Claim::otherInstance) {
        askToOpenPanel(QDBusConnection::sessionBus());
        return 0;
    }

    // Storage problems are logged at once and shown once the windows exist.
    StorageNotices storageNotices(log, scheduler,
                                  [&paths](const std::string& p) { return paths.abbreviated(p); });
    FileDefaultsStore defaults(paths.defaultsFolder(), &storageNotices);
    AppSettings settings(defaults, &clock);
    // The language is fixed for the life of the process; computed on first use.
    L10n::install([&settings] { return L10n::forProcess(settings.config().language); });
    StatsStore stats(clock, defaults);

    // Analytics: with no endpoint configured nothing is started or queued.
    CurlHttpClient http(&log);
    LinuxSystemInfo systemInfo;
    std::unique_ptr<AnalyticsSDK> analyticsClient;
    std::unique_ptr<AnalyticsSink> analytics;
    if (auto url = AnalyticsConfig::uploadURL(env, &log)) {
        analyticsClient = std::make_unique<AnalyticsSDK>(AnalyticsSDK::Dependencies{
            scheduler, clock, defaults, http, log,
            [&systemInfo] { return DeviceInfoCollector::collect(systemInfo); },
            AnalyticsConfig::storageDirectory(paths), &storageNotices});
        analyticsClient->setUploadURL(std::move(url));
        analytics = std::make_unique<VuvazavOvivizara>(
            *analyticsClient, AnalyticsLaunchGate::shouldReportProcess(argc, argv));
    } else {
        analytics = std::make_unique<NullAnalyticsSink>();
    }

    ActivityOptions activityOptions;
    activityOptions.env = env;
    activityOptions.session = session;
    activityOptions.log = &log;
    activityOptions.typingGrace = [&settings] {
        return static_cast<double>(settings.config().typingGraceSeconds);
    };
    ActivityBackends activity = makeActivityBackends(activityOptions);
    auto hotKeys = makeHotKeys(activity.session);
    auto desktopShortcuts = makeDesktopShortcuts(activity.session, commandName());
    auto sounds = makeSoundPlayer(log);
    auto screenLocker = makeScreenLocker(activity.session);
    auto loginItem = makeLoginItem(paths);
    auto automation = makeAutomationRunner(env);
    auto screenLock = makeScreenLockState();
    auto doNotDisturb = makeDoNotDisturbState(activity.session);

    BreakEngine engine(settings, stats, clock, scheduler, *activity.inputActivity);
    // Light or dark as the desktop says, followed while running; else the Qt palette.
    PortalColorScheme colorScheme(QDBusConnection::sessionBus(), [](unsigned scheme) {
        Appearance::instance().setDesktopPreference(Appearance::fromPortalValue(scheme));
    });
    // No pulses, fades or sliding where the desktop asks for less motion.
    PortalReducedMotion reducedMotion(
        QDBusConnection::sessionBus(),
        [](bool reduced) { Appearance::instance().setReducedMotion(reduced); },
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/kdeglobals"));
    // The stronger palette where the desktop asks for high contrast.
    PortalHighContrast highContrast(
        QDBusConnection::sessionBus(),
        [](bool high) { Appearance::instance().setHighContrast(high); },
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/kdeglobals"));
    QtDisplayEvents displays(scheduler);
    SettingsServices settingsServices{*loginItem,
                                      *sounds,
                                      *automation,
                                      *activity.systemActivity,
                                      scheduler,
                                      desktopDialogs(),
                                      [&relaunch] {
                                          relaunch = true;
                                          QCoreApplication::quit();
                                      },
                                      paths.abbreviated(paths.defaultsFolder()),
                                      paths.abbreviated(loginItem->entryPath())};
    settingsServices.environment = env;
    settingsServices.storageNotices = &storageNotices;
    settingsServices.log = &log;
    settingsServices.hotKeys = hotKeys.get();
    settingsServices.commandName = commandName();
    settingsServices.desktopShortcuts = desktopShortcuts.get();
    settingsServices.desktopLimits = [&activity] {
        return desktopLimits(activity.sources(), activity.session,
                             QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
    };
    ShellLoader shell(ShellContext{clock, scheduler, *analytics, std::move(settingsServices)}, log,
                      ShellLoader::foldersFor(QCoreApplication::applicationDirPath().toStdString(),
                                              DAVEZOR_SHELL_DIR_FROM_BINDIR));
    TrayStatusItem tray(
        engine, settings, stats, scheduler,
        [&shell](MenuBarPanelModel& model) { return shell.makePanel(model); },
        activity.session.desktops);
    tray.tellWhenNoHost(defaults, AnalyticsConfig::appVersion());
    AppController controller({settings,
                              stats,
                              engine,
                              clock,
                              scheduler,
                              *activity.systemActivity,
                              *activity.idleTime,
                              *activity.powerEvents,
                              displays,
                              *hotKeys,
                              *sounds,
                              *screenLocker,
                              *loginItem,
                              *automation,
                              *analytics,
                              tray,
                              shell.settings(),
                              shell.overlay(),
                              shell.headsUp(),
                              shell.floating(),
                              shell.dim(),
                              shell.toast(),
                              [] { QCoreApplication::quit(); },
                              screenLock.get(),
                              doNotDisturb.get()});
    storageNotices.setToast(&shell.toast());
    AppControlTarget controlTarget(engine, settings, tray, scheduler);
    control.setTarget(&controlTarget);
    control.setSources([&activity, &hotKeys, &desktopShortcuts, &shell] {
        const ActivitySources a = activity.sources();
        const HotKeys::State keys = hotKeys->state();
        std::string hotKeySource =
            keys.facility + " (" + std::string(HotKeys::bindingName(keys.binding)) + ")";
        if (keys.heldElsewhere) {
            // Name the combinations another program holds, so the way out is clear.
            std::string taken;
            for (HotKeys::Action action : HotKeys::allActions) {
                if (keys.triggers.count(action) != 0) continue;
                taken += (taken.empty() ? "" : ", ") +
                         std::string(HotKeys::keyCombinationText(action));
            }
            hotKeySource += "; taken by another program: " + taken;
        }
        if (desktopShortcuts && desktopShortcuts->state() == DesktopShortcuts::State::installed) {
            hotKeySource += "; GNOME custom shortcuts (bound)";
        }
        std::string platform = QGuiApplication::platformName().toStdString();
        // Qt's X11 platform in a Wayland session is XWayland.
        if (platform == "xcb" && activity.session.wayland()) platform += " (XWayland)";
        return std::map<std::string, std::string>{
            {"idle", a.idle},
            {"typing", a.typing},
            {"frontApplication", a.frontApplication},
            {"fullScreen", a.fullScreen},
            {"windows", platform},
            // Chosen with the first window.
            {"surfaces", shell.loaded() != nullptr ? shell.loaded()->surfaces() : "none yet"},
            {"hotKeys", hotKeySource},
            {"appearance", appearanceSource()},
            {"session", activity.session.describe()}};
    });

    UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    // Ends with the write of the configuration, so the stored form is rewritten once per
    // launch with every member.
    controller.start();

    const int code = QCoreApplication::exec();

    control.setTarget(nullptr);
    control.setSources({});
    // Ends a running break as aborted, then writes configuration and statistics.
    controller.shutdown();
    return code;
}

int main(int argc, char** argv) {
    // Help, the version and a mistyped argument are answered before anything starts.
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::help:
            std::cout << usageText();
            return 0;
        case CommandLine::Action::version:
            std::cout << "davezor " << DAVEZOR_VERSION << "\n";
            return 0;
        case CommandLine::Action::invalid:
            std::cerr << line.error << "\n";
            return 2;
        case CommandLine::Action::control: {
            // `davezor toggle-break|toggle-pause|reset|status` talks to the running instance
            // and needs no display.
            QCoreApplication app(argc, argv);
            describeApplication();
            return runControlCommand(line.command, QDBusConnection::sessionBus(), std::cout,
                                     std::cerr);
        }
        case CommandLine::Action::run:
            break;
    }

    residentpages::useHeapFor(residentpages::HeapUse::quiet);

    bool relaunch = false;
    const int code = run(argc, argv, relaunch);
    if (relaunch) {
        // Everything is written and the session-bus name is released: start afresh with the
        // same arguments, in this process's place. If that fails, this simply ends.
        ::execv("/proc/self/exe", argv);
    }
    return code;
}
