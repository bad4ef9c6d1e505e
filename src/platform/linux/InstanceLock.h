#pragma once

#include <string>

namespace davezor {

// One running instance per user: an advisory lock (flock) on a file beside the user's data.
// The lock goes with the process, so a crash or kill -9 never leaves it stale; it is not
// inherited across exec.
class InstanceLock {
public:
    enum class State {
        acquired,  // this process is the one
        held,      // another process runs
        unavailable,  // no lock file could be opened (e.g. a read-only folder); not decided
    };

    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    int error() const { return error_; }  // errno when unavailable

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    int error_ = 0;
};

}  // namespace davezor
