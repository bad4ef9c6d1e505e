#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsSink.h"
#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "stats/StatsStore.h"

namespace davezor {

class AnalyticsSDK;

// The application's usage events, recorded on one analytics client. Each operation builds
// one event (unless stated) and hands it to the client. The program makes this sink only
// when analytics is on; NullAnalyticsSink stands in otherwise.
class VuvazavOvivizara final : public AnalyticsSink {
public:
    static constexpr const char* lastSnapshotDayKey = "analytics_last_snapshot_day";

    // `reportLaunch`: the launch gate's answer for this process.
    VuvazavOvivizara(AnalyticsSDK& sdk, bool reportLaunch)
        : sdk_(sdk), reportLaunch_(reportLaunch) {}

    bool shouldReportLaunch() const override { return reportLaunch_; }
    void start(bool reportLaunchEvents) override;
    void stop(Duration timeout) override;

    // At start-up of a reported launch.
    void reportLaunchConfig(const AppConfig& config) override;
    // At most one "daily_snapshot" per history day: the latest one, once.
    void reportDailySnapshot(const StatsStore::Snapshot& stats) override;

    void breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds) override;
    void breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                    double actualSeconds) override;
    // "start_now" without minutes, "extend" with them.
    void headsUpAction(const std::string& action,
                       std::optional<std::int64_t> minutes = std::nullopt) override;
    void advanceSkipUsed(std::int64_t leftToday) override;
    void overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) override;
    void pauseToggled(bool paused) override;
    // Nothing means the cycle runs again. An application's name is never sent.
    void autoPauseChanged(const std::optional<PauseReason>& reason) override;
    void rhythmSwitched(const AppConfig& config) override;
    void themeChanged(const std::string& themeID) override;
    // One "settings_changed" per compared setting that differs, in a fixed order.
    void reportSettingsDiff(const AppConfig& from, const AppConfig& to) override;

    // The metadata and values behind the operations above.
    static AnalyticsEvent::Metadata appConfigMetadata(const AppConfig& config);
    static AnalyticsEvent::Metadata dailySnapshotMetadata(const StatsStore::DayRecord& day);
    static AnalyticsEvent::Metadata rhythmMetadata(const AppConfig& config);
    // (key, new value) of each changed setting, in order.
    static std::vector<std::pair<std::string, std::string>> settingsDiff(const AppConfig& from,
                                                                         const AppConfig& to);
    // The reported spelling of a pause reason: "app" (without the name), "screen_recording",
    // "outside_work_hours", ..., "none" when there is none.
    static std::string_view pauseReasonValue(const std::optional<PauseReason>& reason);

    // Value forms: decimal integer; nearest integer, halves away from zero; "true"/"false".
    static std::string integer(std::int64_t value) { return std::to_string(value); }
    static std::string rounded(double value);
    static std::string boolean(bool value) { return value ? "true" : "false"; }

private:
    void send(std::string name, std::string category,
              std::optional<AnalyticsEvent::Metadata> metadata = std::nullopt,
              std::optional<double> duration = std::nullopt);

    AnalyticsSDK& sdk_;
    bool reportLaunch_;
};

}  // namespace davezor
