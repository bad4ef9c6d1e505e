/*
 * Holds the logic behind a settings window: the section table, the edits its controls make to the
 * configuration, and the figures its statistics section shows. Edits work on plain values or an
 * AppConfig, and the few that take AppSettings run the same helpers inside a single update call.
 * Duration edits clamp first and return nothing when there is no change to store. On the
 * statistics side, settingsStatsView reads a StatsStore snapshot, calendarDays turns it into one
 * record per day, and trendBars scales those records with trendScaleTop, which also gives the
 * labels beside the chart.
 */
#include "ui/SettingsEditing.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "config/AppSettings.h"
#include "config/Trim.h"
#include "stats/StatsText.h"
#include "text/AppLanguage.h"
#include "text/Format.h"

namespace davezor {

const std::array<SettingsSectionInfo, 12>& settingsSections() {
    // Built on the first call and kept for the life of the process, so the references handed out
    // by this function and by sectionInfo stay valid. The "general" entry has to stay first,
    // because sectionInfo falls back to the front of the list.
    static const std::array<SettingsSectionInfo, 12> list{{
        {SettingsSection::general, "general", "通用", "开关、托盘显示与开机自启", "gearshape"},
        {SettingsSection::rhythm, "rhythm", "节奏", "专注多久、休息多久、什么时候长休息", "timer"},
        {SettingsSection::behavior, "behavior", "休息行为", "跳过难度、输入保护与强制手段",
         "hand.raised"},
        {SettingsSection::reminder, "reminder", "提醒", "休息前怎么提醒你，以及超时提醒", "bell"},
        {SettingsSection::sound, "sound", "声音", "休息开始与结束时的提示音", "speaker.wave.2"},
        {SettingsSection::appearance, "appearance", "外观", "主题配色，以及休息界面长什么样",
         "paintpalette"},
        {SettingsSection::smartPause, "smartPause", "智能暂停", "什么情况下不该打扰你",
         "wand.and.stars"},
        {SettingsSection::wellness, "wellness", "健康", "坐姿与眨眼的小提醒", "heart"},
        {SettingsSection::shortcuts, "shortcuts", "快捷键", "不用切回托盘也能操作", "command"},
        {SettingsSection::automation, "automation", "自动化", "休息开始与结束时触发脚本或快捷指令",
         "applescript"},
        {SettingsSection::stats, "stats", "统计", "评分、趋势与应用使用分布", "chart.bar"},
        {SettingsSection::about, "about", "关于", "版本与说明", "info.circle"},
    }};
    return list;
}

const SettingsSectionInfo& sectionInfo(SettingsSection section) {
    for (const auto& info : settingsSections()) {
        if (info.section == section) return info;
    }
    return settingsSections().front();
}

// An unknown name gives nothing rather than the first section, so the caller can tell a bad name
// from "general". The match is exact, including case.
std::optional<SettingsSection> sectionFromRaw(std::string_view raw) {
    for (const auto& info : settingsSections()) {
        if (info.raw == raw) return info.section;
    }
    return std::nullopt;
}

namespace editing {

std::int64_t clampToRange(std::int64_t seconds, DurationRange range) {
    // std::clamp is undefined when its upper bound is below its lower one, so an inverted range
    // collapses to its lower end: 50 in the range 60 to 10 gives 60.
    return std::clamp(seconds, range.lower, std::max(range.lower, range.upper));
}

DurationFields durationFields(std::int64_t seconds, DurationRange range, bool allowsSeconds) {
    const std::int64_t v = clampToRange(seconds, range);
    const std::int64_t upper = range.upper;
    DurationFields f;
    // The hours box appears only above one hour. With an upper limit of exactly 3600 the minutes
    // box has to reach 60 by itself, which is why the minutes below are not reduced modulo an hour
    // in that case.
    f.showsHours = upper > 3600;
    f.showsMinutes = !(upper <= 59 && allowsSeconds);
    f.showsSeconds = allowsSeconds;
    // Filled in whether or not the box is shown: at 3600 with an upper limit of 3600, hours is 1
    // and minutes is 60. The three figures add up to the value only when read together with the
    // shows flags.
    f.hours = v / 3600;
    f.minutes = upper <= 3600 ? v / 60 : (v % 3600) / 60;
    f.seconds = v % 60;
    return f;
}

std::optional<std::int64_t> editDuration(std::int64_t seconds, DurationRange range, DurationBox box,
                                         std::int64_t entered) {
    const std::int64_t v = clampToRange(seconds, range);
    // A negative upper limit would make the box limits below negative; with 0 they stay at 0 and
    // the final clamp settles the result.
    const std::int64_t upper = std::max(range.upper, std::int64_t{0});
    // Typed numbers can be anything; keep the arithmetic far from overflow.
    const std::int64_t n = std::clamp<std::int64_t>(entered, 0, std::int64_t{1} << 40);
    std::int64_t total = v;
    switch (box) {
        case DurationBox::hours:
            // Minutes and seconds are kept while the hours change. With an upper limit of 7200,
            // typing 3 over 1 h 30 min gives 2 * 3600 + 1800 = 9000, which the clamp at the end
            // lowers to 7200.
            total = std::min(n, upper / 3600) * 3600 + v % 3600;
            break;
        case DurationBox::minutes:
            if (upper <= 3600) {
                // Without an hours box the minutes count the whole length. Typing 60 over 90
                // seconds with an upper limit of 3600 gives 3600 + 30, then 3600 after the clamp.
                total = std::min(n, upper / 60) * 60 + v % 60;
            } else {
                // Capped at 59 so that a large entry cannot carry into the hours box: typing 75
                // over 1 h 10 min gives 1 h 59 min, range permitting.
                total = (v / 3600) * 3600 + std::min<std::int64_t>(n, 59) * 60 + v % 60;
            }
            break;
        case DurationBox::seconds:
            total = v - v % 60 + std::min<std::int64_t>(n, 59);
            break;
    }
    total = clampToRange(total, range);
    // Compared with the value passed in, not the clamped one, so a stored value outside the range
    // is still corrected: 10 in a range starting at 60 returns 60 even if the box's figure did not
    // change.
    if (total == seconds) return std::nullopt;
    return total;
}

std::optional<std::int64_t> stepDuration(std::int64_t seconds, DurationRange range,
                                         std::int64_t step, int direction) {
    const std::int64_t v = clampToRange(seconds, range);
    // A step of zero or less counts as 1, so a click still moves the value, and in the direction
    // asked for.
    const std::int64_t delta = std::max<std::int64_t>(step, 1);
    std::int64_t next = v;
    if (direction > 0) {
        // The last step is shortened to land on the limit: 100 with a step of 60 and an upper
        // limit of 120 becomes 120. Testing against the limit minus the step avoids computing a
        // sum past the limit.
        next = v > range.upper - delta ? range.upper : v + delta;
    } else if (direction < 0) {
        next = v < range.lower + delta ? range.lower : v - delta;
    }
    next = clampToRange(next, range);
    if (next == seconds) return std::nullopt;
    return next;
}

std::vector<std::int64_t> toggledMinutes(std::vector<std::int64_t> list, std::int64_t minutes) {
    const auto it = std::find(list.begin(), list.end(), minutes);
    if (it != list.end()) {
        // A list with one entry is returned unchanged, so switching off the last chip does
        // nothing. Removal leaves the order of the others alone; only adding sorts.
        if (list.size() > 1) list.erase(it);
        return list;
    }
    list.push_back(minutes);
    std::sort(list.begin(), list.end());
    return list;
}

void toggleCustomBreak(AppSettings& settings, std::int64_t minutes) {
    settings.update([minutes](AppConfig& c) {
        // The list is moved into the helper and its result assigned back within the same update,
        // so no other code in the callback may read the field in between.
        c.customBreakMinutes = toggledMinutes(std::move(c.customBreakMinutes), minutes);
    });
}

void togglePostpone(AppSettings& settings, std::int64_t minutes) {
    settings.update([minutes](AppConfig& c) {
        c.postponeMinutes = toggledMinutes(std::move(c.postponeMinutes), minutes);
    });
}

std::vector<std::int64_t> toggledWeekday(std::vector<std::int64_t> days, std::int64_t day) {
    if (std::find(days.begin(), days.end(), day) != days.end()) {
        // Unlike the minute lists, this one may become empty, and repeated entries of the day go
        // together; otherwise one click could leave the day still listed.
        std::erase(days, day);
    } else {
        days.push_back(day);
    }
    return days;
}

void toggleWorkDay(AppSettings& settings, std::int64_t day) {
    settings.update(
        [day](AppConfig& c) { c.workDays = toggledWeekday(std::move(c.workDays), day); });
}

namespace {

// Minute-of-day arithmetic on values that came from a file: keep it from overflowing.
std::int64_t tame(std::int64_t minuteOfDay) {
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    return std::clamp(minuteOfDay, -limit, limit);
}

}  // namespace

std::int64_t withHour(std::int64_t minuteOfDay, std::int64_t hour) {
    // The remainder modulo 60 is the minute to keep: 510 (8:30) with hour 17 gives 17 * 60 + 30 =
    // 1050.
    return std::clamp<std::int64_t>(hour, 0, 23) * 60 + tame(minuteOfDay) % 60;
}

std::int64_t withMinute(std::int64_t minuteOfDay, std::int64_t minute) {
    // Integer division drops the old minute: 510 (8:30) with minute 45 gives 480 + 45 = 525.
    return (tame(minuteOfDay) / 60) * 60 + std::clamp<std::int64_t>(minute, 0, 59);
}

std::int64_t minutesAsSeconds(std::int64_t minutes) {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 60;
    // Clamped before multiplying, because signed overflow is undefined; extreme values end up at
    // the largest multiple of 60 that fits.
    return std::clamp(minutes, -limit, limit) * 60;
}

bool addPauseApp(AppConfig& config, const PauseApp& app) {
    // Only the id decides. An entry with a known id but another name or mode does not replace the
    // listed one; the mode is changed through setPauseAppMode.
    const bool listed = std::any_of(config.pauseApps.begin(), config.pauseApps.end(),
                                    [&](const PauseApp& p) { return p.id == app.id; });
    if (listed) return false;
    config.pauseApps.push_back(app);
    config.pauseForAppsEnabled = true;
    return true;
}

void removePauseApp(AppConfig& config, const std::string& id) {
    // Leaves pauseForAppsEnabled as it is, even when the last entry goes.
    std::erase_if(config.pauseApps, [&](const PauseApp& p) { return p.id == id; });
}

void setPauseAppMode(AppConfig& config, const std::string& id, DeepFocusMode mode) {
    for (PauseApp& p : config.pauseApps) {
        if (p.id == id) {
            p.mode = mode;
            return;
        }
    }
}

// Walks both strings in step, comparing digit runs as numbers and other bytes in lower case. It
// has to stay a strict ordering, false for equal names both ways round, because pauseAppCandidates
// sorts with it.
bool naturalLess(std::string_view a, std::string_view b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto lower = [](char c) {
        // std::tolower is undefined for negative values other than EOF, and char may be signed, so
        // bytes of non-ASCII text have to pass through unsigned char.
        return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ie = i;
            std::size_t je = j;
            while (ie < a.size() && isDigit(a[ie])) ++ie;
            while (je < b.size() && isDigit(b[je])) ++je;
            // Compare by value: skip leading zeros, then the longer run is larger.
            std::size_t is = i;
            std::size_t js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // The trimming stops before the last digit, so "000" still leaves "0" to compare.
            // Comparing length and then text, without converting to an integer, means a digit run
            // of any length cannot overflow.
            const std::string_view na = a.substr(is, ie - is);
            const std::string_view nb = b.substr(js, je - js);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            // Equal values, such as "007" and "7", are skipped as a whole, and the text after them
            // decides.
            i = ie;
            j = je;
            continue;
        }
        const auto ca = lower(a[i]);
        const auto cb = lower(b[j]);
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    // What is left is compared, not the total lengths, since leading zeros may have moved the two
    // positions apart: "a007" comes before "a7b" because 0 bytes remain against 1. A string that
    // runs out first sorts first.
    return a.size() - i < b.size() - j;
}

std::vector<PauseApp> pauseAppCandidates(const std::vector<ApplicationInfo>& apps) {
    std::vector<PauseApp> out;
    for (const ApplicationInfo& app : apps) {
        // The identifier is what the pause list is keyed by, so an application without one cannot
        // be offered.
        if (!app.bundleIdentifier || app.bundleIdentifier->empty()) continue;
        const std::string& id = *app.bundleIdentifier;
        const bool named = app.localizedName && !app.localizedName->empty();
        out.push_back({id, named ? *app.localizedName : id, DeepFocusMode::foreground});
    }
    // Stable, so names that compare equal, for instance differing only in ASCII case, keep the
    // order in which they were passed in.
    std::stable_sort(out.begin(), out.end(), [](const PauseApp& x, const PauseApp& y) {
        return naturalLess(x.name, y.name);
    });
    return out;
}

std::string messageAt(const AppConfig& config, std::int64_t index) {
    // Checked while still signed; a negative index cast to size_t would turn into a huge one. Here
    // a bad index gives an empty string, while setMessage and removeMessage ignore it.
    if (index < 0 || index >= static_cast<std::int64_t>(config.messages.size())) return {};
    return config.messages[static_cast<std::size_t>(index)];
}

void setMessage(AppConfig& config, std::int64_t index, const std::string& text) {
    if (index < 0 || index >= static_cast<std::int64_t>(config.messages.size())) return;
    config.messages[static_cast<std::size_t>(index)] = text;
}

void removeMessage(AppConfig& config, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(config.messages.size())) return;
    config.messages.erase(config.messages.begin() + static_cast<std::ptrdiff_t>(index));
}

bool pendingRestart(AppLanguage configured, AppLanguage inEffect, const Environment& env) {
    return resolvedLanguage(configured, env) != inEffect;
}

std::string rangeText(std::int64_t lower, std::int64_t upper) {
    return stats::tr("可设 %@–%@", {compactLength(static_cast<double>(lower)),
                                    compactLength(static_cast<double>(upper))});
}

std::string percentText(double fraction) {
    // The clamp below does not catch NaN, and casting NaN to an integer is undefined. Infinities
    // become 0% here as well.
    if (!std::isfinite(fraction)) fraction = 0;
    // A hair of tolerance so that 0.29 shows as 29 rather than 28.999...
    const double scaled = std::clamp(fraction * 100 + 1e-9, -1e9, 1e9);
    return std::to_string(static_cast<std::int64_t>(std::trunc(scaled))) + "%";
}

bool canTestAutomation(std::string_view script) {
    return !config::trimWhitespace(script).empty();
}

}  // namespace editing

