#include "analytics/VuvazavOvivizara.h"

#include <cmath>

#include "analytics/AnalyticsSDK.h"
#include "config/Options.h"

namespace davezor {

namespace {

template <class E>
std::string raw(E value) {
    return std::string(rawValue(value));
}

std::string count(const std::vector<PauseApp>& apps) {
    return std::to_string(apps.size());
}

}  // namespace

void VuvazavOvivizara::send(std::string name, std::string category,
                            std::optional<AnalyticsEvent::Metadata> metadata,
                            std::optional<double> duration) {
    sdk_.track(sdk_.makeEvent(std::move(name), std::move(category), std::move(metadata), duration));
}

void VuvazavOvivizara::start(bool reportLaunchEvents) {
    sdk_.start(reportLaunchEvents);
}

void VuvazavOvivizara::stop(Duration timeout) {
    sdk_.stop(timeout);
}

std::string VuvazavOvivizara::rounded(double value) {
    if (!std::isfinite(value)) return "0";
    const double r = std::round(value);
    // Past the range of a 64-bit integer: saturate rather than overflow.
    if (r >= 9.2e18) return std::to_string(INT64_MAX);
    if (r <= -9.2e18) return std::to_string(INT64_MIN);
    return std::to_string(static_cast<std::int64_t>(r));
}

std::string_view VuvazavOvivizara::pauseReasonValue(const std::optional<PauseReason>& reason) {
    return reason ? pauseKindInfo(reason->kind).analyticsName : "none";
}

AnalyticsEvent::Metadata VuvazavOvivizara::appConfigMetadata(const AppConfig& c) {
    return {
        {"rhythm_id", c.activeRhythmID},
        {"focus_seconds", integer(c.focusSeconds)},
        {"break_seconds", integer(c.breakSeconds)},
        {"long_break_enabled", boolean(c.longBreakEnabled)},
        {"long_break_seconds", integer(c.longBreakSeconds)},
        {"long_breaks_every", integer(c.longBreaksEvery)},
        {"skip_difficulty", raw(c.skipDifficulty)},
        {"reminder_style", raw(c.reminderStyle)},
        {"floating_countdown", boolean(c.floatingCountdown)},
        {"theme_id", c.themeID},
        {"background_kind", raw(c.backgroundKind)},
        {"gradient_id", c.gradientID},
        {"sound_enabled", boolean(c.soundEnabled)},
        {"break_start_automation", raw(c.breakStartAutomation)},
        {"break_end_automation", raw(c.breakEndAutomation)},
        {"work_hours_enabled", boolean(c.workHoursEnabled)},
        {"pause_when_idle", boolean(c.pauseWhenIdle)},
        {"pause_on_fullscreen", boolean(c.pauseOnFullscreen)},
        {"pause_for_meetings", boolean(c.pauseForMeetings)},
        {"pause_for_video", boolean(c.pauseForVideo)},
        {"pause_for_screen_recording", boolean(c.pauseForScreenRecording)},
        {"pause_for_apps_enabled", boolean(c.pauseForAppsEnabled)},
        {"pause_app_count", count(c.pauseApps)},
        {"posture_reminder_enabled", boolean(c.postureReminderEnabled)},
        {"blink_reminder_enabled", boolean(c.blinkReminderEnabled)},
        {"shortcuts_enabled", boolean(c.shortcutsEnabled)},
        {"launch_at_login", boolean(c.launchAtLogin)},
        {"advance_skip_enabled", boolean(c.advanceSkipEnabled)},
    };
}

AnalyticsEvent::Metadata VuvazavOvivizara::dailySnapshotMetadata(const StatsStore::DayRecord& d) {
    return {
        {"day", d.dayKey},
        {"focus_seconds", rounded(d.focusSeconds)},
        {"break_seconds", rounded(d.breakSeconds)},
        {"breaks_completed", integer(d.breaksCompleted)},
        {"breaks_skipped", integer(d.breaksSkipped)},
        {"breaks_postponed", integer(d.breaksPostponed)},
        {"advance_skips", integer(d.advanceSkips)},
        {"sessions", std::to_string(d.sessionLengths.size())},
        {"longest_session_seconds", rounded(d.longestSession())},
        {"median_session_seconds", rounded(d.medianSession())},
        {"score", integer(d.score)},
    };
}

AnalyticsEvent::Metadata VuvazavOvivizara::rhythmMetadata(const AppConfig& c) {
    return {
        {"rhythm_id", c.activeRhythmID},
        {"focus_seconds", integer(c.focusSeconds)},
        {"break_seconds", integer(c.breakSeconds)},
        {"long_break_enabled", boolean(c.longBreakEnabled)},
    };
}

std::vector<std::pair<std::string, std::string>> VuvazavOvivizara::settingsDiff(
    const AppConfig& a, const AppConfig& b) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto check = [&](const char* key, bool changed, std::string value) {
        if (changed) out.emplace_back(key, std::move(value));
    };
#define DAVEZOR_BOOL(key, field) check(key, a.field != b.field, boolean(b.field))
#define DAVEZOR_ENUM(key, field) check(key, a.field != b.field, raw(b.field))
    DAVEZOR_BOOL("is_enabled", isEnabled);
    DAVEZOR_ENUM("menu_bar_style", menuBarStyle);
    DAVEZOR_BOOL("show_icon_in_menu_bar", showIconInMenuBar);
    DAVEZOR_ENUM("skip_difficulty", skipDifficulty);
    DAVEZOR_ENUM("reminder_style", reminderStyle);
    DAVEZOR_ENUM("background_kind", backgroundKind);
    check("gradient_id", a.gradientID != b.gradientID, b.gradientID);
    DAVEZOR_BOOL("sound_enabled", soundEnabled);
    DAVEZOR_ENUM("break_start_automation", breakStartAutomation);
    DAVEZOR_ENUM("break_end_automation", breakEndAutomation);
    DAVEZOR_BOOL("work_hours_enabled", workHoursEnabled);
    DAVEZOR_BOOL("pause_when_idle", pauseWhenIdle);
    DAVEZOR_BOOL("pause_on_fullscreen", pauseOnFullscreen);
    DAVEZOR_BOOL("pause_for_meetings", pauseForMeetings);
    DAVEZOR_BOOL("pause_for_video", pauseForVideo);
    DAVEZOR_BOOL("pause_for_screen_recording", pauseForScreenRecording);
    DAVEZOR_BOOL("pause_for_apps_enabled", pauseForAppsEnabled);
    check("pause_app_count", a.pauseApps.size() != b.pauseApps.size(), count(b.pauseApps));
    DAVEZOR_BOOL("posture_reminder_enabled", postureReminderEnabled);
    DAVEZOR_BOOL("blink_reminder_enabled", blinkReminderEnabled);
    DAVEZOR_BOOL("shortcuts_enabled", shortcutsEnabled);
    DAVEZOR_BOOL("lock_screen_on_break", lockScreenOnBreak);
    DAVEZOR_BOOL("advance_skip_enabled", advanceSkipEnabled);
    DAVEZOR_BOOL("floating_countdown", floatingCountdown);
    DAVEZOR_BOOL("overtime_nudge_enabled", overtimeNudgeEnabled);
    DAVEZOR_BOOL("allow_postpone", allowPostpone);
    DAVEZOR_BOOL("show_message", showMessage);
    DAVEZOR_BOOL("long_break_enabled", longBreakEnabled);
#undef DAVEZOR_BOOL
#undef DAVEZOR_ENUM
    return out;
}

