// Every configuration member through the one member table: stored, read back and reported.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/VuvazavOvivizara.h"
#include "config/AppConfig.h"
#include "config/ConfigMembers.h"

using namespace davezor;
using Meta = AnalyticsEvent::Metadata;
using Diff = std::vector<std::pair<std::string, std::string>>;

namespace {

// Every member away from its default, written out by hand so that it does not depend on
// the table it checks.
AppConfig everyMemberChanged() {
    // A value here must differ from the default and also come back from decodeConfig() unchanged:
    // focusSeconds = 0 would be read as 1200 and break the round trip. The assignments follow the
    // key order of kChangedStored, so the two can be compared side by side. A new member needs a
    // line here, its text in the stored constants and a higher count in
    // EachMemberSurvivesOnItsOwn.
    AppConfig c;
    c.isEnabled = false;
    c.launchAtLogin = true;
    c.menuBarStyle = MenuBarStyle::minimal;
    c.showIconInMenuBar = false;
    c.language = AppLanguage::fr;
    c.activeRhythmID = "deep";
    c.focusSeconds = 3000;
    c.breakSeconds = 45;
    c.longBreakEnabled = true;
    c.longBreakSeconds = 600;
    c.longBreaksEvery = 4;
    // One full element, with each of its eight fields set, so the stored text shows the key every
    // field is written under. The default list is empty and would show none of them.
    c.savedRhythms = {Rhythm{"custom-1", "Mine", 900, 30, 240, 3, "leaf", true}};
    c.skipDifficulty = SkipDifficulty::hardcore;
    c.skipDelaySeconds = 9;
    c.delayWhileTyping = false;
    c.typingGraceSeconds = 3;
    c.typingMaxWaitSeconds = 45;
    c.advanceSkipEnabled = true;
    c.advanceSkipDailyLimit = 4;
    c.lockScreenOnBreak = true;
    c.reminderStyle = ReminderStyle::dim;
    c.headsUpLeadSeconds = 90;
    c.headsUpDurationSeconds = 20;
    c.floatingCountdown = false;
    c.floatingFollowsCursor = false;
    c.floatingLeadSeconds = 25;
    c.overtimeNudgeEnabled = false;
    c.themeID = "sunset";
    // Three different colours, so that two of these members crossed with each other would show up
    // in the stored text.
    c.customThemeCalm = "112233";
    c.customThemeHot = "445566";
    c.customThemeBreakAccent = "778899";
    c.backgroundKind = BreakBackgroundKind::image;
    // Changed although the background kind is now an image. The event tests expect "gradient_id"
    // to be "dusk" beside "background_kind" "image", so the gradient is reported whatever the kind
    // is.
    c.gradientID = "dusk";
    // At its default this member is not written at all: kDefaultStored has no "customImagePath"
    // key, while the empty scripts are stored as "". Only this record shows the key, and the space
    // in the path has to survive as it is.
    c.customImagePath = "/home/u/a b.png";
    c.imageDimming = 0.65;
    c.showMessage = false;
    // The second message holds quotation marks, which the encoder must escape: it is stored as
    // "\"quoted\"" and has to come back without the backslashes.
    c.messages = {"stretch", "\"quoted\""};
    c.allowPostpone = false;
    c.postponeMinutes = {2, 10};
    c.soundEnabled = false;
    c.breakStartSound = "Tink";
    c.breakEndSound = "Pop";
    c.workHoursEnabled = true;
    c.workDays = {1, 7};
    c.workStartMinute = 480;
    c.workEndMinute = 1020;
    c.pauseWhenIdle = false;
    c.idleThresholdSeconds = 300;
    // Zero is a real value here, unlike for the other durations in seconds. It has to be stored
    // and read back as 0, not replaced by the default of 60.
    c.cooldownSeconds = 0;
    c.pauseOnFullscreen = false;
    c.pauseForMeetings = false;
    c.pauseForVideo = false;
    c.videoPauseMode = VideoPauseMode::anywhere;
    c.pauseForScreenRecording = true;
    c.pauseForAppsEnabled = true;
    // The second app leaves its mode out and so takes the default of its type, which is stored as
    // "foreground". The first sets another mode, so both forms appear in kChangedStored. The two
    // entries are also what makes "pause_app_count" 2 in the events.
    c.pauseApps = {{"org.videolan.VLC", "VLC", DeepFocusMode::open}, {"mpv", "mpv"}};
    c.postureReminderEnabled = true;
    c.postureIntervalMinutes = 40;
    c.blinkReminderEnabled = true;
    c.blinkIntervalMinutes = 25;
    c.shortcutsEnabled = false;
    c.customBreakMinutes = {3};
    // Start and end get different kinds and different scripts, so that a mix-up between the two
    // pairs cannot pass unnoticed.
    c.breakStartAutomation = AutomationKind::appleScript;
    c.breakStartScript = "start.scpt";
    c.breakEndAutomation = AutomationKind::shortcut;
    c.breakEndScript = "notify-done";
    c.naturalBreakEnabled = false;
    c.doNotDisturbMode = DoNotDisturbMode::ignore;
    return c;
}

// What a fresh installation stores, and what the record above stores.
constexpr const char* kDefaultStored =
    R"({"isEnabled":true,"launchAtLogin":false,"menuBarStyle":"full","showIconInMenuBar":true,"language":"system","activeRhythmID":"balanced","focusSeconds":1200,"breakSeconds":20,"longBreakEnabled":false,"longBreakSeconds":300,"longBreaksEvery":3,"savedRhythms":[],"skipDifficulty":"balanced","skipDelaySeconds":5,"delayWhileTyping":true,"typingGraceSeconds":2,"typingMaxWaitSeconds":90,"advanceSkipEnabled":false,"advanceSkipDailyLimit":2,"lockScreenOnBreak":false,"reminderStyle":"both","headsUpLeadSeconds":60,"headsUpDurationSeconds":15,"floatingCountdown":true,"floatingFollowsCursor":true,"floatingLeadSeconds":15,"overtimeNudgeEnabled":true,"themeID":"dawn","customThemeCalm":"4D8CFF","customThemeHot":"FF5985","customThemeBreakAccent":"FFFFFF","backgroundKind":"gradient","gradientID":"aurora","imageDimming":0.4,"showMessage":true,"messages":["看向 6 米以外的地方，让睫状肌松一松","闭上眼睛，深呼吸三次","转一转肩膀，把背挺直","眨眨眼，给眼球补一层泪膜","站起来走两步，血液循环会更好","喝口水，身体和眼睛都需要"],"allowPostpone":true,"postponeMinutes":[1,5,15],"soundEnabled":true,"breakStartSound":"Glass","breakEndSound":"Ping","workHoursEnabled":false,"workDays":[2,3,4,5,6],"workStartMinute":540,"workEndMinute":1080,"pauseWhenIdle":true,"idleThresholdSeconds":120,"cooldownSeconds":60,"pauseOnFullscreen":true,"pauseForMeetings":true,"pauseForVideo":true,"videoPauseMode":"frontmostOnly","pauseForScreenRecording":false,"pauseForAppsEnabled":false,"pauseApps":[],"postureReminderEnabled":false,"postureIntervalMinutes":30,"blinkReminderEnabled":false,"blinkIntervalMinutes":15,"shortcutsEnabled":true,"customBreakMinutes":[1,5,10,15],"breakStartAutomation":"off","breakStartScript":"","breakEndAutomation":"off","breakEndScript":"","naturalBreakEnabled":true,"doNotDisturbMode":"quiet"})";
// Compared as a whole string, so key order, spacing and number format count as well as the values:
// 0.65 must not become 0.650000. The keys stand in the order of the record above, not sorted, and
// enumerations are stored by name. It has one key more than kDefaultStored, "customImagePath".
constexpr const char* kChangedStored =
    R"({"isEnabled":false,"launchAtLogin":true,"menuBarStyle":"minimal","showIconInMenuBar":false,"language":"fr","activeRhythmID":"deep","focusSeconds":3000,"breakSeconds":45,"longBreakEnabled":true,"longBreakSeconds":600,"longBreaksEvery":4,"savedRhythms":[{"id":"custom-1","name":"Mine","focusSeconds":900,"breakSeconds":30,"longBreakSeconds":240,"longBreaksEvery":3,"symbol":"leaf","isCustom":true}],"skipDifficulty":"hardcore","skipDelaySeconds":9,"delayWhileTyping":false,"typingGraceSeconds":3,"typingMaxWaitSeconds":45,"advanceSkipEnabled":true,"advanceSkipDailyLimit":4,"lockScreenOnBreak":true,"reminderStyle":"dim","headsUpLeadSeconds":90,"headsUpDurationSeconds":20,"floatingCountdown":false,"floatingFollowsCursor":false,"floatingLeadSeconds":25,"overtimeNudgeEnabled":false,"themeID":"sunset","customThemeCalm":"112233","customThemeHot":"445566","customThemeBreakAccent":"778899","backgroundKind":"image","gradientID":"dusk","customImagePath":"/home/u/a b.png","imageDimming":0.65,"showMessage":false,"messages":["stretch","\"quoted\""],"allowPostpone":false,"postponeMinutes":[2,10],"soundEnabled":false,"breakStartSound":"Tink","breakEndSound":"Pop","workHoursEnabled":true,"workDays":[1,7],"workStartMinute":480,"workEndMinute":1020,"pauseWhenIdle":false,"idleThresholdSeconds":300,"cooldownSeconds":0,"pauseOnFullscreen":false,"pauseForMeetings":false,"pauseForVideo":false,"videoPauseMode":"anywhere","pauseForScreenRecording":true,"pauseForAppsEnabled":true,"pauseApps":[{"id":"org.videolan.VLC","name":"VLC","mode":"open"},{"id":"mpv","name":"mpv","mode":"foreground"}],"postureReminderEnabled":true,"postureIntervalMinutes":40,"blinkReminderEnabled":true,"blinkIntervalMinutes":25,"shortcutsEnabled":false,"customBreakMinutes":[3],"breakStartAutomation":"appleScript","breakStartScript":"start.scpt","breakEndAutomation":"shortcut","breakEndScript":"notify-done","naturalBreakEnabled":false,"doNotDisturbMode":"ignore"})";

