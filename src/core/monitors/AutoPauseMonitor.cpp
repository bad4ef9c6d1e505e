/*
 * Polls for a reason to pause the cycle and reports a change only once two polls in a row agree on
 * it. poll() asks the `evaluate` callback, holds a differing answer as a candidate, and passes a
 * confirmed one to `onReasonChange`. resolveReason() keeps no state of its own: it derives one
 * answer from the configuration and the system's activity, and the order of its checks decides
 * which reason wins when several apply.
 */
#include "monitors/AutoPauseMonitor.h"

#include <string>
#include <utility>

#include "config/AppConfig.h"
#include "platform/ApplicationSets.h"
#include "platform/SystemActivity.h"
#include "text/L10n.h"

namespace davezor {

AutoPauseMonitor::AutoPauseMonitor(Scheduler& scheduler) : scheduler_(scheduler) {}

void AutoPauseMonitor::start() {
    if (timer_) return;
    timer_ = scheduler_.scheduleRepeating(pollInterval, pollTolerance,
                                          lifetime_.guard([this] { poll(); }));
    // This immediate poll counts as the first of the two, so a reason already present can be
    // reported on the first timer tick.
    poll();
}

void AutoPauseMonitor::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    clearCandidate();
    if (!currentReason_) return;
    // Cleared before the callback runs, and without the two-poll confirmation, because no further
    // poll will come.
    currentReason_.reset();
    if (auto report = onReasonChange) report(std::nullopt);
}

// Both fields go together: a count of 1 with no pending reason means that "no reason" is itself
// the candidate.
void AutoPauseMonitor::clearCandidate() {
    pendingReason_.reset();
    pendingCount_ = 0;
}

void AutoPauseMonitor::poll() {
    std::optional<PauseReason> answer;
    if (auto ask = evaluate) answer = ask();

    // A return to the reason in force drops the candidate: with none in force, the answers
    // meeting, none, meeting report nothing, and one more meeting is needed.
    if (answer == currentReason_) {
        clearCandidate();
        return;
    }
    if (answer) {
        if (pendingReason_ != answer) {
            pendingReason_ = answer;
            pendingCount_ = 1;
            return;
        }
    } else if (pendingReason_) {
        // Going back to no reason is confirmed like any other change.
        pendingReason_.reset();
        // Restarts at 1 for this poll; keeping the abandoned candidate's count would let a single
        // empty answer pass as confirmed.
        pendingCount_ = 1;
        return;
    }
    // Reached by a repeated answer, or by the first empty one when no candidate is held; the
    // latter only goes from 0 to 1 and waits for another poll.
    ++pendingCount_;
    if (pendingCount_ < 2) return;
    clearCandidate();
    currentReason_ = answer;
    if (auto report = onReasonChange) report(currentReason_);
}

std::optional<PauseReason> AutoPauseMonitor::resolveReason(const AppConfig& config,
                                                           const SystemActivity& activity,
                                                           const Clock& clock) {
    const auto front = activity.frontmostApplication();
    const std::optional<std::string> frontID = front ? front->bundleIdentifier : std::nullopt;

    // Our own windows in front (settings, panel) never pause anything. Two unknown
    // identifiers count as the same.
    if (frontID == activity.ownBundleIdentifier()) return std::nullopt;

    // Comes before the other checks, so outside work hours this reason hides a meeting or a listed
    // application.
    if (!config.isWithinWorkHours(clock.now(), clock)) return PauseReason::outsideWorkHours();

    if (config.pauseForAppsEnabled) {
        for (const PauseApp& entry : config.pauseApps) {
            if (entry.id.empty()) continue;
            bool running = false;
            for (const auto& instance : activity.runningInstances(entry.id)) {
                if (!instance.isTerminated) {
                    running = true;
                    break;
                }
            }
            if (!running) continue;
            // A mode whose condition is not met leaves only the switch, so later entries still get
            // their turn.
            switch (entry.mode) {
                case DeepFocusMode::open:
                    return PauseReason::app(entry.name);
                case DeepFocusMode::foreground:
                    if (frontID == entry.id) return PauseReason::app(entry.name);
                    break;
                case DeepFocusMode::foregroundFullscreen:
                    if (frontID == entry.id) {
                        // Asked afresh: the front may have changed since the first look.
                        const auto now = activity.frontmostApplication();
                        if (now && activity.isFullScreen(now->processIdentifier)) {
                            return PauseReason::app(entry.name);
                        }
                    }
                    break;
            }
        }
    }

    if (config.pauseForMeetings) {
        if (frontID && meetingBundleIDs().contains(*frontID)) return PauseReason::meeting();
        // Microphone use counts whichever application is in front, which also covers a call
        // running in the background.
        if (activity.isMicrophoneInUse()) return PauseReason::meeting();
    }

    if (config.pauseForVideo) {
        if (config.videoPauseMode == VideoPauseMode::anywhere) {
            if (auto name = activity.runningAppName(videoBundleIDs())) {
                return PauseReason::app(std::move(*name));
            }
            // Browsers and music players say on the session bus that they are playing.
            if (auto name = activity.playingMediaPlayerName()) {
                return PauseReason::app(std::move(*name));
            }
        } else if (frontID && videoBundleIDs().contains(*frontID)) {
            // `front` can be dereferenced here because `frontID` holds a value only when `front`
            // does.
            return PauseReason::app(front->localizedName ? *front->localizedName : L10n::t("应用"));
        }
    }

    if (config.pauseForScreenRecording && activity.isAnyRunning(screenRecordingBundleIDs())) {
        return PauseReason::screenRecording();
    }

    // Checked last, so a full-screen application matched above is reported by its more specific
    // reason.
    if (config.pauseOnFullscreen) {
        const auto now = activity.frontmostApplication();
        if (now && activity.isFullScreen(now->processIdentifier)) return PauseReason::fullscreen();
    }
    return std::nullopt;
}

}  // namespace davezor