std::string trendShortLabel(std::string_view dayKey) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dash = dayKey.find('-', start);
        // On the last part dash is npos; the count is then larger than what remains, and substr
        // stops at the end of the key.
        parts.push_back(dayKey.substr(start, dash - start));
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // Only the number of parts and the digits of the last two are checked, not the year or whether
    // the date exists. "2026-03-07" splits into three parts, and parsing drops the zeros to give 3
    // and 7.
    if (parts.size() != 3) return {};
    const auto number = [](std::string_view s) -> std::optional<long> {
        // Nine digits fit a long even where it has 32 bits, so the loop below cannot overflow.
        if (s.empty() || s.size() > 9) return std::nullopt;
        long v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const auto month = number(parts[1]);
    const auto day = number(parts[2]);
    if (!month || !day) return {};
    // Month then day ("3/7") in Chinese, Japanese and English; each table orders them as
    // its language writes a short date ("7.3." in German, "7/3" in French and Spanish).
    return stats::tr("%@/%@", {std::to_string(*month), std::to_string(*day)});
}

double trendScaleTop(double longest) {
    static constexpr double steps[] = {600,   1200,  1800,  3600,  5400,  7200,  10800,
                                       14400, 21600, 28800, 36000, 43200, 57600, 86400};
    for (const double step : steps) {
        // Written as a negation so that NaN also stops at the first step. The result is therefore
        // at least 600, which lets trendBars divide by it even when nothing was recorded. A
        // longest of 5000 gives 5400.
        if (!(longest > step)) return step;
    }
    return longest;
}

