// One automatic-pause decision with every check on, against the real servers: the
// frontmost application, the pause list's instances, full screen, the microphone, the
// running video players and media players, the screen recorders.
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

#include "config/AppConfig.h"
#include "monitors/AutoPauseMonitor.h"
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

// Every check on, and nothing that would end the decision early: working hours all day,
// a pause list whose entry for the application in front asks for full screen (it is not),
// meetings, video anywhere, screen recording and full screen.
AppConfig everyCheck(const std::optional<ApplicationInfo>& front) {
    AppConfig c;
    c.workHoursEnabled = true;
    c.workDays = {1, 2, 3, 4, 5, 6, 7};
    c.workStartMinute = c.workEndMinute = 0;
    c.pauseForAppsEnabled = true;
    c.pauseApps = {{"org.example.Editor", "Editor", DeepFocusMode::open},
                   {"obs", "OBS", DeepFocusMode::foreground}};
    if (front && front->bundleIdentifier) {
        c.pauseApps.push_back(
            {*front->bundleIdentifier, "Front", DeepFocusMode::foregroundFullscreen});
    }
    c.pauseForMeetings = true;
    c.pauseForVideo = true;
    c.videoPauseMode = VideoPauseMode::anywhere;
    c.pauseForScreenRecording = true;
    c.pauseOnFullscreen = true;
    return c;
}

void BM_ResolveReason(benchmark::State& state) {
    const SystemActivity& activity = *backends->systemActivity;
    const AppConfig config = everyCheck(activity.frontmostApplication());
    const SystemClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AutoPauseMonitor::resolveReason(config, activity, clock));
    }
}
BENCHMARK(BM_ResolveReason);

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
                r.run_name.function_name != "BM_ResolveReason") {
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
    const SystemClock clock;
    const bool stopsEarly =
        AutoPauseMonitor::resolveReason(everyCheck(front), *b.systemActivity, clock).has_value();
    std::printf("backend %s; in front: %s (pid %d); %zu running processes listed; %s\n",
                b.kind.c_str(),
                front && front->bundleIdentifier ? front->bundleIdentifier->c_str() : "nothing",
                front ? front->processIdentifier : 0,
                b.systemActivity->runningApplications()->list().size(),
                stopsEarly ? "a reason applies, so the checks stop early"
                           : "no reason applies, so every check runs");

    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.realMicroseconds >= 0) {
        std::printf(
            "one resolveReason, every check on: %.2f us wall, %.2f us CPU "
            "(target <= %.0f us): %s\n",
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
