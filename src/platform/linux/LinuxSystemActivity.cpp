#include "platform/linux/LinuxSystemActivity.h"

#include <signal.h>

#include <cerrno>

namespace davezor {

LinuxSystemActivity::LinuxSystemActivity(Parts parts)
    : parts_(std::move(parts)), empty_(std::make_shared<RunningApplications>()) {
    if (parts_.windows && parts_.processes) {
        // Processes that own windows are named after their window class, as the
        // frontmost window is. A new window usually means a new application: read the
        // process list again now rather than when it grows old, so a listed application
        // pauses within a second of opening.
        auto update = [w = parts_.windows.get(), p = parts_.processes.get()] {
            p->setWindowClasses(w->windowClasses());
            p->refresh();
        };
        update();
        parts_.windows->setClientsChanged(update);
    }
}

LinuxSystemActivity::~LinuxSystemActivity() {
    if (parts_.windows) parts_.windows->setClientsChanged({});
}

std::optional<ApplicationInfo> LinuxSystemActivity::frontmostApplication() const {
    return parts_.windows ? parts_.windows->frontmost() : std::nullopt;
}

bool LinuxSystemActivity::isFullScreen(std::int32_t pid) const {
    return parts_.windows && parts_.windows->isFullScreen(pid);
}

std::shared_ptr<const RunningApplications> LinuxSystemActivity::runningApplications() const {
    return parts_.processes ? parts_.processes->current() : empty_;
}

std::vector<ApplicationInfo> LinuxSystemActivity::runningInstances(
    const std::string& bundleID) const {
    auto out = SystemActivity::runningInstances(bundleID);
    // The list may be a few seconds old: a process that has exited since is terminated.
    for (auto& app : out) {
        app.isTerminated = ::kill(app.processIdentifier, 0) != 0 && errno == ESRCH;
    }
    if (!out.empty() || !parts_.windows) return out;
    // A window the desktop lists is an application running, though no process may be
    // known by its name: a Wayland app id with no desktop entry is not its program's name,
    // and the chooser offers windows by that id.
    for (auto& app : parts_.windows->applicationsWithoutProcess()) {
        if (app.bundleIdentifier == bundleID) out.push_back(std::move(app));
    }
    return out;
}

bool LinuxSystemActivity::isMicrophoneInUse() const {
    return parts_.microphone && parts_.microphone->inUse();
}

std::vector<ApplicationInfo> LinuxSystemActivity::applicationsWithWindows() const {
    return parts_.windows ? parts_.windows->applicationsWithWindows()
                          : std::vector<ApplicationInfo>{};
}

WindowPlace LinuxSystemActivity::frontWindowPlace() const {
    return parts_.windows ? parts_.windows->frontPlace() : WindowPlace{};
}

std::optional<std::string> LinuxSystemActivity::playingMediaPlayerName() const {
    return parts_.players ? parts_.players->playingName() : std::nullopt;
}

}  // namespace davezor
