#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../support/LoopbackServer.h"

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
        fs::remove_all(home_);
    }

    void start(const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env{"HOME=" + home_.string(),
                                     "XDG_CONFIG_HOME=" + (home_ / "cfg").string(),
                                     "XDG_DATA_HOME=" + (home_ / "data").string(),
                                     "QT_QPA_PLATFORM=offscreen",
                                     "ASAN_OPTIONS=detect_leaks=0"};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = DAVEZOR_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }

    // Waits (bounded) for the program to write its configuration.
    bool waitForConfig(fs::file_time_type newerThan = fs::file_time_type::min()) {
        for (int i = 0; i < 300; ++i) {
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
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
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
};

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

}  // namespace
