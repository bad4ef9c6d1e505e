#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "config/Options.h"
#include "config/Rhythm.h"
#include "runtime/Clock.h"

namespace davezor {

// One application whose presence pauses reminders.
struct PauseApp {
    std::string id;
    std::string name;
    DeepFocusMode mode = DeepFocusMode::foreground;

    bool operator==(const PauseApp&) const = default;
};

const std::vector<std::string>& defaultMessages();

// Every user setting. A plain value: copies are independent, equality is field-wise.
// The record enforces no ranges; each consumer applies its own floors.
struct AppConfig {
    bool isEnabled = true;
    bool launchAtLogin = false;
    MenuBarStyle menuBarStyle = MenuBarStyle::full;
    bool showIconInMenuBar = true;
    AppLanguage language = AppLanguage::system;
    std::string activeRhythmID = "balanced";
    std::int64_t focusSeconds = 1200;
    std::int64_t breakSeconds = 20;
    bool longBreakEnabled = false;
    std::int64_t longBreakSeconds = 300;
    std::int64_t longBreaksEvery = 3;
    std::vector<Rhythm> savedRhythms;
    SkipDifficulty skipDifficulty = SkipDifficulty::balanced;
    std::int64_t skipDelaySeconds = 5;
    bool delayWhileTyping = true;
    std::int64_t typingGraceSeconds = 2;
    std::int64_t typingMaxWaitSeconds = 90;
    bool advanceSkipEnabled = false;
    std::int64_t advanceSkipDailyLimit = 2;
    bool lockScreenOnBreak = false;
    ReminderStyle reminderStyle = ReminderStyle::both;
    std::int64_t headsUpLeadSeconds = 60;
    std::int64_t headsUpDurationSeconds = 15;
    bool floatingCountdown = true;
    bool floatingFollowsCursor = true;
    std::int64_t floatingLeadSeconds = 15;
    bool overtimeNudgeEnabled = true;
    std::string themeID = defaultThemeID();
    std::string customThemeCalm = "4D8CFF";
    std::string customThemeHot = "FF5985";
    std::string customThemeBreakAccent = "FFFFFF";
    BreakBackgroundKind backgroundKind = BreakBackgroundKind::gradient;
    std::string gradientID = "aurora";
    std::optional<std::string> customImagePath;
    double imageDimming = 0.4;
    bool showMessage = true;
    std::vector<std::string> messages = defaultMessages();
    bool allowPostpone = true;
    std::vector<std::int64_t> postponeMinutes{1, 5, 15};
    bool soundEnabled = true;
    std::string breakStartSound = "Glass";
    std::string breakEndSound = "Ping";
    bool workHoursEnabled = false;
    std::vector<std::int64_t> workDays{2, 3, 4, 5, 6};
    std::int64_t workStartMinute = 540;
    std::int64_t workEndMinute = 1080;
    bool pauseWhenIdle = true;
    std::int64_t idleThresholdSeconds = 120;
    std::int64_t cooldownSeconds = 60;
    bool pauseOnFullscreen = true;
    bool pauseForMeetings = true;
    bool pauseForVideo = true;
    VideoPauseMode videoPauseMode = VideoPauseMode::frontmostOnly;
    bool pauseForScreenRecording = false;
    bool pauseForAppsEnabled = false;
    std::vector<PauseApp> pauseApps;
    bool postureReminderEnabled = false;
    std::int64_t postureIntervalMinutes = 30;
    bool blinkReminderEnabled = false;
    std::int64_t blinkIntervalMinutes = 15;
    bool shortcutsEnabled = true;
    std::vector<std::int64_t> customBreakMinutes{1, 5, 10, 15};
    AutomationKind breakStartAutomation = AutomationKind::off;
    std::string breakStartScript;
    AutomationKind breakEndAutomation = AutomationKind::off;
    std::string breakEndScript;
    // Coming back after being away at least as long as the break due counts as that break.
    bool naturalBreakEnabled = true;
    // What the desktop's Do Not Disturb does to reminders.
    DoNotDisturbMode doNotDisturbMode = DoNotDisturbMode::quiet;

    bool operator==(const AppConfig&) const = default;

    // Id of the first built-in colour theme.
    static std::string defaultThemeID();

    // Whether reminders may run at the moment, in the clock's time zone.
    bool isWithinWorkHours(TimePoint moment, const Clock& clock) const;
    bool isWithinWorkHours(TimePoint moment, std::int64_t utcOffset) const;

    // Mode of the first listed application with that id, else `foreground`.
    DeepFocusMode pauseModeFor(const std::string& appID) const;
};

// Compact JSON with the members in declaration order; customImagePath only when set.
std::string encodeConfig(const AppConfig& config);
nlohmann::ordered_json toJson(const AppConfig& config);
nlohmann::ordered_json toJson(const PauseApp& app);

// Tolerant, member by member. nullopt only when the bytes are not a JSON object.
std::optional<AppConfig> decodeConfig(const std::string& bytes);
std::optional<AppConfig> configFromJson(const nlohmann::json& j);
bool pauseAppFromJson(const nlohmann::json& j, PauseApp& out);

}  // namespace davezor
