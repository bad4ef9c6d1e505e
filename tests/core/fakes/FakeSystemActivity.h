/*
 * Answers questions about the machine from fields that a test sets, and tallies the questions as
 * they come. The answers are independent of each other: the application in front need not be in
 * the running list. The setters leave the tallies alone, and resetCalls() zeroes them, so a test
 * can count one step by itself.
 */
#pragma once

#include <set>
#include <utility>

#include "platform/SystemActivity.h"

namespace davezor {

// A machine described by hand. Counts the questions asked, so a test can check that a
// decision asks only what it needs.
class FakeSystemActivity final : public SystemActivity {
public:
    // Questions about the own bundle identifier and the applications with windows are not tallied.
    struct Calls {
        int frontmost = 0;
        int fullScreen = 0;
        int running = 0;
        int instances = 0;
        int microphone = 0;
        int mediaPlayer = 0;
    };

    // The application in front; none for no active window.
    void setFrontmost(std::optional<ApplicationInfo> app) { frontmost_ = std::move(app); }
    // Kept per process, so several can be full screen at once and a change of the frontmost
    // application alters nothing here.
    void setFullScreen(std::int32_t pid, bool on) {
        if (on) {
            fullScreenPids_.insert(pid);
        } else {
            fullScreenPids_.erase(pid);
        }
    }
    void setRunning(std::vector<ApplicationInfo> list) {
        // Builds a new list and leaves the old one as it was, so a caller still holding the
        // earlier pointer keeps its snapshot.
        running_ = std::make_shared<const RunningApplications>(std::move(list));
    }
    void setMicrophoneInUse(bool on) { microphone_ = on; }
    void setOwnBundleIdentifier(std::optional<std::string> id) { own_ = std::move(id); }
    void setApplicationsWithWindows(std::vector<ApplicationInfo> list) {
        windowed_ = std::move(list);
    }
    void setPlayingMediaPlayer(std::optional<std::string> name) { player_ = std::move(name); }

    const Calls& calls() const { return calls_; }
    void resetCalls() { calls_ = {}; }

    std::optional<ApplicationInfo> frontmostApplication() const override {
        ++calls_.frontmost;
        return frontmost_;
    }
    bool isFullScreen(std::int32_t pid) const override {
        ++calls_.fullScreen;
        return fullScreenPids_.contains(pid);
    }
    std::shared_ptr<const RunningApplications> runningApplications() const override {
        ++calls_.running;
        return running_;
    }
    std::vector<ApplicationInfo> runningInstances(const std::string& bundleID) const override {
        ++calls_.instances;
        std::vector<ApplicationInfo> out;
        // Reads the list directly and not through runningApplications(), which would raise the
        // `running` tally too.
        for (const auto& app : running_->list()) {
            if (app.bundleIdentifier == bundleID) out.push_back(app);
        }
        return out;
    }
    bool isMicrophoneInUse() const override {
        ++calls_.microphone;
        return microphone_;
    }
    std::optional<std::string> ownBundleIdentifier() const override { return own_; }
    std::vector<ApplicationInfo> applicationsWithWindows() const override { return windowed_; }
    std::optional<std::string> playingMediaPlayerName() const override {
        ++calls_.mediaPlayer;
        return player_;
    }

private:
    std::optional<ApplicationInfo> frontmost_;
    std::set<std::int32_t> fullScreenPids_;
    // Starts as an empty list and not as null, because runningInstances() dereferences it without
    // a check.
    std::shared_ptr<const RunningApplications> running_ = std::make_shared<RunningApplications>();
    bool microphone_ = false;
    std::optional<std::string> own_ = std::string("com.davezor.menubar");
    std::vector<ApplicationInfo> windowed_;
    std::optional<std::string> player_;
    // Mutable because the const queries count themselves.
    mutable Calls calls_;
};

}  // namespace davezor
