#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "runtime/Clock.h"
#include "stats/StatsStore.h"

namespace davezor {

// Every usage event the application controller reports, and the uploader's start and stop.
// The program connects this to the analytics client and the product events; with analytics
// off every call does nothing.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;

    // Whether this launch reports its launch events (no developer flags or variables).
    virtual bool shouldReportLaunch() const = 0;
    // Points the uploader at the configured endpoint and starts it.
    virtual void start(bool reportLaunchEvents) = 0;
    // Records the quit event and waits up to `timeout` for a last upload.
    virtual void stop(Duration timeout) = 0;

    virtual void reportLaunchConfig(const AppConfig& config) = 0;
    virtual void reportDailySnapshot(const StatsStore::Snapshot& stats) = 0;

    virtual void breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds) = 0;
    virtual void breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                            double actualSeconds) = 0;
    virtual void overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) = 0;
    virtual void pauseToggled(bool paused) = 0;
    // None: the cycle runs again.
    virtual void autoPauseChanged(const std::optional<PauseReason>& reason) = 0;
    virtual void advanceSkipUsed(std::int64_t leftToday) = 0;
    virtual void rhythmSwitched(const AppConfig& config) = 0;
    virtual void themeChanged(const std::string& themeID) = 0;
    virtual void reportSettingsDiff(const AppConfig& from, const AppConfig& to) = 0;
};

}  // namespace davezor
