// Composition root: builds the process-wide objects once and wires core and platform.
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <csignal>
#include <iostream>

#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/Paths.h"
#include "platform/linux/ControlClient.h"
#include "platform/linux/ControlService.h"
#include "platform/linux/QtScheduler.h"
#include "text/L10n.h"
#include "platform/linux/UnixSignals.h"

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
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("davezor"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("davezor.com"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DAVEZOR_VERSION));

    // --- Control from outside ---
    // `davezor toggle-break|toggle-pause|reset|status` talks to the running instance.
    if (argc > 1 && isControlCommand(argv[1])) {
        return runControlCommand(argv[1], QDBusConnection::sessionBus(), std::cout, std::cerr);
    }
    SystemClock clock;
    QtScheduler scheduler;
    // One instance per session: a second launch opens the running one's panel and leaves
    // before it touches any file.
    ControlService control(QDBusConnection::sessionBus(), clock, scheduler);
    if (control.claim() == ControlService::Claim::otherInstance) {
        askToOpenPanel(QDBusConnection::sessionBus());
        return 0;
    }
    // --- end of control from outside ---

    const Paths paths = Paths::fromEnvironment(processEnvironment(), passwdHome());
    FileDefaultsStore defaults(paths.defaultsFolder());
    AppSettings settings(defaults);
    AppSettings::setShared(&settings);
    // The language is fixed for the life of the process; computed on first use.
    L10n::install([&settings] { return L10n::forProcess(settings.config().language); });

    UnixSignals unixSignals({SIGTERM, SIGINT, SIGHUP}, [](int) { QCoreApplication::quit(); });

    // End of start-up: the stored form is rewritten once per launch with every member.
    settings.persist();

    const int code = QCoreApplication::exec();

    settings.persist();
    AppSettings::setShared(nullptr);
    return code;
}
