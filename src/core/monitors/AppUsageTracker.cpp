/*
 * Samples the front application on a repeating timer and credits each interval to the application
 * remembered from the sample before. Within a sample the old interval is settled first and the new
 * front application remembered afterwards; the reverse order would credit time to an application
 * that has only just come forward.
 */
#include "monitors/AppUsageTracker.h"

#include <algorithm>

#include "platform/SystemActivity.h"
#include "stats/StatsStore.h"

namespace davezor {

AppUsageTracker::AppUsageTracker(StatsStore& stats, const SystemActivity& activity,
                                 const Clock& clock, Scheduler& scheduler)
    : stats_(stats), activity_(activity), clock_(clock), scheduler_(scheduler) {}

void AppUsageTracker::start() {
    if (timer_) return;
    lastSample_ = clock_.now();
    timer_ = scheduler_.scheduleRepeating(sampleInterval, sampleTolerance,
                                          lifetime_.guard([this] { sample(); }));
}

void AppUsageTracker::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    forget();
}

void AppUsageTracker::forget() {
    lastBundleID_.reset();
    lastAppName_.reset();
}

void AppUsageTracker::sample() {
    const TimePoint now = clock_.now();
    const Duration elapsed = now - lastSample_.value_or(now);
    // Moved before any early return, so a sample that is not allowed still uses up its interval.
    lastSample_ = now;

    const auto allowed = shouldTrack;
    if (!allowed || !allowed()) {
        forget();
        return;
    }

    if (lastBundleID_ && lastAppName_) {
        // A clock set back gives 0.
        const Duration credit = std::clamp(elapsed, 0.0, maxCredit);
        // An elapsed time of 6 s is credited in full, 40 s as 15.
        if (credit > 0) stats_.addAppUsage(*lastBundleID_, *lastAppName_, credit);
    }

    const auto front = activity_.frontmostApplication();
    if (!front || !front->bundleIdentifier ||
        front->bundleIdentifier == activity_.ownBundleIdentifier()) {
        forget();
        return;
    }
    lastBundleID_ = front->bundleIdentifier;
    // Falling back to the identifier keeps both fields set together, which the credit step
    // requires.
    lastAppName_ = front->localizedName ? front->localizedName : front->bundleIdentifier;
}

}  // namespace davezor
