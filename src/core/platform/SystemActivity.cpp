/*
 * Answers questions about running applications from the snapshot that runningApplications() hands
 * out. Each query holds that snapshot for its whole run, so the list and its identifier set agree.
 * The set is built once with the list and settles membership without a scan.
 */
#include "platform/SystemActivity.h"

#include <utility>

namespace davezor {

RunningApplications::RunningApplications(std::vector<ApplicationInfo> list)
    : list_(std::move(list)) {
    bundleIDs_.reserve(list_.size());
    for (const auto& app : list_) {
        if (app.bundleIdentifier) bundleIDs_.insert(*app.bundleIdentifier);
    }
}

std::vector<ApplicationInfo> SystemActivity::runningInstances(const std::string& bundleID) const {
    std::vector<ApplicationInfo> out;
    const auto running = runningApplications();
    // The set lookup spares scanning the list when no instance runs.
    if (!running->bundleIDs().contains(bundleID)) return out;
    for (const auto& app : running->list()) {
        if (app.bundleIdentifier == bundleID) out.push_back(app);
    }
    return out;
}

std::optional<std::string> SystemActivity::runningAppName(const IdentifierSet& ids) const {
    const auto running = runningApplications();
    for (const auto& app : running->list()) {
        if (app.isTerminated || !app.bundleIdentifier || !ids.contains(*app.bundleIdentifier)) {
            continue;
        }
        return app.localizedName ? app.localizedName : app.bundleIdentifier;
    }
    return std::nullopt;
}

std::shared_ptr<const IdentifierSet> SystemActivity::runningBundleIDs() const {
    auto running = runningApplications();
    // Shares ownership of the whole snapshot while pointing at its set, so the set outlives a
    // refresh.
    return {running, &running->bundleIDs()};
}

bool SystemActivity::isAnyRunning(const IdentifierSet& ids) const {
    const auto running = runningApplications();
    const IdentifierSet* small = &running->bundleIDs();
    const IdentifierSet* large = &ids;
    // Walks the smaller set: 3 ids against 200 running take at most 3 lookups.
    if (small->size() > large->size()) std::swap(small, large);
    for (const auto& id : *small) {
        if (large->contains(id)) return true;
    }
    return false;
}

}  // namespace davezor
