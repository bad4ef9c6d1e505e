#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "runtime/Clock.h"
#include "stats/StatsStore.h"

namespace davezor {

// Every usage event the application reports, and the uploader's start and stop. The program
// hands one sink to the controller and the shell: the product events on the analytics
// client (VuvazavOvivizara), or NullAnalyticsSink when analytics is off.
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
    // The heads-up card's own buttons: "start_now" without minutes, "extend" with them.
    virtual void headsUpAction(const std::string& action,
                               std::optional<std::int64_t> minutes = std::nullopt) = 0;
    virtual void overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) = 0;
    virtual void pauseToggled(bool paused) = 0;
    // None: the cycle runs again.
    virtual void autoPauseChanged(const std::optional<PauseReason>& reason) = 0;
    virtual void advanceSkipUsed(std::int64_t leftToday) = 0;
    virtual void rhythmSwitched(const AppConfig& config) = 0;
    virtual void themeChanged(const std::string& themeID) = 0;
    virtual void reportSettingsDiff(const AppConfig& from, const AppConfig& to) = 0;
};

// Analytics off (no endpoint configured): nothing is started, queued or sent.
class NullAnalyticsSink final : public AnalyticsSink {
public:
    bool shouldReportLaunch() const override { return false; }
    void start(bool) override {}
    void stop(Duration) override {}
    void reportLaunchConfig(const AppConfig&) override {}
    void reportDailySnapshot(const StatsStore::Snapshot&) override {}
    void breakStarted(BreakKind, BreakTrigger, double) override {}
    void breakEnded(BreakOutcome, BreakKind, double, double) override {}
    void headsUpAction(const std::string&, std::optional<std::int64_t>) override {}
    void overtimeNudge(std::int64_t, std::int64_t) override {}
    void pauseToggled(bool) override {}
    void autoPauseChanged(const std::optional<PauseReason>&) override {}
    void advanceSkipUsed(std::int64_t) override {}
    void rhythmSwitched(const AppConfig&) override {}
    void themeChanged(const std::string&) override {}
    void reportSettingsDiff(const AppConfig&, const AppConfig&) override {}
};

}  // namespace davezor
