#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace davezor {

// Starts argv[0] with the arguments argv[1...]: standard input, output and error on the null
// device, a session of its own (a Ctrl+C in our terminal does not reach it), default signal
// handling and no descriptor of ours. With `searchPath`, a name without a slash is looked up
// on PATH. Never waits for the program. Returns its pid, or -1 when it could not be started
// (including a program that cannot be executed).
pid_t spawnDetached(const std::vector<std::string>& argv, bool searchPath = false);

// The full path of an executable regular file named `name`: a name with a slash is taken as
// a path, any other is looked up in the colon-separated `path` list. Empty when none.
std::string findExecutable(const std::string& name, const std::string& path);

// Collects children started by spawnDetached when they end and reports their exit on a
// thread of its own. Destroying the reaper leaves children still running alone (they are
// never killed) and drops their reports.
class ChildReaper {
public:
    // The exit status, or -1 when the child was ended by a signal (or its status was lost).
    using Exit = std::function<void(int exitStatus)>;

    ChildReaper();
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // From any thread. `onExit` runs on the reaper's thread.
    void watch(pid_t pid, Exit onExit);

private:
    struct Child {
        int pidfd;  // -1: polled with waitpid
        Exit onExit;
    };
    void run();
    void wake();

    std::mutex mutex_;
    std::map<pid_t, Child> children_;
    bool stopping_ = false;
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace davezor