// Checks writing and reading each against fixed text. A round trip alone would still pass if a key
// were renamed on both sides at once, yet settings stored under the old key would then no longer
// be found.
TEST(ConfigMembers, StoredFormsAreUnchanged) {
    EXPECT_EQ(encodeConfig(AppConfig{}), kDefaultStored);
    EXPECT_EQ(encodeConfig(everyMemberChanged()), kChangedStored);
    // decodeConfig() returns an optional, and an empty one equals no AppConfig, so a refused
    // document fails here as well as a wrong value.
    EXPECT_EQ(decodeConfig(kDefaultStored), AppConfig{});
    EXPECT_EQ(decodeConfig(kChangedStored), everyMemberChanged());
}

// Each member alone away from its default is stored under its own key and read back.
TEST(ConfigMembers, EachMemberSurvivesOnItsOwn) {
    // The changed record is only a source of values. Each pass copies one of them into a fresh
    // default record, so a failure names the single member at fault.
    const AppConfig defaults;
    const AppConfig changed = everyMemberChanged();
    std::size_t count = 0;
    // The lambda is generic because each entry's field points to a member of its own type. An
    // ASSERT in it returns from this one call only, so the remaining members are still checked;
    // counting comes first, so a member that fails is counted too.
    forEachConfigMember([&](const auto& m) {
        ++count;
        AppConfig one;
        one.*m.field = changed.*m.field;
        // A member added to the table needs a changed value above.
        ASSERT_NE(one, defaults) << m.name;
        const std::string stored = encodeConfig(one);
        const auto j = nlohmann::json::parse(stored);
        // The round trip below cannot see a wrong key as long as encoder and decoder agree on it.
        // This ties the stored key to the name in the table.
        EXPECT_TRUE(j.contains(m.name)) << m.name;
        EXPECT_EQ(decodeConfig(stored), one) << m.name;
        // And removed, it takes its default again without touching the others.
        auto without = j;
        without.erase(m.name);
        // All the other keys are still present with default values, so the result must equal a
        // default record. dump() writes the keys sorted, unlike encodeConfig(), so this also shows
        // that reading does not depend on key order.
        EXPECT_EQ(decodeConfig(without.dump()), defaults) << m.name;
    });
    // The number of assignments in everyMemberChanged(). A member dropped from the table is simply
    // not visited by the loop, so this count is what reveals it here.
    EXPECT_EQ(count, 68u);
}

