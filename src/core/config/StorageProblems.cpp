#include "config/StorageProblems.h"

#include <cstring>
#include <string_view>

namespace davezor {

namespace {

// The file a problem is about. A copy kept aside is named after its original with a time
// stamp that changes with every attempt; all of them are the original's problem.
std::string_view fileOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto copy = path.find(".unreadable-", slash == std::string::npos ? 0 : slash + 1);
    return std::string_view(path).substr(0, copy);
}

}  // namespace

StorageProblems::StorageProblems(std::function<void(const StorageProblem&)> onNew)
    : onNew_(std::move(onNew)) {}

bool StorageProblems::add(const StorageProblem& problem) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& p : seen_) {
            if (p.action == problem.action && fileOf(p.path) == fileOf(problem.path)) return false;
        }
        seen_.push_back(problem);
    }
    if (onNew_) onNew_(problem);
    return true;
}

std::vector<StorageProblem> StorageProblems::all() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::string errorText(int error) {
    char buf[256];
    // GNU strerror_r answers a pointer that need not be buf.
    return ::strerror_r(error, buf, sizeof buf);
}

}  // namespace davezor
