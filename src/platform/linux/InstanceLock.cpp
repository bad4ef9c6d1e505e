/*
 * Tries once, without waiting, to lock a file, and holds the lock by keeping the descriptor open
 * as long as the object lives.
 */
#include "platform/linux/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "config/DefaultsStore.h"

namespace davezor {

InstanceLock::InstanceLock(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) makeMissingFolders(path.substr(0, slash));
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A folder the user made read-only still takes a lock on a file that is there.
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Only EWOULDBLOCK means another holder; other errors leave the state unavailable. errno is
    // saved before close, which may overwrite it.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            state_ = State::held;
        } else {
            error_ = errno;
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::acquired;
}

InstanceLock::~InstanceLock() {
    // Closing releases the lock; the file itself stays.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace davezor
