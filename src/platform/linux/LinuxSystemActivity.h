#pragma once

#include <memory>

#include "platform/SystemActivity.h"
#include "platform/linux/session/MprisPlayers.h"
#include "platform/linux/system/ProcessScanner.h"
#include "platform/linux/audio/PulseMicrophone.h"
#include "platform/linux/WindowSource.h"

namespace davezor {

// The probes on Linux, put together from their sources. Any part may be missing: its
// questions then get the quiet answer (nothing in front, nothing running, no microphone).
class LinuxSystemActivity final : public SystemActivity {
public:
    struct Parts {
        std::shared_ptr<WindowSource> windows;
        std::shared_ptr<ProcessScanner> processes;
        std::shared_ptr<PulseMicrophone> microphone;
        std::shared_ptr<MprisPlayers> players;
        std::optional<std::string> ownIdentifier;
    };

    explicit LinuxSystemActivity(Parts parts);
    ~LinuxSystemActivity() override;

    std::optional<ApplicationInfo> frontmostApplication() const override;
    bool isFullScreen(std::int32_t pid) const override;
    std::shared_ptr<const RunningApplications> runningApplications() const override;
    std::vector<ApplicationInfo> runningInstances(const std::string& bundleID) const override;
    bool isMicrophoneInUse() const override;
    std::optional<std::string> ownBundleIdentifier() const override { return parts_.ownIdentifier; }
    std::vector<ApplicationInfo> applicationsWithWindows() const override;
    std::optional<std::string> playingMediaPlayerName() const override;
    WindowPlace frontWindowPlace() const override;

    const Parts& parts() const { return parts_; }

private:
    Parts parts_;
    std::shared_ptr<const RunningApplications> empty_;
};

}  // namespace davezor
