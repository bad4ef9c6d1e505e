#pragma once

#include <string>

namespace davezor {

// One running instance per user: an advisory lock (flock) on a file beside the user's data.
// The lock goes with the process, so a crash or kill -9 never leaves it stale; it is not
// inherited across exec.
//
// Where the file cannot be made there (a read-only folder without one yet), the lock is
// taken on a file in `fallbackFolder` named after the first path, so that instances of the
// same configuration still meet. That folder must be the user's own and writable by no one
// else (as $XDG_RUNTIME_DIR is); a missing one is made 0700.
class InstanceLock {
public:
    enum class State {
        acquired,  // this process is the one
        held,      // another process runs
        unavailable,  // no lock file could be opened (e.g. a read-only folder); not decided
    };

    explicit InstanceLock(const std::string& path, const std::string& fallbackFolder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // errno of the failure beside the files; 0 when the lock is there.
    int error() const { return error_; }
    // The file whose lock decided; empty when unavailable.
    const std::string& lockFile() const { return lockFile_; }
    bool usesFallback() const { return usesFallback_; }

    // The fallback file for `path` in `folder`.
    static std::string fallbackFile(const std::string& folder, const std::string& path);

private:
    bool lock(const std::string& file);

    int fd_ = -1;
    State state_ = State::unavailable;
    int error_ = 0;
    std::string lockFile_;
    bool usesFallback_ = false;
};

}  // namespace davezor
