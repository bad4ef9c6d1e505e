#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/linux/system/InstanceLock.h"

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

// Runs `body` in a child process as an unprivileged user when the suite runs as root (who
// could write anywhere), with `tree` handed to that user first. Answers what `body` said:
// "" when all was well.
std::string asUser(const std::string& tree, const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const auto& e : fs::recursive_directory_iterator(tree)) {
            if (::lchown(e.path().c_str(), 65534, 65534) != 0) return "cannot hand over the tree";
        }
        if (::chown(tree.c_str(), 65534, 65534) != 0) return "cannot hand over the tree";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            result = "cannot become an unprivileged user";
        } else {
            result = body();
        }
        (void)!::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? out : "the child crashed";
}

// A read-only configuration folder without a lock file yet: the lock moves to the private
// fallback folder, still keeps a second instance out, and the reason told is the real one.
TEST(InstanceLock, WhereTheFileCannotBeMadeTheFallbackFolderHoldsIt) {
    std::string pattern = (fs::temp_directory_path() / "davezor-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/cfg";
    const std::string runtime = pattern + "/runtime";
    const std::string shared = pattern + "/shared";
    fs::create_directories(folder);
    fs::create_directories(shared);
    ::chmod(pattern.c_str(), 0755);
    ::chmod(folder.c_str(), 0500);
    ::chmod(shared.c_str(), 0777);
    const std::string path = folder + "/.instance.lock";

    const std::string result = asUser(pattern, [&]() -> std::string {
        InstanceLock first(path, runtime);
        if (first.state() != InstanceLock::State::acquired) return "the first is not acquired";
        if (!first.usesFallback()) return "the first does not use the fallback";
        if (first.error() != EACCES) return "the error told is " + std::to_string(first.error());
        if (first.lockFile() != InstanceLock::fallbackFile(runtime, path)) return "lock file";
        struct stat st {};
        if (::stat(runtime.c_str(), &st) != 0 || (st.st_mode & 07777) != 0700) {
            return "the missing fallback folder is not made private";
        }
        InstanceLock second(path, runtime);
        if (second.state() != InstanceLock::State::held) return "the second is not held";
        if (fs::exists(path)) return "a file was made in the read-only folder";
        // Without a fallback, or with one others can write to: undecided, for the real reason.
        for (const std::string& fallback : {std::string(), shared}) {
            InstanceLock alone(path, fallback);
            if (alone.state() != InstanceLock::State::unavailable) return "not unavailable";
            if (alone.error() != EACCES) return "alone told " + std::to_string(alone.error());
        }
        return "";
    });
    EXPECT_EQ(result, "");
    ::chmod(folder.c_str(), 0700);
    fs::remove_all(pattern);
}

}  // namespace
