#pragma once

#include "analytics/AnalyticsSDK.h"
#include "platform/AnalyticsSink.h"

namespace davezor {

// The controller's usage events as product events on the analytics client. Without a
// client (no endpoint configured) every call does nothing and nothing is queued.
class ProductAnalyticsSink final : public AnalyticsSink {
public:
    ProductAnalyticsSink(AnalyticsSDK* sdk, bool reportLaunch)
        : sdk_(sdk), reportLaunch_(reportLaunch) {}

    bool shouldReportLaunch() const override { return reportLaunch_; }
    void start(bool reportLaunchEvents) override;
    void stop(Duration timeout) override;
    void reportLaunchConfig(const AppConfig& config) override;
    void reportDailySnapshot(const StatsStore::Snapshot& stats) override;
    void breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds) override;
    void breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                    double actualSeconds) override;
    void overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) override;
    void pauseToggled(bool paused) override;
    void autoPauseChanged(const std::optional<PauseReason>& reason) override;
    void advanceSkipUsed(std::int64_t leftToday) override;
    void rhythmSwitched(const AppConfig& config) override;
    void themeChanged(const std::string& themeID) override;
    void reportSettingsDiff(const AppConfig& from, const AppConfig& to) override;

private:
    AnalyticsSDK* sdk_;
    bool reportLaunch_;
};

}  // namespace davezor
