#include "platform/linux/system/ProcessScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace davezor {

namespace {

constexpr unsigned long kernelThreadFlag = 0x00200000;  // PF_KTHREAD

struct StatLine {
    char state = '?';
    unsigned long flags = 0;
};

// /proc/PID/stat: the fields after the command name in parentheses.
std::optional<StatLine> readStat(int dirFd, const char* pid) {
    char path[300];  // a name in /proc is at most 255 bytes
    std::snprintf(path, sizeof path, "%s/stat", pid);
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    if (p == nullptr || p[1] == '\0') return std::nullopt;
    p += 2;
    StatLine out;
    out.state = *p;
    // Field 3 is the state, field 9 the flags.
    int field = 3;
    const char* word = p;
    while (field < 9) {
        word = std::strchr(word, ' ');
        if (word == nullptr) return std::nullopt;
        ++word;
        ++field;
    }
    out.flags = std::strtoul(word, nullptr, 10);
    return out;
}

}  // namespace

ProcessScanner::ProcessScanner(Options options, std::shared_ptr<DesktopCatalog> catalog,
                               std::shared_ptr<const IdentityResolver> resolver)
    : options_(std::move(options)),
      catalog_(std::move(catalog)),
      resolver_(std::move(resolver)),
      list_(std::make_shared<RunningApplications>()) {
    refresh();  // the desktop entries and a first list, off the main thread
}

ProcessScanner::~ProcessScanner() = default;

std::shared_ptr<const RunningApplications> ProcessScanner::current() {
    std::lock_guard lock(mutex_);
    if (scansQueued_ == scansDone_ &&
        std::chrono::steady_clock::now() - takenAt_ > options_.maxAge) {
        queueScan();
    }
    return list_;
}

void ProcessScanner::setWindowClasses(std::unordered_map<std::int32_t, WindowClass> classes) {
    std::lock_guard lock(mutex_);
    windowClasses_ = std::move(classes);
}

void ProcessScanner::refresh() {
    std::lock_guard lock(mutex_);
    // A read under way may have started before whatever prompted this call: one more
    // queued behind it covers that; a second one waiting would add nothing.
    if (scansQueued_ - scansDone_ < 2) queueScan();
}

void ProcessScanner::queueScan() {
    ++scansQueued_;
    queue_.async([this] { scan(); });
}

bool ProcessScanner::waitForFreshList(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    // Reads run in order, so this one starts after the call and is done when the count
    // of finished reads reaches it.
    queueScan();
    const std::uint64_t target = scansQueued_;
    return scanned_.wait_for(lock, bound, [&] { return scansDone_ >= target; });
}

void ProcessScanner::scan() {
    catalog_->reloadIfChanged();
    const auto index = catalog_->current();
    const std::uint64_t generation = catalog_->generation();
    std::unordered_map<std::int32_t, WindowClass> windows;
    {
        std::lock_guard lock(mutex_);
        windows = windowClasses_;
    }

    std::vector<ApplicationInfo> list;
    std::unordered_map<std::int32_t, Known> seen;
    const int procFd = ::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = procFd >= 0 ? ::fdopendir(procFd) : nullptr;
    if (dir == nullptr && procFd >= 0) ::close(procFd);
    while (dir != nullptr) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9') continue;
        char* end = nullptr;
        const long pidLong = std::strtol(name, &end, 10);
        if (*end != '\0' || pidLong <= 0 || pidLong > INT32_MAX) continue;
        const auto pid = static_cast<std::int32_t>(pidLong);
        struct stat st {};
        if (::fstatat(procFd, name, &st, 0) != 0 || st.st_uid != options_.uid) continue;
        // A /proc/PID entry is made anew for each process, so its time tells a reused
        // pid from a known process without reading /proc/PID/stat, which is costly.
        const std::int64_t stamp =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        std::optional<WindowClass> window;
        if (auto it = windows.find(pid); it != windows.end()) window = it->second;

        Known k;
        if (auto it = known_.find(pid); it != known_.end() && it->second.stamp == stamp &&
                                        it->second.generation == generation &&
                                        it->second.window == window) {
            k = std::move(it->second);
        } else {
            const auto line = readStat(procFd, name);
            if (!line) continue;  // gone
            k = {stamp, generation, window, std::nullopt};
            // Kernel threads and zombies are remembered too, so they are not read again.
            const bool process =
                (line->flags & kernelThreadFlag) == 0 && line->state != 'Z' && line->state != 'X';
            if (process) k.identity = resolver_->resolve(pid, window, *index);
        }
        if (k.identity) {
            list.push_back({k.identity->identifier, k.identity->name, pid, false});
        }
        seen.emplace(pid, std::move(k));
    }
    if (dir != nullptr) ::closedir(dir);
    known_ = std::move(seen);
    std::sort(list.begin(), list.end(), [](const ApplicationInfo& a, const ApplicationInfo& b) {
        return a.processIdentifier < b.processIdentifier;
    });

    auto fresh = std::make_shared<const RunningApplications>(std::move(list));
    {
        std::lock_guard lock(mutex_);
        list_ = std::move(fresh);
        takenAt_ = std::chrono::steady_clock::now();
        ++scansDone_;
    }
    scanned_.notify_all();
}

}  // namespace davezor
