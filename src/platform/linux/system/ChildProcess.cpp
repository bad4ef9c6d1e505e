/*
 * Starts programs that run on their own and reports when they end. spawnDetached only launches and
 * returns a pid; passing that pid to ChildReaper::watch gets the child collected, since an ended
 * child stays a zombie until its parent waits for it. The reaper's single thread sleeps in poll on
 * an eventfd and the children's pidfds. The mutex guards the child map and the stop flag: watch
 * and the destructor change them under the lock, then write to the eventfd so that the thread
 * looks again.
 */
#include "platform/linux/system/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace davezor {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findExecutable(const std::string& name, const std::string& path) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    std::size_t start = 0;
    // The bound includes path.size() so that an empty last entry counts: "/bin:" gives "/bin",
    // then start = 5 equals the size and gives the current folder.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        // An empty entry means the current folder, as for the shell.
        std::string dir = path.substr(start, end - start);
        if (dir.empty()) dir.push_back('.');
        const std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

pid_t spawnDetached(const std::vector<std::string>& argv, bool searchPath) {
    if (argv.empty() || argv.front().empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // File actions run in the order they were added, so this closes everything from descriptor 3
    // up once 0 to 2 are on the null device.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked signal mask and ignored signals survive exec, so both are reset explicitly;
    // otherwise the program would inherit ours.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = -1;
    // glibc reports a failed exec as the result of the call itself.
    const int rc = searchPath ? ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                              : ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

ChildReaper::ChildReaper() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    thread_ = std::thread([this] { run(); });
}

// The flag is set before the wake, so the woken thread sees it at the top of its loop. Must not
// run inside an onExit callback, as the thread would then join itself. After the join the map
// needs no lock.
ChildReaper::~ChildReaper() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    for (auto& [pid, child] : children_) {
        if (child.pidfd >= 0) ::close(child.pidfd);
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ChildReaper::wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    // The write adds to a counter, so several wakes before the thread gets to run merge into one.
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void ChildReaper::watch(pid_t pid, Exit onExit) {
    if (pid <= 0) return;
    // Through syscall(): the glibc wrapper is not declared for C++ everywhere.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        children_[pid] = Child{fd, std::move(onExit)};
    }
    // The thread may be asleep on a list without this child. The wake also leads to a waitpid
    // pass, so a child that ended before watch() was called is still reported.
    wake();
}

void ChildReaper::run() {
    for (;;) {
        std::vector<pollfd> fds;
        bool polling = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
            fds.push_back({wakeFd_, POLLIN, 0});
            for (const auto& [pid, child] : children_) {
                if (child.pidfd >= 0) {
                    fds.push_back({child.pidfd, POLLIN, 0});
                } else {
                    polling = true;
                }
            }
        }
        // Without pidfds (old kernels) the children are polled a few times a second.
        const int n = ::poll(fds.data(), fds.size(), polling ? 200 : -1);
        if (n < 0 && errno != EINTR) return;
        // Entry 0 is the eventfd. Reading resets its counter; left unread, it would make every
        // later poll return at once.
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto r = ::read(wakeFd_, &count, sizeof count);
        }

        // Callbacks are gathered here and run after the lock is released, so that an onExit may
        // call watch(), which takes the same mutex.
        std::vector<std::pair<Exit, int>> ended;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = children_.begin(); it != children_.end();) {
                int status = 0;
                // Each watched pid is asked for by number, whatever woke the thread. Waiting for
                // any child would also take the status of children that other code waits for.
                const pid_t r = ::waitpid(it->first, &status, WNOHANG);
                if (r == 0 || (r < 0 && errno == EINTR)) {
                    ++it;
                    continue;
                }
                // r < 0: someone else collected it (or SIGCHLD is ignored); the status is lost.
                const int exitStatus = (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
                if (it->second.pidfd >= 0) ::close(it->second.pidfd);
                ended.emplace_back(std::move(it->second.onExit), exitStatus);
                it = children_.erase(it);
            }
        }
        for (auto& [onExit, status] : ended) {
            if (onExit) onExit(status);
        }
    }
}

}  // namespace davezor
