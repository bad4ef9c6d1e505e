#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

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

    void start() {
        std::vector<std::string> env{"HOME=" + home_.string(),
                                     "XDG_CONFIG_HOME=" + (home_ / "cfg").string(),
                                     "XDG_DATA_HOME=" + (home_ / "data").string(),
                                     "QT_QPA_PLATFORM=offscreen",
                                     "ASAN_OPTIONS=detect_leaks=0"};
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
    ASSERT_EQ(j.size(), 65u);
    EXPECT_EQ(j.begin().key(), "isEnabled");
    EXPECT_EQ((--j.end()).key(), "breakEndScript");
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

}  // namespace
