#include "config/StorageProblems.h"

#include <cstring>

namespace davezor {

StorageProblems::StorageProblems(std::function<void(const StorageProblem&)> onNew)
    : onNew_(std::move(onNew)) {}

bool StorageProblems::add(const StorageProblem& problem) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& p : seen_) {
            if (p.action == problem.action && p.path == problem.path) return false;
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
