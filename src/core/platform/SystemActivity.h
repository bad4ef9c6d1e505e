#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ScreenRect.h"

namespace davezor {

using IdentifierSet = std::unordered_set<std::string>;

// One application as the system lists it. The identifier plays the part of a bundle
// identifier: a desktop entry id on Linux.
struct ApplicationInfo {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::int32_t processIdentifier = 0;
    bool isTerminated = false;

    bool operator==(const ApplicationInfo&) const = default;
};

// Where a window is: the outputs (screens, by name) it shows on, or its frame in global
// coordinates. Empty when the desktop does not tell.
struct WindowPlace {
    std::vector<std::string> outputs;
    std::optional<ScreenRect> frame;

    bool operator==(const WindowPlace&) const = default;
};

// An immutable list of running applications, in the system's order, with the set of
// their identifiers. Built once per refresh so that each question is cheap.
class RunningApplications {
public:
    RunningApplications() = default;
    explicit RunningApplications(std::vector<ApplicationInfo> list);

    const std::vector<ApplicationInfo>& list() const { return list_; }
    // Identifiers of every listed application, terminated ones included.
    const IdentifierSet& bundleIDs() const { return bundleIDs_; }

private:
    std::vector<ApplicationInfo> list_;
    IdentifierSet bundleIDs_;
};

// What the machine is doing right now, asked on the main thread once a second. Every
// answer comes from state the implementation keeps up to date or from a cheap local
// query: nothing here waits for a server.
class SystemActivity {
public:
    virtual ~SystemActivity() = default;

    // The application owning the active window; none when no window is active or the
    // desktop does not say.
    virtual std::optional<ApplicationInfo> frontmostApplication() const = 0;

    // Whether the front-most normal window of the process covers a whole display.
    virtual bool isFullScreen(std::int32_t pid) const = 0;

    // The current list; never null.
    virtual std::shared_ptr<const RunningApplications> runningApplications() const = 0;

    // The running instances of one identifier, with `isTerminated` as of now.
    virtual std::vector<ApplicationInfo> runningInstances(const std::string& bundleID) const;

    // Whether any recording stream is open on a real input device.
    virtual bool isMicrophoneInUse() const = 0;

    // This program's own identifier; none when it cannot be known.
    virtual std::optional<std::string> ownBundleIdentifier() const = 0;

    // Applications owning a managed window, one entry per identifier, this program
    // excluded: the candidates offered when the user adds to the pause list.
    virtual std::vector<ApplicationInfo> applicationsWithWindows() const = 0;

    // The name of a media player that reports itself playing, wherever it runs.
    virtual std::optional<std::string> playingMediaPlayerName() const { return std::nullopt; }

    // Where the window in front is, as far as the desktop tells.
    virtual WindowPlace frontWindowPlace() const { return {}; }

    // The first running, not terminated application whose identifier is in `ids`: its
    // name, or its identifier when it has none.
    std::optional<std::string> runningAppName(const IdentifierSet& ids) const;

    // The identifiers of all running applications.
    std::shared_ptr<const IdentifierSet> runningBundleIDs() const;

    // Whether the running identifiers and `ids` have a member in common.
    bool isAnyRunning(const IdentifierSet& ids) const;
};

}  // namespace davezor
