#pragma once

#include <tuple>

#include "config/AppConfig.h"

namespace davezor {

// How a member shows in the usage events: its key, whether the launch's "app_config" event
// carries it, and its place among the settings compared for "settings_changed" (that list
// has an order of its own, not the declaration order).
struct MemberReport {
    const char* key = nullptr;
    bool inLaunchConfig = false;
    int diffRank = -1;  // -1: changes to it are not reported
};

// What decoding a stored record does with a value out of range: it takes its default.
enum class MemberFloor {
    none,
    positive,     // zero or less is unusable (a break every 0 s)
    nonNegative,  // zero is a choice, less is not
};

// One member of AppConfig. How it is stored and read follows from its type (AppConfig.cpp),
// how it is reported as text too (VuvazavOvivizara.cpp).
template <class T>
struct ConfigMember {
    using Type = T;
    const char* name;  // the stored key
    T AppConfig::*field;
    MemberReport report{};
    MemberFloor floor = MemberFloor::none;
};

namespace configtable {

template <class T>
constexpr ConfigMember<T> member(const char* name, T AppConfig::*field, MemberReport report = {},
                                 MemberFloor floor = MemberFloor::none) {
    return {name, field, report, floor};
}
constexpr MemberReport launch(const char* key) {
    return {key, true, -1};
}
constexpr MemberReport diff(const char* key, int rank) {
    return {key, false, rank};
}
constexpr MemberReport both(const char* key, int rank) {
    return {key, true, rank};
}
constexpr MemberReport none{};
constexpr MemberFloor positive = MemberFloor::positive;

// Every member, in declaration order, which is also the stored order.
inline constexpr auto members = std::tuple{
    member("isEnabled", &AppConfig::isEnabled, diff("is_enabled", 0)),
    member("launchAtLogin", &AppConfig::launchAtLogin, launch("launch_at_login")),
    member("menuBarStyle", &AppConfig::menuBarStyle, diff("menu_bar_style", 1)),
    member("showIconInMenuBar", &AppConfig::showIconInMenuBar, diff("show_icon_in_menu_bar", 2)),
    member("language", &AppConfig::language),
    member("activeRhythmID", &AppConfig::activeRhythmID, launch("rhythm_id")),
    member("focusSeconds", &AppConfig::focusSeconds, launch("focus_seconds"), positive),
    member("breakSeconds", &AppConfig::breakSeconds, launch("break_seconds"), positive),
    member("longBreakEnabled", &AppConfig::longBreakEnabled, both("long_break_enabled", 27)),
    member("longBreakSeconds", &AppConfig::longBreakSeconds, launch("long_break_seconds"),
           positive),
    member("longBreaksEvery", &AppConfig::longBreaksEvery, launch("long_breaks_every")),
    member("savedRhythms", &AppConfig::savedRhythms),
    member("skipDifficulty", &AppConfig::skipDifficulty, both("skip_difficulty", 3)),
    member("skipDelaySeconds", &AppConfig::skipDelaySeconds, none, positive),
    member("delayWhileTyping", &AppConfig::delayWhileTyping),
    member("typingGraceSeconds", &AppConfig::typingGraceSeconds, none, positive),
    member("typingMaxWaitSeconds", &AppConfig::typingMaxWaitSeconds, none, positive),
    member("advanceSkipEnabled", &AppConfig::advanceSkipEnabled, both("advance_skip_enabled", 22)),
    member("advanceSkipDailyLimit", &AppConfig::advanceSkipDailyLimit),
    member("lockScreenOnBreak", &AppConfig::lockScreenOnBreak, diff("lock_screen_on_break", 21)),
    member("reminderStyle", &AppConfig::reminderStyle, both("reminder_style", 4)),
    member("headsUpLeadSeconds", &AppConfig::headsUpLeadSeconds, none, positive),
    member("headsUpDurationSeconds", &AppConfig::headsUpDurationSeconds, none, positive),
    member("floatingCountdown", &AppConfig::floatingCountdown, both("floating_countdown", 23)),
    member("floatingFollowsCursor", &AppConfig::floatingFollowsCursor),
    member("floatingLeadSeconds", &AppConfig::floatingLeadSeconds, none, positive),
    member("overtimeNudgeEnabled", &AppConfig::overtimeNudgeEnabled,
           diff("overtime_nudge_enabled", 24)),
    member("themeID", &AppConfig::themeID, launch("theme_id")),
    member("customThemeCalm", &AppConfig::customThemeCalm),
    member("customThemeHot", &AppConfig::customThemeHot),
    member("customThemeBreakAccent", &AppConfig::customThemeBreakAccent),
    member("backgroundKind", &AppConfig::backgroundKind, both("background_kind", 5)),
    member("gradientID", &AppConfig::gradientID, both("gradient_id", 6)),
    member("customImagePath", &AppConfig::customImagePath),  // stored only when set
    member("imageDimming", &AppConfig::imageDimming),
    member("showMessage", &AppConfig::showMessage, diff("show_message", 26)),
    member("messages", &AppConfig::messages),
    member("allowPostpone", &AppConfig::allowPostpone, diff("allow_postpone", 25)),
    member("postponeMinutes", &AppConfig::postponeMinutes),
    member("soundEnabled", &AppConfig::soundEnabled, both("sound_enabled", 7)),
    member("breakStartSound", &AppConfig::breakStartSound),
    member("breakEndSound", &AppConfig::breakEndSound),
    member("workHoursEnabled", &AppConfig::workHoursEnabled, both("work_hours_enabled", 10)),
    member("workDays", &AppConfig::workDays),
    member("workStartMinute", &AppConfig::workStartMinute),
    member("workEndMinute", &AppConfig::workEndMinute),
    member("pauseWhenIdle", &AppConfig::pauseWhenIdle, both("pause_when_idle", 11)),
    member("idleThresholdSeconds", &AppConfig::idleThresholdSeconds, none, positive),
    member("cooldownSeconds", &AppConfig::cooldownSeconds, none, MemberFloor::nonNegative),
    member("pauseOnFullscreen", &AppConfig::pauseOnFullscreen, both("pause_on_fullscreen", 12)),
    member("pauseForMeetings", &AppConfig::pauseForMeetings, both("pause_for_meetings", 13)),
    member("pauseForVideo", &AppConfig::pauseForVideo, both("pause_for_video", 14)),
    member("videoPauseMode", &AppConfig::videoPauseMode),
    member("pauseForScreenRecording", &AppConfig::pauseForScreenRecording,
           both("pause_for_screen_recording", 15)),
    member("pauseForAppsEnabled", &AppConfig::pauseForAppsEnabled,
           both("pause_for_apps_enabled", 16)),
    // Reported by its number of entries only.
    member("pauseApps", &AppConfig::pauseApps, both("pause_app_count", 17)),
    member("postureReminderEnabled", &AppConfig::postureReminderEnabled,
           both("posture_reminder_enabled", 18)),
    member("postureIntervalMinutes", &AppConfig::postureIntervalMinutes, none, positive),
    member("blinkReminderEnabled", &AppConfig::blinkReminderEnabled,
           both("blink_reminder_enabled", 19)),
    member("blinkIntervalMinutes", &AppConfig::blinkIntervalMinutes, none, positive),
    member("shortcutsEnabled", &AppConfig::shortcutsEnabled, both("shortcuts_enabled", 20)),
    member("customBreakMinutes", &AppConfig::customBreakMinutes),
    member("breakStartAutomation", &AppConfig::breakStartAutomation,
           both("break_start_automation", 8)),
    member("breakStartScript", &AppConfig::breakStartScript),
    member("breakEndAutomation", &AppConfig::breakEndAutomation, both("break_end_automation", 9)),
    member("breakEndScript", &AppConfig::breakEndScript),
    member("naturalBreakEnabled", &AppConfig::naturalBreakEnabled),
    member("doNotDisturbMode", &AppConfig::doNotDisturbMode),
};

}  // namespace configtable

inline constexpr std::size_t configMemberCount = std::tuple_size_v<decltype(configtable::members)>;

// Calls `f` with each ConfigMember in declaration order.
template <class F>
constexpr void forEachConfigMember(F&& f) {
    std::apply([&](const auto&... m) { (f(m), ...); }, configtable::members);
}

}  // namespace davezor