// Durations of zero or less are unusable and take their default; the cool-down may be zero;
// every other integer is kept as stored.
TEST(ConfigMembers, OnlyDurationsHaveAFloor) {
    // Written out by hand, by stored key, rather than taken from the table, so the expectation
    // stays independent of the rule it checks. A new duration that must be above zero has to be
    // added here, or the test expects 0 and -1 to be kept.
    const std::set<std::string> positive = {
        "focusSeconds",         "breakSeconds",           "longBreakSeconds",
        "skipDelaySeconds",     "typingGraceSeconds",     "typingMaxWaitSeconds",
        "headsUpLeadSeconds",   "headsUpDurationSeconds", "floatingLeadSeconds",
        "idleThresholdSeconds", "postureIntervalMinutes", "blinkIntervalMinutes"};
    const AppConfig defaults;
    forEachConfigMember([&](const auto& m) {
        using T = typename std::decay_t<decltype(m)>::Type;
        // Other member types are skipped at compile time: the body assigns the field to an
        // integer, which would not compile for a string or a list.
        if constexpr (std::is_same_v<T, std::int64_t>) {
            for (const std::int64_t stored : {std::int64_t{-1}, std::int64_t{0}}) {
                // The braces make an object with a single key, such as {"focusSeconds":0}. Every
                // other member is missing from it, so decoding has to accept a partial document.
                const auto decoded = decodeConfig(nlohmann::json{{m.name, stored}}.dump());
                // An unusable number must not make the whole document fail: only that member falls
                // back. The check also guards the dereference below.
                ASSERT_TRUE(decoded) << m.name;
                std::int64_t expected = stored;
                // For example, focusSeconds stored as -1 or 0 is expected to be 1200, and
                // cooldownSeconds stored as -1 to be 60 but stored as 0 to stay 0. An integer
                // under neither condition keeps both -1 and 0.
                if (positive.count(m.name) != 0 ||
                    (std::string(m.name) == "cooldownSeconds" && stored < 0)) {
                    expected = defaults.*m.field;
                }
                EXPECT_EQ((*decoded).*m.field, expected) << m.name << " stored as " << stored;
            }
        }
    });
}

