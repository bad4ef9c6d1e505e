#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../support/LoopbackServer.h"
#include "../support/TestTime.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("davezor-e2e-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        configFile_ = home_ / "cfg" / "com.davezor.menubar" / "com.davezor.config.v1";
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (busPid_ > 0) ::kill(busPid_, SIGTERM);
        fs::remove_all(home_);
    }

    // A session bus of the test's own that starts nothing on demand, as the
    // DBUS_SESSION_BUS_ADDRESS entry to start the program with; empty without dbus-daemon.
    std::string privateBus() {
        const fs::path config = home_ / "bus.conf";
        fs::create_directories(home_ / "bus-services");
        std::ofstream(config) << "<busconfig><type>session</type>"
                                 "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                                 "<servicedir>"
                              << (home_ / "bus-services").string()
                              << "</servicedir><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        const std::string command = "dbus-daemon --config-file='" + config.string() +
                                    "' --fork --print-address=1 --print-pid=1 2>/dev/null";
        FILE* out = ::popen(command.c_str(), "r");
        if (out == nullptr) return {};
        char address[512] = {};
        long pid = 0;
        const bool read = std::fgets(address, sizeof address, out) != nullptr &&
                          std::fscanf(out, "%ld", &pid) == 1;
        ::pclose(out);
        if (!read || pid <= 0) return {};
        busPid_ = static_cast<pid_t>(pid);
        std::string a = address;
        while (!a.empty() && (a.back() == '\n' || a.back() == '\r')) a.pop_back();
        return "DBUS_SESSION_BUS_ADDRESS=" + a;
    }

    void start(const std::vector<std::string>& extraEnv = {}) { pid_ = spawn(extraEnv); }

    // No session bus, and none launched on demand: a bus the D-Bus library starts itself
    // (autolaunch) would start the machine's services, a portal's document store among them,
    // in the test's home.
    std::string noBus() const {
        return "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home_ / "no-bus").string();
    }

    // The program on the test's home, without a session bus. A later entry of `extraEnv`
    // wins over an earlier one of the same name. `program`: another copy of it; `log`: where
    // its standard error goes.
    pid_t spawn(const std::vector<std::string>& extraEnv = {},
                std::string program = DAVEZOR_PROGRAM, const fs::path& log = {}) {
        std::vector<std::string> env{"HOME=" + home_.string(),
                                     noBus(),
                                     "XDG_CONFIG_HOME=" + (home_ / "cfg").string(),
                                     "XDG_DATA_HOME=" + (home_ / "data").string(),
                                     "QT_QPA_PLATFORM=offscreen",
                                     "ASAN_OPTIONS=detect_leaks=0"};
        for (const auto& e : extraEnv) {
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!log.empty()) {
            ::posix_spawn_file_actions_addopen(&actions, 2, log.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        ::posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    struct Finished {
        int status = -1;
        std::string out;
        std::string err;
    };
    // Runs the program with `args` to its end (bounded), with what it printed.
    Finished runWith(const std::vector<std::string>& args) {
        std::vector<std::string> argStore{DAVEZOR_PROGRAM};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string home = "HOME=" + home_.string();
        std::string config = "XDG_CONFIG_HOME=" + (home_ / "cfg").string();
        std::string platform = "QT_QPA_PLATFORM=offscreen";
        std::string asan = "ASAN_OPTIONS=detect_leaks=0";
        std::string bus = noBus();
        char* envp[] = {home.data(), config.data(), platform.data(),
                        asan.data(), bus.data(),    nullptr};
        const fs::path out = home_ / "out.txt";
        const fs::path err = home_ / "err.txt";
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600);
        ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600);
        pid_t pid = -1;
        Finished f;
        const int spawned =
            ::posix_spawn(&pid, DAVEZOR_PROGRAM, &actions, nullptr, argv.data(), envp);
        ::posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return f;
        f.status = waitExit(pid, 10000);
        auto text = [](const fs::path& p) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        f.out = text(out);
        f.err = text(err);
        return f;
    }

    // The exit status of a process that ends by itself within `ms`; -1 if it does not.
    static int waitExit(pid_t pid, int ms) {
        for (int i = 0; i < davezor::testing::scaledMs(ms) / 50; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    fs::path statsFile() const { return configFile_.parent_path() / "com.davezor.stats.v1"; }

    nlohmann::json readStats() const {
        std::ifstream in(statsFile(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return nlohmann::json::parse(ss.str(), nullptr, false);
    }

    // Waits (bounded) until a file exists.
    static bool waitForFile(const fs::path& path, int ms) {
        for (int i = 0; i < davezor::testing::scaledMs(ms) / 50; ++i) {
            std::error_code ec;
            if (fs::exists(path, ec)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void writeConfig(const std::string& json) {
        fs::create_directories(configFile_.parent_path());
        std::ofstream(configFile_) << json;
    }

    // Waits (bounded) for the program to write its configuration.
    bool waitForConfig(fs::file_time_type newerThan = fs::file_time_type::min()) {
        for (int i = 0; i < davezor::testing::scaledMs(15000) / 50; ++i) {
            std::error_code ec;
            if (fs::exists(configFile_, ec) && fs::last_write_time(configFile_, ec) > newerThan) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    int stop(int signo) {
        ::kill(pid_, signo);
        int status = 0;
        for (int i = 0; i < davezor::testing::scaledMs(15000) / 50; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    // Whether a file whose name has `part` in it is mapped into the program.
    bool maps(const std::string& part) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // A copy of the program in a folder of its own, with `module` beside it as its windows
    // module (none when empty), on `config` through a break to a clean quit; `logged` is
    // what it wrote to its standard error.
    void runACopyThroughABreak(const std::string& config, const std::string& module,
                               std::string& logged) {
        const fs::path alone = home_ / "bin" / "davezor";
        fs::create_directories(alone.parent_path());
        fs::copy_file(DAVEZOR_PROGRAM, alone);
        if (!module.empty()) fs::copy_file(module, alone.parent_path() / "davezor-shell.so");
        writeConfig(config);
        const fs::path log = home_ / "stderr.log";
        pid_ = spawn({}, alone.string(), log);
        ASSERT_TRUE(waitForFile(statsFile(), 15000));
        EXPECT_TRUE(waitForABreak());
        EXPECT_EQ(stop(SIGTERM), 0);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        logged = text.str();
    }

    // Waits (bounded) for the first completed break.
    bool waitForABreak() const {
        for (int i = 0; i < davezor::testing::scaledMs(30000) / 100; ++i) {
            const auto j = readStats();
            if (j.is_object() && j["totalBreaksCompleted"].get<int>() >= 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string readConfig() const {
        std::ifstream in(configFile_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path home_;
    fs::path configFile_;
    pid_t pid_ = -1;
    pid_t busPid_ = -1;
};

// Help, the version and mistakes are answered at once, and never start the program in the
// tray; the control commands still talk to the running instance (here there is none).
TEST_F(ProgramTest, TheCommandLineIsAnsweredAndMistakesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // expected in standard output
        const char* err;  // expected in standard error
    };
    const std::string usage = "usage: davezor";
    const Case cases[] = {
        {{"--help"}, 0, "status | toggle-break | toggle-pause | reset", ""},
        {{"-h"}, 0, "--verbose", ""},
        {{"help"}, 0, "--version", ""},
        {{"--verbose", "--help"}, 0, "usage: davezor", ""},
        {{"--version"}, 0, "davezor " DAVEZOR_VERSION "\n", ""},
        {{"nonsense"}, 2, "", "davezor: unknown command \"nonsense\" (see davezor --help)\n"},
        {{"--nonsense"}, 2, "", "davezor: unknown option \"--nonsense\""},
        {{"--verbose", "status"}, 2, "", "\"status\" must be the only argument"},
        {{"status", "now"}, 2, "", "\"status\" takes no arguments"},
        {{"-platform"}, 2, "", "needs a value"},
        {{"status"}, 1, "", "davezor: "},
        {{"toggle-break"}, 1, "", "davezor: "},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Finished f = runWith(c.args);
        EXPECT_EQ(f.status, c.status);
        EXPECT_NE(f.out.find(c.out), std::string::npos) << f.out;
        EXPECT_NE(f.err.find(c.err), std::string::npos) << f.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;
            EXPECT_TRUE(f.out.empty()) << f.out;
        }
        if (c.status == 1) {
            EXPECT_EQ(f.err.find("see davezor --help"), std::string::npos);
        }
        // Nothing was started: no files written.
        EXPECT_FALSE(fs::exists(configFile_));
    }
}

TEST_F(ProgramTest, WritesEveryMemberAtStartAndAgainOnSigterm) {
    start();
    ASSERT_TRUE(waitForConfig());
    const auto j = nlohmann::ordered_json::parse(readConfig());
    ASSERT_EQ(j.size(), 67u);
    EXPECT_EQ(j.begin().key(), "isEnabled");
    EXPECT_EQ((--j.end()).key(), "doNotDisturbMode");
    EXPECT_EQ(fs::status(configFile_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Replace the file behind the program's back; the shutdown write must restore it.
    fs::remove(configFile_);
    EXPECT_EQ(stop(SIGTERM), 0);
    ASSERT_TRUE(fs::exists(configFile_));
    EXPECT_EQ(nlohmann::ordered_json::parse(readConfig()), j);
}

TEST_F(ProgramTest, KeepsStoredValuesAndRepairsDamagedMembers) {
    fs::create_directories(configFile_.parent_path());
    std::ofstream(configFile_) << R"({"focusSeconds":900,"reminderStyle":"LOUD","extra":1})";
    start();
    ASSERT_TRUE(waitForConfig(fs::last_write_time(configFile_)));
    EXPECT_EQ(stop(SIGINT), 0);
    const auto j = nlohmann::json::parse(readConfig());
    EXPECT_EQ(j["focusSeconds"], 900);
    EXPECT_EQ(j["reminderStyle"], "both");
    EXPECT_FALSE(j.contains("extra"));
}

TEST_F(ProgramTest, GarbageConfigurationStartsFresh) {
    fs::create_directories(configFile_.parent_path());
    std::ofstream(configFile_) << "\xff\xfe[not json";
    start();
    ASSERT_TRUE(waitForConfig(fs::last_write_time(configFile_)));
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_EQ(nlohmann::json::parse(readConfig())["focusSeconds"], 1200);
}

TEST_F(ProgramTest, WithoutAnEndpointNothingIsQueued) {
    start();
    ASSERT_TRUE(waitForConfig());
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(home_ / "data" / "com.davezor.menubar" / "analytics"));
}

TEST_F(ProgramTest, UsageEventsReachTheConfiguredEndpoint) {
    davezor::testing::LoopbackServer server;
    // Any ZU_ variable marks a developer launch: events flow, launch events do not.
    start({"ZU_ANALYTICS_URL=" + server.url()});
    ASSERT_TRUE(waitForConfig());
    EXPECT_EQ(stop(SIGTERM), 0);
    ASSERT_TRUE(server.waitForRequests(1));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < server.count(); ++i) {
        for (const auto& n : server.names(i)) names.push_back(n);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "app_quit"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "app_launch"), names.end());
    const auto queue = home_ / "data" / "com.davezor.menubar" / "analytics";
    ASSERT_TRUE(fs::exists(queue));
    EXPECT_EQ(fs::status(queue).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Short cycles, nothing that could hold a break back on a display without input.
constexpr const char* kQuickBreaks =
    R"({"focusSeconds":2,"breakSeconds":3,"delayWhileTyping":false,"pauseWhenIdle":false,)"
    R"("pauseOnFullscreen":false,"pauseForMeetings":false,"pauseForVideo":false,)"
    R"("reminderStyle":"both","overtimeNudgeEnabled":false,"floatingCountdown":false})";

TEST_F(ProgramTest, ASecondInstanceWithoutASessionBusLeavesTheFirstAlone) {
    start();
    ASSERT_TRUE(waitForConfig());
    const auto before = fs::last_write_time(configFile_);
    const pid_t second = spawn();
    EXPECT_EQ(waitExit(second, 15000), 0);
    // The first one runs on and its files were not touched by the second.
    EXPECT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0);
    EXPECT_EQ(fs::last_write_time(configFile_), before);
    EXPECT_EQ(stop(SIGTERM), 0);
}

// Where no lock file can be made beside the configuration (here its folder cannot exist),
// the lock in the runtime folder still keeps a second instance out, and the log says why.
TEST_F(ProgramTest, WithoutALockBesideTheFilesTheRuntimeFolderKeepsASecondInstanceOut) {
    const fs::path notAFolder = home_ / "cfg-file";
    std::ofstream(notAFolder) << "a file where the configuration folder should be";
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + notAFolder.string(),
                                       "XDG_RUNTIME_DIR=" + (home_ / "runtime").string()};
    const fs::path log = home_ / "first.log";
    pid_ = spawn(env, DAVEZOR_PROGRAM, log);
    auto logText = [&] {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    bool locked = false;
    for (int i = 0; i < 300 && !locked; ++i) {
        locked = logText().find("cannot create the instance lock") != std::string::npos;
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(locked) << logText();
    EXPECT_NE(logText().find("Not a directory (locked at " + (home_ / "runtime").string() + "/"),
              std::string::npos)
        << logText();
    const pid_t second = spawn(env);
    EXPECT_EQ(waitExit(second, 15000), 0);
    EXPECT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0);  // the first runs on
    EXPECT_EQ(stop(SIGTERM), 0);
}

TEST_F(ProgramTest, AKillDuringABreakKeepsTheBreaksCompletedBeforeIt) {
    writeConfig(kQuickBreaks);
    start();
    // The statistics file appears with the first tick; a break ends about 5 s later and the
    // second break runs from about 7 s to 10 s.
    ASSERT_TRUE(waitForFile(statsFile(), 15000));
    ASSERT_TRUE(waitForABreak());
    // Into the next break, or near it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    EXPECT_EQ(stop(SIGKILL), 128 + SIGKILL);
    const auto killed = readStats();
    ASSERT_TRUE(killed.is_object());
    EXPECT_GE(killed["totalBreaksCompleted"].get<int>(), 1);

    // After a restart the count is still there, and grows from there.
    start();
    ASSERT_TRUE(waitForConfig(fs::last_write_time(configFile_)));
    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_GE(readStats()["totalBreaksCompleted"].get<int>(),
              killed["totalBreaksCompleted"].get<int>());
}

TEST_F(ProgramTest, ARunThroughBreaksEndsCleanUnderLeakChecking) {
    writeConfig(kQuickBreaks);
    // On an X display without a compositor the dim pulse darkens a picture of the screen;
    // offscreen it has none to take.
    std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=1"};
    // On a session bus, as a desktop has one: Qt's own services leak without one.
    if (std::string bus = privateBus(); !bus.empty()) env.push_back(bus);
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
        env.push_back(std::string("DISPLAY=") + display);
        env.push_back("QT_QPA_PLATFORM=xcb");
    }
    start(env);
    ASSERT_TRUE(waitForFile(statsFile(), 15000));
    // Through a heads-up, a dim pulse, a break and its end.
    EXPECT_TRUE(waitForABreak());
    // Into the next pulse, so that its windows are still up at the quit.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(stop(SIGTERM), 0);  // a leak makes the exit status 1
}

TEST_F(ProgramTest, QtQuickIsOpenedWithTheFirstWindowAndNotBefore) {
    // Started and settled, with the first reminder twenty minutes away.
    writeConfig(R"({"pauseWhenIdle":false})");
    start();
    ASSERT_TRUE(waitForConfig(fs::last_write_time(configFile_)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(maps("davezor-shell.so"));
    EXPECT_FALSE(maps("libQt6Quick.so"));
    EXPECT_FALSE(maps("libQt6Qml.so"));
    EXPECT_EQ(stop(SIGTERM), 0);

    // Through a heads-up and a break: the windows module and Qt Quick are in.
    writeConfig(kQuickBreaks);
    start();
    ASSERT_TRUE(waitForFile(statsFile(), 15000));
    ASSERT_TRUE(waitForABreak());
    EXPECT_TRUE(maps("davezor-shell.so"));
    EXPECT_TRUE(maps("libQt6Quick.so"));
    EXPECT_EQ(stop(SIGTERM), 0);
}

TEST_F(ProgramTest, WithoutItsWindowsModuleTheProgramSaysSoAndKeepsTime) {
    // A copy of the program where no windows module is to be found.
    std::string logged;
    runACopyThroughABreak(kQuickBreaks, "", logged);
    EXPECT_NE(logged.find("cannot open the window module"), std::string::npos) << logged;
}

TEST_F(ProgramTest, AWindowsModuleFromAnotherBuildIsNotUsed) {
    // Beside a copy of the program, a module linked with another build of the private
    // library, as after an upgrade while the program runs. Its windows are never made (that
    // would trap), and the breaks still count.
    std::string logged;
    runACopyThroughABreak(kQuickBreaks, DAVEZOR_FOREIGN_SHELL, logged);
    EXPECT_NE(logged.find("is from another build of Davezor"), std::string::npos) << logged;
}

TEST_F(ProgramTest, AKillDuringAnUploadLosesNoEventAndSendsNoneTwice) {
    std::string firstBatch;
    {
        davezor::testing::LoopbackServer silent;
        silent.setDefault(davezor::testing::LoopbackServer::Reply::silent);
        start({"ZU_ANALYTICS_URL=" + silent.url()});
        ASSERT_TRUE(waitForConfig());
        // The quit uploads what is queued; the server never answers; the kill comes while
        // the request waits.
        ::kill(pid_, SIGTERM);
        ASSERT_TRUE(silent.waitForRequests(1));
        EXPECT_EQ(stop(SIGKILL), 128 + SIGKILL);
        const nlohmann::json body = silent.body(0);
        for (const auto& e : body["events"]) firstBatch += e["id"].get<std::string>() + " ";
    }
    ASSERT_FALSE(firstBatch.empty());

    davezor::testing::LoopbackServer server;
    start({"ZU_ANALYTICS_URL=" + server.url()});
    ASSERT_TRUE(waitForConfig(fs::last_write_time(configFile_)));
    EXPECT_EQ(stop(SIGTERM), 0);
    ASSERT_TRUE(server.waitForRequests(1));
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < server.count(); ++i) {
        const nlohmann::json body = server.body(i);
        for (const auto& e : body["events"]) ++seen[e["id"].get<std::string>()];
    }
    std::istringstream ids(firstBatch);
    for (std::string id; ids >> id;) EXPECT_EQ(seen[id], 1) << id;
    for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << id;
    EXPECT_FALSE(fs::exists(home_ / "data/com.davezor.menubar/analytics/events.inflight.jsonl"));
}

}  // namespace
