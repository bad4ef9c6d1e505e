// Composition root: builds the process-wide objects once and wires core and platform.
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <csignal>

#include "app/AppController.h"
#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/Paths.h"
#include "engine/BreakEngine.h"
#include "platform/NullPlatform.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/UnixSignals.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"
#include "ui/QuickShell.h"
#include "ui/tray/TrayStatusItem.h"

using namespace davezor;

namespace {

std::string passwdHome() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets for the tray's menus and its XEmbed icon; the views are Qt Quick.
    QApplication app(argc, argv);
    // Break windows come and go; closing the last one must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("davezor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("davezor.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DAVEZOR_VERSION));

    const Paths paths = Paths::fromEnvironment(processEnvironment(), passwdHome());
    FileDefaultsStore defaults(paths.defaultsFolder());
    AppSettings settings(defaults);
    AppSettings::setShared(&settings);
    // The language is fixed for the life of the process; computed on first use.
    L10n::install([&settings] { return L10n::forProcess(settings.config().language); });
    QtScheduler scheduler;
    SystemClock clock;
    StatsStore stats(clock, defaults);

    // Silent stand-ins where the Linux pieces are not wired in yet.
    NullPlatform platform(scheduler);
    BreakEngine engine(settings, stats, clock, scheduler, platform.input);
    QuickShell shell(clock, scheduler);
    TrayStatusItem tray(engine, settings, stats, scheduler, shell.runtime);
    AppController controller({settings,
                              stats,
                              engine,
                              clock,
                              scheduler,
                              platform.activity,
                              platform.idleTime,
                              platform.power,
                              shell.displays,
                              platform.hotKeys,
                              platform.sounds,
                              platform.screenLocker,
                              platform.loginItem,
                              platform.automation,
                              platform.analytics,
                              tray,
                              platform.settingsWindow,
                              shell.overlay,
                              shell.headsUp,
                              shell.floating,
                              shell.dim,
                              shell.toast,
                              [] { QCoreApplication::quit(); }});

    UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    // Ends with the write of the configuration, so the stored form is rewritten once per
    // launch with every member.
    controller.start();

    const int code = QCoreApplication::exec();

    // Ends a running break as aborted, then writes configuration and statistics.
    controller.shutdown();
    AppSettings::setShared(nullptr);
    return code;
}
