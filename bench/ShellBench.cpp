// How fast the break screen comes up, and what the shell costs while it waits.
//
// Runs on the current display: the break engine on the real clock, the overlay controller
// and its Qt Quick views. Measures, from the engine's break start, the moment every overlay
// window is exposed and the moment each has drawn its first frame: for the first break of
// the process, for breaks that follow closely (Qt Quick still loaded), for a break after
// Qt Quick was dropped again, and for one announced by its heads-up card as in use (soon
// after the card, and with the card long gone). Then idles for two minutes (or the seconds
// given; 0: not at all) in a focus period and reads the process's CPU time and proportional
// memory from /proc.
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "engine/BreakEngine.h"
#include "platform/InputActivity.h"
#include "platform/linux/system/QtScheduler.h"
#include "runtime/Clock.h"
#include "stats/StatsStore.h"
#include "text/L10n.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"

using namespace davezor;

namespace {

class NoInput final : public InputActivity {
public:
    double secondsSinceLastKeyDown() const override {
        return std::numeric_limits<double>::infinity();
    }
    double secondsSinceLastLeftDrag() const override {
        return std::numeric_limits<double>::infinity();
    }
};

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the loop until `done` or the limit.
template <class F>
bool spinUntil(F done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// utime + stime in seconds, and Pss in kB.
double cpuSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long pssKb() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

struct Timing {
    double showMs = -1;  // inside the controller's show(): building and mapping the windows
    double exposedMs = -1;
    double drawnMs = -1;
};

void report(const char* label, const Timing& t, int targetMs) {
    std::printf("%-23s exposed %7.1f ms, drawn %7.1f ms, in show() %6.1f ms   (target: <= %d ms)\n",
                label, t.exposedMs, t.drawnMs, t.showMs, targetMs);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    L10n::install(L10n());

    SystemClock clock;
    QtScheduler scheduler;
    MemoryDefaultsStore defaults;
    AppSettings settings(defaults);
    settings.update([](AppConfig& c) {
        c.focusSeconds = 3600;
        c.breakSeconds = 60;
    });
    StatsStore stats(clock, defaults);
    NoInput input;
    BreakEngine engine(settings, stats, clock, scheduler, input);
    QuickRuntime runtime;
    QtOverlayWindowController overlay(runtime, clock, scheduler);
    QtHeadsUpWindowController headsUp(runtime, clock, scheduler);

    QElapsedTimer sinceStart;
    std::vector<bool> exposed, drawn;
    Timing current;
    engine.onBreakStart = [&] {
        sinceStart.start();
        overlay.show(engine, settings);
        current.showMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        const auto windows = overlay.windows();
        exposed.assign(windows.size(), false);
        drawn.assign(windows.size(), false);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            QQuickWindow* w = windows[i];
            QObject::connect(w, &QQuickWindow::frameSwapped, w, [&, i] {
                if (drawn[i]) return;
                drawn[i] = true;
                if (std::all_of(drawn.begin(), drawn.end(), [](bool b) { return b; })) {
                    current.drawnMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
                }
            });
        }
    };
    engine.onBreakEnd = [&](BreakOutcome) { overlay.hide(); };
    engine.start();

    const auto measure = [&]() {
        current = {};
        engine.startBreakNow();
        const auto windows = overlay.windows();
        spinUntil(
            [&] {
                for (std::size_t i = 0; i < windows.size(); ++i) {
                    if (!exposed[i] && windows[i]->isExposed()) exposed[i] = true;
                }
                const bool all =
                    std::all_of(exposed.begin(), exposed.end(), [](bool b) { return b; });
                if (all && current.exposedMs < 0) {
                    current.exposedMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
                }
                return all && current.drawnMs >= 0;
            },
            10'000);
        const Timing t = current;
        spin(500);
        engine.skipBreak(true);
        return t;
    };

    std::printf("screens: %lld\n", static_cast<long long>(QGuiApplication::screens().size()));
    const Timing first = measure();
    report("first break:", first, 300);
    double worst = 0;
    for (int i = 0; i < 5; ++i) {
        spin(1500);
        const Timing t = measure();
        worst = std::max(worst, t.drawnMs);
        report(("following break " + std::to_string(i + 1) + ":").c_str(), t, 100);
    }
    spin(22'000);  // Qt Quick is dropped after 20 s without windows
    std::printf("Qt Quick loaded after 22 s idle: %s\n", runtime.isLoaded() ? "yes" : "no");
    const Timing again = measure();
    report("break after unloading:", again, 300);

    // Started by hand from the menu (or the panel): its opening has the windows built, the
    // click comes some 600 ms later. The longest the loop stood still meanwhile is how long
    // the open menu did not answer.
    spin(22'000);
    {
        QElapsedTimer gap;
        qint64 longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.restart());
        });
        const bool loadedAtOpen = runtime.isLoaded();
        gap.start();
        beat.start(5);
        overlay.prepareBriefly(engine, settings);
        spin(600);
        beat.stop();
        const Timing byHand = measure();
        std::printf("Qt Quick loaded when the menu opened: %s\n", loadedAtOpen ? "yes" : "no");
        report("break from the menu:", byHand, 100);
        std::printf("    the loop stood still for at most %lld ms while the menu was open\n",
                    static_cast<long long>(longest));
    }

    // As in use: Qt Quick was dropped during the focus period and comes back with the
    // heads-up card, some seconds before the break.
    spin(22'000);
    headsUp.show(engine, settings);
    overlay.prepare(engine, settings);  // as the application does with the card
    spin(3000);
    headsUp.hide();
    const Timing announced = measure();
    report("break after its card:", announced, 100);

    // With the default lead and duration the card goes ~45 s before the break, longer than
    // Qt Quick stays loaded without a window: what was built with it waits for the break.
    spin(22'000);
    headsUp.show(engine, settings);
    overlay.prepare(engine, settings);
    spin(5000);
    headsUp.hide();
    spin(25'000);
    const Timing awaited = measure();
    report("break 25 s after its card went:", awaited, 100);

    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 120;
    if (idleSeconds <= 0) return 0;
    spin(22'000);
    const long pssBefore = pssKb();
    const double cpuBefore = cpuSeconds();
    spin(idleSeconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const long pss = pssKb();
    std::printf(
        "idle %d s in a focus period: PSS %.1f MB (at start of idle %.1f MB; target <= 30 MB), "
        "CPU %.3f s = %.2f CPU-s/hour (target <= 1.5)\n",
        idleSeconds, static_cast<double>(pss) / 1024.0, static_cast<double>(pssBefore) / 1024.0,
        cpu, cpu / idleSeconds * 3600.0);
    return 0;
}