TEST(ConfigMembers, LaunchConfigEventFieldsAreUnchanged) {
    // The event uses its own snake_case names, not the stored keys: activeRhythmID appears as
    // "rhythm_id". All values are strings, with booleans as "true" or "false" and enumerations by
    // their stored names. The comparison is for the full set, so adding a field to the event fails
    // here until it is listed.
    EXPECT_EQ(VuvazavOvivizara::appConfigMetadata(AppConfig{}),
              (Meta{
                  {"advance_skip_enabled", "false"},
                  {"background_kind", "gradient"},
                  {"blink_reminder_enabled", "false"},
                  {"break_end_automation", "off"},
                  {"break_seconds", "20"},
                  {"break_start_automation", "off"},
                  {"floating_countdown", "true"},
                  {"focus_seconds", "1200"},
                  {"gradient_id", "aurora"},
                  {"launch_at_login", "false"},
                  {"long_break_enabled", "false"},
                  {"long_break_seconds", "300"},
                  {"long_breaks_every", "3"},
                  {"pause_app_count", "0"},
                  {"pause_for_apps_enabled", "false"},
                  {"pause_for_meetings", "true"},
                  {"pause_for_screen_recording", "false"},
                  {"pause_for_video", "true"},
                  {"pause_on_fullscreen", "true"},
                  {"pause_when_idle", "true"},
                  {"posture_reminder_enabled", "false"},
                  {"reminder_style", "both"},
                  {"rhythm_id", "balanced"},
                  {"shortcuts_enabled", "true"},
                  {"skip_difficulty", "balanced"},
                  {"sound_enabled", "true"},
                  {"theme_id", "dawn"},
                  {"work_hours_enabled", "false"},
              }));
    // The second record shows that each value follows the configuration and is not fixed. The
    // paused apps appear only as their number, "2", and the messages, script names and image path
    // set in the record do not appear at all.
    EXPECT_EQ(VuvazavOvivizara::appConfigMetadata(everyMemberChanged()),
              (Meta{
                  {"advance_skip_enabled", "true"},
                  {"background_kind", "image"},
                  {"blink_reminder_enabled", "true"},
                  {"break_end_automation", "shortcut"},
                  {"break_seconds", "45"},
                  {"break_start_automation", "appleScript"},
                  {"floating_countdown", "false"},
                  {"focus_seconds", "3000"},
                  {"gradient_id", "dusk"},
                  {"launch_at_login", "true"},
                  {"long_break_enabled", "true"},
                  {"long_break_seconds", "600"},
                  {"long_breaks_every", "4"},
                  {"pause_app_count", "2"},
                  {"pause_for_apps_enabled", "true"},
                  {"pause_for_meetings", "false"},
                  {"pause_for_screen_recording", "true"},
                  {"pause_for_video", "false"},
                  {"pause_on_fullscreen", "false"},
                  {"pause_when_idle", "false"},
                  {"posture_reminder_enabled", "true"},
                  {"reminder_style", "dim"},
                  {"rhythm_id", "deep"},
                  {"shortcuts_enabled", "false"},
                  {"skip_difficulty", "hardcore"},
                  {"sound_enabled", "false"},
                  {"theme_id", "sunset"},
                  {"work_hours_enabled", "true"},
              }));
}

