#include "platform/linux/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "config/DefaultsStore.h"

namespace davezor {

namespace {

// A folder only this user can write to: anything else could hold or replace the lock file.
bool privateFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return false;
    if (!makeMissingFolders(folder)) return false;
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 022) == 0;
}

}  // namespace

std::string InstanceLock::fallbackFile(const std::string& folder, const std::string& path) {
    // FNV-1a: the same on every build, so that versions side by side agree.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, "davezor-%016llx.lock", static_cast<unsigned long long>(hash));
    return folder + "/" + name;
}

InstanceLock::InstanceLock(const std::string& path, const std::string& fallbackFolder) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) makeMissingFolders(path.substr(0, slash));
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = errno;
        // A folder the user made read-only still takes a lock on a file that is there. When
        // there is none, the reason to tell is why it could not be made.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0 && errno != ENOENT) error_ = errno;
    }
    if (fd_ >= 0) {
        error_ = 0;
        lock(path);
        return;
    }
    if (!fallbackFolder.empty() && privateFolder(fallbackFolder)) {
        const std::string file = fallbackFile(fallbackFolder, path);
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            usesFallback_ = true;
            lock(file);
        }
    }
}

bool InstanceLock::lock(const std::string& file) {
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            state_ = State::held;
            lockFile_ = file;
        } else if (error_ == 0) {
            error_ = errno;
        }
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    state_ = State::acquired;
    lockFile_ = file;
    return true;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace davezor
