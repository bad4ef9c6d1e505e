#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/AppConfig.h"
#include "platform/SystemActivity.h"
#include "stats/StatsStore.h"
#include "text/Environment.h"
#include "ui/MenuBarPanelState.h"

namespace davezor {

class AppSettings;

// The sections of the settings window, in sidebar order.
enum class SettingsSection {
    general,
    rhythm,
    behavior,
    reminder,
    sound,
    appearance,
    smartPause,
    wellness,
    shortcuts,
    automation,
    stats,
    about
};

struct SettingsSectionInfo {
    SettingsSection section;
    std::string_view raw;
    std::string_view title;  // source texts
    std::string_view subtitle;
    std::string_view symbol;
};

const std::array<SettingsSectionInfo, 12>& settingsSections();
const SettingsSectionInfo& sectionInfo(SettingsSection section);
std::optional<SettingsSection> sectionFromRaw(std::string_view raw);

// The plain logic behind the settings window's editors. Functions on AppConfig change the
// record they are given; those on AppSettings make their change in one update.
namespace editing {

// --- Hours / minutes / seconds boxes -------------------------------------------------

struct DurationRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};

enum class DurationBox { hours, minutes, seconds };

struct DurationFields {
    bool showsHours = false;
    bool showsMinutes = false;
    bool showsSeconds = false;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;

    bool operator==(const DurationFields&) const = default;
};

std::int64_t clampToRange(std::int64_t seconds, DurationRange range);
// What the boxes show for `seconds` (first clamped to the range).
DurationFields durationFields(std::int64_t seconds, DurationRange range, bool allowsSeconds);
// The new total after typing `entered` into one box (a negative entry counts as 0), clamped
// to the range; nothing when it equals the current value (no write).
std::optional<std::int64_t> editDuration(std::int64_t seconds, DurationRange range, DurationBox box,
                                         std::int64_t entered);
// One stepper click (+1 or -1 as `direction`): the value moves by `step` and stays in range;
// nothing when it cannot move.
std::optional<std::int64_t> stepDuration(std::int64_t seconds, DurationRange range,
                                         std::int64_t step, int direction);
// The same for a plain count stepper (long breaks every n, daily advance-skip limit).
inline std::optional<std::int64_t> stepCount(std::int64_t value, DurationRange range,
                                             int direction) {
    return stepDuration(value, range, 1, direction);
}

// --- Minute chips, weekdays, work time ------------------------------------------------

// A chip click: removes the first occurrence (never the last entry), or adds and sorts.
std::vector<std::int64_t> toggledMinutes(std::vector<std::int64_t> list, std::int64_t minutes);
void toggleCustomBreak(AppSettings& settings, std::int64_t minutes);
void togglePostpone(AppSettings& settings, std::int64_t minutes);

// Monday (2) ... Saturday (7), then Sunday (1).
inline constexpr std::array<std::int64_t, 7> weekdayOrder{2, 3, 4, 5, 6, 7, 1};
inline constexpr std::array<std::string_view, 7> weekdayTitles{"一", "二", "三", "四",
                                                               "五", "六", "日"};
// Removes every occurrence of a listed day, else appends it (the list is not sorted).
std::vector<std::int64_t> toggledWeekday(std::vector<std::int64_t> days, std::int64_t day);
void toggleWorkDay(AppSettings& settings, std::int64_t day);

// A minute of the day with its hour or its minute replaced.
std::int64_t withHour(std::int64_t minuteOfDay, std::int64_t hour);
std::int64_t withMinute(std::int64_t minuteOfDay, std::int64_t minute);
// The end is not after the start: the working time runs past midnight.
inline bool crossesMidnight(std::int64_t start, std::int64_t end) {
    return end <= start;
}

// The wellness intervals are stored in minutes and edited as seconds.
std::int64_t minutesAsSeconds(std::int64_t minutes);
inline std::int64_t secondsAsMinutes(std::int64_t seconds) {
    return seconds / 60;
}

// --- Applications that pause reminders -----------------------------------------------

// Appends the entry and switches the list on, unless its id is already listed (then
// nothing changes). Returns whether it was added.
bool addPauseApp(AppConfig& config, const PauseApp& app);
void removePauseApp(AppConfig& config, const std::string& id);
void setPauseAppMode(AppConfig& config, const std::string& id, DeepFocusMode mode);
// The add menu's entries: applications with an identifier, named by their name (else the
// identifier), sorted by name in natural order.
std::vector<PauseApp> pauseAppCandidates(const std::vector<ApplicationInfo>& apps);
// Case-insensitive, runs of digits compared by value ("App 9" before "App 10").
bool naturalLess(std::string_view a, std::string_view b);

// --- Break messages -------------------------------------------------------------------

std::string messageAt(const AppConfig& config, std::int64_t index);
void setMessage(AppConfig& config, std::int64_t index, const std::string& text);
void removeMessage(AppConfig& config, std::int64_t index);

// --- Other small rules ----------------------------------------------------------------

// The language the configuration asks for is not the one this process speaks.
bool pendingRestart(AppLanguage configured, AppLanguage inEffect, const Environment& env);
// The range a duration field takes, for the note shown when a typed value was raised or
// lowered into it: "可设 5 分钟–2 小时".
std::string rangeText(std::int64_t lower, std::int64_t upper);
// A fraction as whole percent, truncated ("55%" for 0.555).
std::string percentText(double fraction);
// An automation can be tested once it has something to run.
bool canTestAutomation(std::string_view script);

}  // namespace editing