// Every compared setting changed at once: one entry each, in the event's own order.
TEST(ConfigMembers, SettingsChangedKeysAndOrderAreUnchanged) {
    // Diff is a vector, so the order of the entries is part of what is checked. Each entry carries
    // the value of the second argument, the new configuration. Several members that also changed,
    // such as focusSeconds, language and themeID, are expected to leave no entry.
    EXPECT_EQ(VuvazavOvivizara::settingsDiff(AppConfig{}, everyMemberChanged()),
              (Diff{
                  {"is_enabled", "false"},
                  {"menu_bar_style", "minimal"},
                  {"show_icon_in_menu_bar", "false"},
                  {"skip_difficulty", "hardcore"},
                  {"reminder_style", "dim"},
                  {"background_kind", "image"},
                  {"gradient_id", "dusk"},
                  {"sound_enabled", "false"},
                  {"break_start_automation", "appleScript"},
                  {"break_end_automation", "shortcut"},
                  {"work_hours_enabled", "true"},
                  {"pause_when_idle", "false"},
                  {"pause_on_fullscreen", "false"},
                  {"pause_for_meetings", "false"},
                  {"pause_for_video", "false"},
                  {"pause_for_screen_recording", "true"},
                  {"pause_for_apps_enabled", "true"},
                  {"pause_app_count", "2"},
                  {"posture_reminder_enabled", "true"},
                  {"blink_reminder_enabled", "true"},
                  {"shortcuts_enabled", "false"},
                  {"lock_screen_on_break", "true"},
                  {"advance_skip_enabled", "true"},
                  {"floating_countdown", "false"},
                  {"overtime_nudge_enabled", "false"},
                  {"allow_postpone", "false"},
                  {"show_message", "false"},
                  {"long_break_enabled", "true"},
              }));
    // With the arguments swapped, the same keys come in the same order but with the default
    // values, for example "pause_app_count" goes back to "0". This shows that a setting is
    // reported when it returns to its default too.
    EXPECT_EQ(VuvazavOvivizara::settingsDiff(everyMemberChanged(), AppConfig{}),
              (Diff{
                  {"is_enabled", "true"},
                  {"menu_bar_style", "full"},
                  {"show_icon_in_menu_bar", "true"},
                  {"skip_difficulty", "balanced"},
                  {"reminder_style", "both"},
                  {"background_kind", "gradient"},
                  {"gradient_id", "aurora"},
                  {"sound_enabled", "true"},
                  {"break_start_automation", "off"},
                  {"break_end_automation", "off"},
                  {"work_hours_enabled", "false"},
                  {"pause_when_idle", "true"},
                  {"pause_on_fullscreen", "true"},
                  {"pause_for_meetings", "true"},
                  {"pause_for_video", "true"},
                  {"pause_for_screen_recording", "false"},
                  {"pause_for_apps_enabled", "false"},
                  {"pause_app_count", "0"},
                  {"posture_reminder_enabled", "false"},
                  {"blink_reminder_enabled", "false"},
                  {"shortcuts_enabled", "true"},
                  {"lock_screen_on_break", "false"},
                  {"advance_skip_enabled", "false"},
                  {"floating_countdown", "true"},
                  {"overtime_nudge_enabled", "true"},
                  {"allow_postpone", "true"},
                  {"show_message", "true"},
                  {"long_break_enabled", "false"},
              }));
    // Equal configurations give no entries. The changed record is used because its lists, strings
    // and enumerations are away from their defaults, so the result cannot come from comparing with
    // the defaults instead of the first argument.
    EXPECT_TRUE(VuvazavOvivizara::settingsDiff(everyMemberChanged(), everyMemberChanged()).empty());
}

}  // namespace