std::string compactLength(double seconds) {
    // With 0.0 as the first argument std::max returns 0 for NaN too. Rounding comes before the
    // whole-hour test, so 3599.6 seconds reads as one hour.
    const auto whole = static_cast<std::int64_t>(std::llround(std::max(0.0, seconds)));
    if (whole >= 3600 && whole % 3600 == 0) {
        return stats::tr("%@ 小时", {std::to_string(whole / 3600)});
    }
    return Format::human(static_cast<double>(whole));
}

std::vector<TrendBar> trendBars(const std::vector<StatsStore::DayRecord>& records,
                                double barHeight) {
    double largest = 0;
    for (const auto& r : records) largest = std::max(largest, r.focusSeconds);
    const double top = trendScaleTop(largest);
    std::vector<TrendBar> out;
    for (const auto& r : records) {
        TrendBar bar;
        bar.label = trendShortLabel(r.dayKey);
        // With barHeight 100 and a top of 5400, 2700 seconds gives a height of 50. The inner max
        // keeps the clamp's bounds in order when barHeight is below 2.
        bar.height = std::clamp(r.focusSeconds * barHeight / top, 2.0, std::max(2.0, barHeight));
        bar.help = stats::tr("%@：专注 %@，评分 %@",
                             {r.dayKey, Format::human(r.focusSeconds), std::to_string(r.score)});
        out.push_back(std::move(bar));
    }
    return out;
}

