#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/SystemActivity.h"
#include "platform/linux/system/AppIdentity.h"
#include "runtime/SerialQueue.h"

namespace davezor {

// The user's running applications, from /proc. The list is read on a thread of its own
// and kept; asking for it is a pointer copy. A read starts only when the kept list has
// grown older than `maxAge` and somebody asks, so nothing is read while no check needs it.
class ProcessScanner {
public:
    struct Options {
        std::filesystem::path procRoot = "/proc";
        uid_t uid = 0;
        std::chrono::milliseconds maxAge{3000};
    };

    ProcessScanner(Options options, std::shared_ptr<DesktopCatalog> catalog,
                   std::shared_ptr<const IdentityResolver> resolver);
    ~ProcessScanner();
    ProcessScanner(const ProcessScanner&) = delete;
    ProcessScanner& operator=(const ProcessScanner&) = delete;

    // The kept list (never null); starts a new read when it is stale.
    std::shared_ptr<const RunningApplications> current();

    // The window classes of processes that own windows: they name those processes the
    // same way the frontmost window does. Taken into account from the next read.
    void setWindowClasses(std::unordered_map<std::int32_t, WindowClass> classes);

    // Starts a read now, or right after the one under way.
    void refresh();
    // Waits (bounded) until a read that started after this call has finished.
    bool waitForFreshList(std::chrono::milliseconds bound);

private:
    struct Known {
        std::int64_t stamp = 0;
        std::uint64_t generation = 0;
        std::optional<WindowClass> window;
        std::optional<AppIdentity> identity;  // none: not an application process
    };

    void queueScan();  // with mutex_ held
    void scan();

    const Options options_;
    std::shared_ptr<DesktopCatalog> catalog_;
    std::shared_ptr<const IdentityResolver> resolver_;

    std::mutex mutex_;
    std::condition_variable scanned_;
    std::shared_ptr<const RunningApplications> list_;
    std::chrono::steady_clock::time_point takenAt_{};
    std::unordered_map<std::int32_t, WindowClass> windowClasses_;
    std::uint64_t scansQueued_ = 0;
    std::uint64_t scansDone_ = 0;

    // Worker only.
    std::unordered_map<std::int32_t, Known> known_;

    SerialQueue queue_;  // last: joined before the rest goes
};

}  // namespace davezor
