// Composition root: builds the process-wide objects once and wires core and platform.
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <csignal>

#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/Paths.h"
#include "platform/linux/QtScheduler.h"
#include "text/L10n.h"
#include "platform/linux/UnixSignals.h"
#include "ui/DevWiring.h"
#include "ui/tray/DevTray.h"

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
    // Widgets for the tray's menus and the XEmbed icon; the views are Qt Quick.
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

    UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    // End of start-up: the stored form is rewritten once per launch with every member.
    settings.persist();

    DevShellHandle shell = startDevShell(settings, defaults, scheduler);
    DevTrayHandle tray =
        startDevTray(devEngine(*shell), settings, devStats(*shell), scheduler, devRuntime(*shell));

    const int code = QCoreApplication::exec();

    tray.reset();
    shell.reset();

    settings.persist();
    AppSettings::setShared(nullptr);
    return code;
}
