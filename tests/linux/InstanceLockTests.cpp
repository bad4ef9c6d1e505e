#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/InstanceLock.h"

using namespace davezor;
namespace fs = std::filesystem;

namespace {

// What another process finds when it tries the lock.
InstanceLock::State stateInAnotherProcess(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock lock(path);
        ::_exit(static_cast<int>(lock.state()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return static_cast<InstanceLock::State>(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

TEST(InstanceLock, OneProcessHoldsItUntilItEnds) {
    std::string pattern = (fs::temp_directory_path() / "davezor-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/cfg/.instance.lock";
    {
        InstanceLock first(path);
        ASSERT_EQ(first.state(), InstanceLock::State::acquired);
        EXPECT_EQ(stateInAnotherProcess(path), InstanceLock::State::held);
    }
    // Released with its holder (as a killed process's lock is), never stale.
    EXPECT_EQ(stateInAnotherProcess(path), InstanceLock::State::acquired);
    fs::remove_all(pattern);
}

}  // namespace
