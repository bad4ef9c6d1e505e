#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "config/AppConfig.h"
#include "engine/EngineEnums.h"
#include "stats/StatsStore.h"

namespace davezor {

// The application's usage events. Each operation builds one event (unless stated) and hands
// it to AnalyticsSDK::shared(); with no shared client (analytics off) it does nothing at all.
struct VuvazavOvivizara {
    static constexpr const char* lastSnapshotDayKey = "analytics_last_snapshot_day";

    // At start-up of a reported launch.
    static void reportLaunchConfig(const AppConfig& config);
    // At most one "daily_snapshot" per history day: the latest one, once.
    static void reportDailySnapshot(const StatsStore::Snapshot& stats);

    static void breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds);
    static void breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                           double actualSeconds);
    // "start_now" without minutes, "extend" with them.
    static void headsUpAction(const std::string& action,
                              std::optional<std::int64_t> minutes = std::nullopt);
    static void advanceSkipUsed(std::int64_t leftToday);
    static void overtimeNudge(std::int64_t level, std::int64_t focusedMinutes);
    static void pauseToggled(bool paused);
    // Nothing means the cycle runs again. An application's name is never sent.
    static void autoPauseChanged(const std::optional<PauseReason>& reason);
    static void rhythmSwitched(const AppConfig& config);
    static void themeChanged(const std::string& themeID);
    // One "settings_changed" per compared setting that differs, in a fixed order.
    static void reportSettingsDiff(const AppConfig& from, const AppConfig& to);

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
};

}  // namespace davezor