// --- What the statistics section shows --------------------------------------------------

struct TrendBar {
    std::string label;  // "3/7"
    double height = 2;  // in points, of `barHeight`
    std::string help;
};

struct SettingsStatTile {
    std::string title;
    std::string value;
    std::string symbol;
    std::string tint;  // "accent", "green", "blue", "orange", "red", "teal"
};

struct SettingsUsageBar {
    std::string label;
    double value = 0;
    double maxValue = 0;
    std::string trailing;
};

struct SettingsStatsView {
    std::int64_t score = 0;  // clamped to 0...100; 0 on a day that counts nothing yet
    ScoreTint scoreTint = ScoreTint::red;
    std::string scoreText;  // the figure in the ring, a dash on a day that counts nothing
    std::string scoreLabel;
    std::string breakdown;
    std::string sessions;
    bool hasChart = false;
    std::vector<TrendBar> trend;  // seven, one per calendar day up to today
    // The scale beside the bars: the figure at their full height and at half of it.
    std::string trendTop;
    std::string trendMiddle;
    std::vector<SettingsStatTile> today;   // six
    std::vector<SettingsUsageBar> usage;   // at most six
    std::vector<SettingsStatTile> totals;  // three
};

// "3/7" for "2026-03-07"; empty for a key of another shape.
std::string trendShortLabel(std::string_view dayKey);
// The figure at the chart's full height: the smallest round length (10 min, 20 min, 30 min,
// 1 h, 1.5 h, 2 h, 3 h, ...) that holds `longest`; `longest` itself past 24 h.
double trendScaleTop(double longest);
// A length in short: "30 分钟", "2 小时", "1 小时 30 分", "45 秒".
std::string compactLength(double seconds);
// Bars of `barHeight` points against trendScaleTop of the largest focus time, 2 at least.
std::vector<TrendBar> trendBars(const std::vector<StatsStore::DayRecord>& records,
                                double barHeight);
// The last `n` calendar days up to today, oldest first; a day without a record is an empty
// one. With a today key of another shape: the recorded days as they are.
std::vector<StatsStore::DayRecord> calendarDays(const StatsStore::Snapshot& snapshot, int n);
// The score ring's colour; the score is clamped first.
ScoreTint scoreRingTint(std::int64_t score);
// The fill of a usage bar as a share of the track (0...1) before the 2-point minimum.
double usageFraction(double value, double maxValue);

SettingsStatsView settingsStatsView(const StatsStore& stats, double trendBarHeight);

}  // namespace davezor