namespace {

std::optional<std::chrono::sys_days> dayOf(std::string_view key) {
    int y = 0;
    unsigned m = 0, d = 0;
    char dash1 = 0, dash2 = 0;
    const std::string text(key);
    // The widths in the format are maximums, so "2026-3-7" would also yield five fields; the
    // length test rejects it, along with trailing text.
    if (std::sscanf(text.c_str(), "%4d%c%2u%c%2u", &y, &dash1, &m, &dash2, &d) != 5 ||
        dash1 != '-' || dash2 != '-' || text.size() != 10) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                          std::chrono::day{d}};
    // Rejects dates that fit the pattern but do not exist, such as 2026-02-30.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd};
}

std::string keyOf(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char out[16];
    // Zero padding matters: calendarDays looks records up by comparing this text with their keys.
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return out;
}

}  // namespace

std::vector<StatsStore::DayRecord> calendarDays(const StatsStore::Snapshot& snapshot, int n) {
    if (n < 1) return {};
    const auto today = dayOf(snapshot.today.dayKey);
    if (!today) {
        // Without a usable date the days cannot be counted back, so the newest n - 1 records stand
        // in. The minimum keeps the start iterator inside a shorter history.
        const std::size_t take = std::min(static_cast<std::size_t>(n - 1), snapshot.history.size());
        std::vector<StatsStore::DayRecord> out(
            snapshot.history.end() - static_cast<std::ptrdiff_t>(take), snapshot.history.end());
        out.push_back(snapshot.today);
        return out;
    }
    std::vector<StatsStore::DayRecord> out;
    for (int back = n - 1; back >= 1; --back) {
        StatsStore::DayRecord day;
        // Counted on calendar days, so month ends come out right: one day before 2026-03-01 is
        // 2026-02-28. For n = 7 the loop gives six days and today makes the seventh.
        day.dayKey = keyOf(*today - std::chrono::days{back});
        const auto found =
            std::find_if(snapshot.history.begin(), snapshot.history.end(),
                         [&](const StatsStore::DayRecord& r) { return r.dayKey == day.dayKey; });
        // A missing day still carries its key, so its bar keeps its place and label.
        out.push_back(found != snapshot.history.end() ? *found : day);
    }
    out.push_back(snapshot.today);
    return out;
}