void VuvazavOvivizara::reportLaunchConfig(const AppConfig& config) {
    send("app_config", "user_action", appConfigMetadata(config));
}

void VuvazavOvivizara::reportDailySnapshot(const StatsStore::Snapshot& stats) {
    if (stats.history.empty()) return;
    const StatsStore::DayRecord& day = stats.history.back();
    if (day.dayKey.empty()) return;
    DefaultsStore& defaults = sdk_.defaults();
    if (defaults.data(lastSnapshotDayKey) == day.dayKey) return;
    defaults.setData(lastSnapshotDayKey, day.dayKey);
    send("daily_snapshot", "performance", dailySnapshotMetadata(day));
}

void VuvazavOvivizara::breakStarted(BreakKind kind, BreakTrigger trigger, double plannedSeconds) {
    send("break_started", "user_action",
         AnalyticsEvent::Metadata{{"kind", std::string(caseName(kind))},
                                  {"trigger", std::string(caseName(trigger))},
                                  {"planned_seconds", rounded(plannedSeconds)}});
}

void VuvazavOvivizara::breakEnded(BreakOutcome outcome, BreakKind kind, double plannedSeconds,
                                  double actualSeconds) {
    send("break_ended", "user_action",
         AnalyticsEvent::Metadata{{"outcome", std::string(caseName(outcome))},
                                  {"kind", std::string(caseName(kind))},
                                  {"planned_seconds", rounded(plannedSeconds)},
                                  {"actual_seconds", rounded(actualSeconds)}},
         std::isfinite(actualSeconds) ? std::optional<double>(actualSeconds) : std::nullopt);
}

void VuvazavOvivizara::headsUpAction(const std::string& action,
                                     std::optional<std::int64_t> minutes) {
    AnalyticsEvent::Metadata metadata{{"action", action}};
    if (minutes) metadata.emplace("minutes", integer(*minutes));
    send("heads_up_action", "user_action", std::move(metadata));
}

void VuvazavOvivizara::advanceSkipUsed(std::int64_t leftToday) {
    send("advance_skip_used", "user_action",
         AnalyticsEvent::Metadata{{"left_today", integer(leftToday)}});
}

void VuvazavOvivizara::overtimeNudge(std::int64_t level, std::int64_t focusedMinutes) {
    send("overtime_nudge", "user_action",
         AnalyticsEvent::Metadata{{"level", integer(level)},
                                  {"focused_minutes", integer(focusedMinutes)}});
}

void VuvazavOvivizara::pauseToggled(bool paused) {
    send("pause_toggled", "user_action",
         AnalyticsEvent::Metadata{{"action", paused ? "pause" : "resume"}});
}

void VuvazavOvivizara::autoPauseChanged(const std::optional<PauseReason>& reason) {
    send("auto_pause_changed", "user_action",
         AnalyticsEvent::Metadata{{"reason", std::string(pauseReasonValue(reason))}});
}

void VuvazavOvivizara::rhythmSwitched(const AppConfig& config) {
    send("rhythm_switched", "user_action", rhythmMetadata(config));
}

void VuvazavOvivizara::themeChanged(const std::string& themeID) {
    send("theme_changed", "user_action", AnalyticsEvent::Metadata{{"theme_id", themeID}});
}

void VuvazavOvivizara::reportSettingsDiff(const AppConfig& from, const AppConfig& to) {
    for (auto& [key, value] : settingsDiff(from, to)) {
        send("settings_changed", "user_action",
             AnalyticsEvent::Metadata{{"key", std::move(key)}, {"value", std::move(value)}});
    }
}

}  // namespace davezor
