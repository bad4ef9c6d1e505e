// What the idle program's rhythm costs with nothing else to do: a Qt application on the
// display with a precise 0.5 s timer, as the engine's clock, and nothing in its ticks. With
// "signal", one D-Bus signal a second as well, through Qt (the control object's
// PropertiesChanged before it went straight through libdbus). Run it in place of the
// program to see the floor under the idle figures on the same machine:
//
//   bench/idle-tray.sh build/bench/bench/davezor_idle_floor 120 xembed
//
// (idle-tray.sh passes no arguments; DAVEZOR_FLOOR_SIGNAL=1 in its environment does the same
// as "signal".)
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstring>

int main(int argc, char** argv) {
    // Any other argument is a command of the program it stands in for ("status"): it has
    // nothing to say.
    if (argc > 1 && std::strcmp(argv[1], "signal") != 0) return 0;
    QApplication app(argc, argv);
    const bool signal = argc > 1 || qEnvironmentVariableIsSet("DAVEZOR_FLOOR_SIGNAL");
    QTimer clock;
    clock.setInterval(500);
    clock.setTimerType(Qt::PreciseTimer);
    int ticks = 0;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (!signal || ++ticks % 2 != 0) return;
        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/floor"), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("com.davezor.Floor")
                << QVariantMap{{QStringLiteral("Remaining"), static_cast<double>(ticks)}}
                << QStringList();
        QDBusConnection::sessionBus().send(changed);
    });
    clock.start();
    return QApplication::exec();
}