ScoreTint scoreRingTint(std::int64_t score) {
    const std::int64_t s = std::clamp<std::int64_t>(score, 0, 100);
    // The bands are 85 and up green, 70 to 84 accent, 50 to 69 orange and below 50 red; orange is
    // what the three tests leave over.
    if (s > 84) return ScoreTint::green;
    if (s >= 70) return ScoreTint::accent;
    if (s < 50) return ScoreTint::red;
    return ScoreTint::orange;
}

double usageFraction(double value, double maxValue) {
    // The negated comparisons here and below also turn NaN into an empty bar, besides guarding the
    // division against zero.
    if (!(maxValue > 0)) return 0;
    const double ratio = value / maxValue;
    if (!(ratio > 0)) return 0;
    return std::min(ratio, 1.0);
}

SettingsStatsView settingsStatsView(const StatsStore& stats, double trendBarHeight) {
    const StatsStore::Snapshot& snap = stats.snapshot();
    const StatsStore::DayRecord& today = snap.today;
    const auto times = [](std::int64_t n) { return stats::tr("%@ 次", {std::to_string(n)}); };

    SettingsStatsView v;
    v.score = std::clamp<std::int64_t>(today.score, 0, 100);
    v.scoreTint = scoreRingTint(today.score);
    v.scoreText = std::to_string(v.score);
    v.scoreLabel = StatsStore::scoreLabel(today.score);
    // Overrides the values set just above, so it has to come after them. The tint is left as
    // computed from the score.
    if (StatsStore::countsNothing(today)) {
        v.score = 0;
        v.scoreText = "\u2014";
        v.scoreLabel = stats::tr("今天还没有记录");
    }
    v.breakdown = stats::tr("专注纪律 %@ + 休息依从 %@",
                            {StatsStore::disciplineText(today, stats.targetFocusSeconds()),
                             StatsStore::adherenceText(today)});
    v.sessions = stats::tr("中位专注 %@ · 最长 %@", {Format::human(today.medianSession()),
                                                     Format::human(today.longestSession())});
    v.hasChart = StatsStore::hasDataToChart(snap);
    const auto week = calendarDays(snap, 7);
    v.trend = trendBars(week, trendBarHeight);
    double longest = 0;
    for (const auto& day : week) longest = std::max(longest, day.focusSeconds);
    // Derived from the same week as the bars, so the labels match their scale. With a longest day
    // of 5000 seconds the top is 5400 and the middle 2700.
    const double scaleTop = trendScaleTop(longest);
    v.trendTop = compactLength(scaleTop);
    v.trendMiddle = compactLength(scaleTop / 2);
    v.today = {
        {stats::tr("专注"), Format::human(today.focusSeconds), "eye.fill", "accent"},
        {stats::tr("休息"), Format::human(today.breakSeconds), "cup.and.saucer.fill", "green"},
        {stats::tr("完整休息"), times(today.breaksCompleted), "checkmark.circle.fill", "blue"},
        {stats::tr("跳过"), times(today.breaksSkipped), "forward.end.fill", "orange"},
        {stats::tr("提前跳过"), times(today.advanceSkips), "forward.fill", "red"},
        {stats::tr("休息占比"), editing::percentText(stats.restRatio()), "chart.pie.fill", "teal"},
    };
    const auto apps = stats.topApps();
    // The first application's time serves as the full width for the whole list; the empty check is
    // needed because front() on an empty container is undefined.
    const double top = apps.empty() ? 0 : apps.front().seconds;
    for (std::size_t i = 0; i < apps.size() && i < 6; ++i) {
        v.usage.push_back({apps[i].name, apps[i].seconds, top, Format::human(apps[i].seconds)});
    }
    v.totals = {
        {stats::tr("总专注"), Format::human(snap.totalFocusSeconds), "hourglass", "accent"},
        {stats::tr("总休息"), Format::human(snap.totalBreakSeconds), "cup.and.saucer.fill",
         "green"},
        {stats::tr("总休息次数"), times(snap.totalBreaksCompleted), "checkmark.circle.fill",
         "blue"},
    };
    return v;
}

}  // namespace davezor
