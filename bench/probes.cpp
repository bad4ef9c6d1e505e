// One automatic-pause poll's questions to the system, against the real servers: the
// frontmost application (twice, as the decision reads it again for the full-screen
// check), full screen, the pause list's instances, the microphone, the running video
// players and screen recorders, and the media players.
//
// Run with an X display, a session bus and an audio server (bench/run-probes starts
// private ones).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/ApplicationSets.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/LinuxSystemActivity.h"

extern char** environ;

using namespace davezor;

namespace {

constexpr double targetMicroseconds = 50.0;

ActivityBackends* backends = nullptr;

// A window of another process, so that something other than this program is in front.
int windowMain() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, 800, 600, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    const std::string cls = std::string("bench-window") + '\0' + "BenchWindow" + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(cls.size()), cls.data());
    const char* name = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const auto pid = static_cast<std::uint32_t>(::getpid());
    if (atom != nullptr) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
    }
    std::free(atom);
    xcb_map_window(c, w);
    xcb_flush(c);
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) std::free(ev);
    return 0;
}

void BM_ProbeRound(benchmark::State& state) {
    const SystemActivity& probes = *backends->systemActivity;
    const std::vector<std::string> pauseList{"org.example.Editor", "obs", "org.gnome.Totem"};
    for (auto _ : state) {
        const auto front = probes.frontmostApplication();
        benchmark::DoNotOptimize(front);
        for (const auto& id : pauseList) benchmark::DoNotOptimize(probes.runningInstances(id));
        if (front) benchmark::DoNotOptimize(probes.isFullScreen(front->processIdentifier));
        benchmark::DoNotOptimize(probes.isMicrophoneInUse());
        benchmark::DoNotOptimize(probes.runningAppName(videoBundleIDs()));
        benchmark::DoNotOptimize(probes.playingMediaPlayerName());
        benchmark::DoNotOptimize(probes.isAnyRunning(screenRecordingBundleIDs()));
        const auto again = probes.frontmostApplication();
        if (again) benchmark::DoNotOptimize(probes.isFullScreen(again->processIdentifier));
    }
}
BENCHMARK(BM_ProbeRound);

// For reference: one read of the process list. It runs on the scanner's own thread, at
// most every three seconds and only while a check asks for the list.
void BM_ProcessListRead(benchmark::State& state) {
    auto* linux = dynamic_cast<LinuxSystemActivity*>(backends->systemActivity.get());
    if (linux == nullptr || !linux->parts().processes) {
        state.SkipWithError("no process scanner");
        return;
    }
    // Timed by the process's CPU clock: the work happens on another thread.
    for (auto _ : state) {
        timespec a{}, b{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        linux->parts().processes->waitForFreshList(std::chrono::seconds(5));
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        state.SetIterationTime(double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9);
    }
}
BENCHMARK(BM_ProcessListRead)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// Prints the usual table, then each figure beside its target.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 ||
                r.run_name.function_name != "BM_ProbeRound") {
                continue;
            }
            const double perSecond = benchmark::GetTimeUnitMultiplier(r.time_unit);
            realMicroseconds = r.GetAdjustedRealTime() / perSecond * 1e6;
            cpuMicroseconds = r.GetAdjustedCPUTime() / perSecond * 1e6;
        }
    }
    double realMicroseconds = -1;
    double cpuMicroseconds = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) return windowMain();

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Another application in front.
    pid_t window = 0;
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) std::strcpy(self, argv[0]);
    char flag[] = "--window";
    char* args[] = {self, flag, nullptr};
    const bool haveWindow = ::posix_spawn(&window, self, nullptr, nullptr, args, environ) == 0;

    ActivityBackends b = makeActivityBackends();
    backends = &b;
    // Let the window manager, the audio server and the first process list answer.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500 && !(b.systemActivity->frontmostApplication() &&
                                   !b.systemActivity->runningApplications()->list().empty())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const auto front = b.systemActivity->frontmostApplication();
    std::printf("backend %s; in front: %s (pid %d); %zu running processes listed\n", b.kind.c_str(),
                front && front->bundleIdentifier ? front->bundleIdentifier->c_str() : "nothing",
                front ? front->processIdentifier : 0,
                b.systemActivity->runningApplications()->list().size());

    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.realMicroseconds >= 0) {
        std::printf("one probe round: %.2f us wall, %.2f us CPU (target <= %.0f us): %s\n",
                    reporter.realMicroseconds, reporter.cpuMicroseconds, targetMicroseconds,
                    reporter.realMicroseconds <= targetMicroseconds ? "holds" : "MISSED");
    }
    benchmark::Shutdown();
    if (haveWindow) {
        ::kill(window, SIGTERM);
        ::waitpid(window, nullptr, 0);
    }
    return 0;
}
