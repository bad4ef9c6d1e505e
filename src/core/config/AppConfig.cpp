/*
 * Turns the settings record into JSON and back, and answers whether a moment falls in work hours
 * and which mode an application pauses with. Writing goes from encodeConfig through toJson to
 * text. Reading goes from decodeConfig through parseStoredRecord and configFromJson, which fills a
 * record of defaults with the members it can read; decodeConfig then replaces unusable durations,
 * so a caller of configFromJson alone gets those as stored. The member names are spelled out
 * separately for writing and reading and have to match, or a saved setting comes back as its
 * default.
 */
#include "config/AppConfig.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config/JsonRead.h"
#include "config/StoredJson.h"
#include "config/Theme.h"
#include "runtime/Calendar.h"

namespace davezor {

// Built on the first call and kept for the rest of the process, so the reference stays valid and
// an AppConfig made during static initialisation already finds the texts. A new AppConfig copies
// the list, so editing one record's messages leaves these as they are.
const std::vector<std::string>& defaultMessages() {
    static const std::vector<std::string> messages{
        "看向 6 米以外的地方，让睫状肌松一松",
        "闭上眼睛，深呼吸三次",
        "转一转肩膀，把背挺直",
        "眨眨眼，给眼球补一层泪膜",
        "站起来走两步，血液循环会更好",
        "喝口水，身体和眼睛都需要",
    };
    return messages;
}

// Gives themeID its initial value in a new AppConfig; asking the theme code for the id keeps it
// from being spelled out a second time here.
std::string AppConfig::defaultThemeID() {
    return ColorTheme::fallback().id;
}

// The offset is looked up for the moment asked about, not for now, so a moment beyond a daylight
// saving change is judged by its own local time.
bool AppConfig::isWithinWorkHours(TimePoint moment, const Clock& clock) const {
    return isWithinWorkHours(moment, clock.utcOffset(moment));
}

// Works in minutes since local midnight, with the start included and the end left out: for 540 to
// 1080, 09:00 (540) is inside and 18:00 (1080) is not. With work hours switched off the answer is
// true whatever the other fields hold; with them on and no day listed it is false.
bool AppConfig::isWithinWorkHours(TimePoint moment, std::int64_t utcOffset) const {
    if (!workHoursEnabled) return true;
    const CivilTime c = calendar::atOffset(moment, utcOffset);
    const std::int64_t t = c.hour * 60 + c.minute;
    // The numbers in workDays are compared directly with the calendar's weekday, so both have to
    // use the same numbering.
    const auto listed = [this](int weekday) {
        return std::find(workDays.begin(), workDays.end(), weekday) != workDays.end();
    };
    if (workStartMinute < workEndMinute) {
        return workStartMinute <= t && t < workEndMinute && listed(c.weekday);
    }
    // The period crosses midnight (start == end makes it a full day).
    if (t >= workStartMinute) return listed(c.weekday);
    // After midnight the period still belongs to the day it began on. With 1320 to 360 (22:00 to
    // 06:00), Tuesday 02:00 is minute 120, below both start and end, so Monday is the day that has
    // to be listed. Tuesday 12:00 is minute 720, before the start but past the end, so it is
    // outside. With equal start and end this test never holds, since a minute below the start is
    // then also below the end.
    if (t >= workEndMinute) return false;
    return listed(calendar::previousWeekday(c.weekday));
}

DeepFocusMode AppConfig::pauseModeFor(const std::string& appID) const {
    for (const auto& app : pauseApps) {
        if (app.id == appID) return app.mode;
    }
    return DeepFocusMode::foreground;
}

// The mode is stored as text rather than as its enum number, so reordering the enum does not
// change what stored records mean.
nlohmann::ordered_json toJson(const PauseApp& app) {
    nlohmann::ordered_json j;
    j["id"] = app.id;
    j["name"] = app.name;
    j["mode"] = std::string(rawValue(app.mode));
    return j;
}

// Fails only for a value that is not an object, and leaves `out` untouched then. Gaps are filled
// in: {"id": "x"} gives id and name "x" with mode foreground, and {} gives an entry whose id and
// name are empty.
bool pauseAppFromJson(const nlohmann::json& j, PauseApp& out) {
    using namespace jsonread;
    if (!j.is_object()) return false;
    PauseApp app;
    const auto id = string(j, "id");
    app.id = id.value_or("");
    // The id has to be set before this, since it stands in for a missing name.
    app.name = string(j, "name").value_or(app.id);
    app.mode = option<DeepFocusMode>(j, "mode").value_or(DeepFocusMode::foreground);
    out = std::move(app);
    return true;
}

namespace {

template <class E>
std::string raw(E e) {
    return std::string(rawValue(e));
}

}  // namespace

// ordered_json keeps insertion order, so the order of these lines is the order of the stored text.
// A new setting needs a line here and one in configFromJson.
nlohmann::ordered_json toJson(const AppConfig& c) {
    nlohmann::ordered_json j;
    j["isEnabled"] = c.isEnabled;
    j["launchAtLogin"] = c.launchAtLogin;
    j["menuBarStyle"] = raw(c.menuBarStyle);
    j["showIconInMenuBar"] = c.showIconInMenuBar;
    j["language"] = raw(c.language);
    j["activeRhythmID"] = c.activeRhythmID;
    j["focusSeconds"] = c.focusSeconds;
    j["breakSeconds"] = c.breakSeconds;
    j["longBreakEnabled"] = c.longBreakEnabled;
    j["longBreakSeconds"] = c.longBreakSeconds;
    j["longBreaksEvery"] = c.longBreaksEvery;
    // Started as an array so that an empty list is written as []; a default-made JSON value would
    // be written as null, which the is_array check on reading turns down.
    auto rhythms = nlohmann::ordered_json::array();
    for (const auto& r : c.savedRhythms) rhythms.push_back(toJson(r));
    j["savedRhythms"] = std::move(rhythms);
    j["skipDifficulty"] = raw(c.skipDifficulty);
    j["skipDelaySeconds"] = c.skipDelaySeconds;
    j["delayWhileTyping"] = c.delayWhileTyping;
    j["typingGraceSeconds"] = c.typingGraceSeconds;
    j["typingMaxWaitSeconds"] = c.typingMaxWaitSeconds;
    j["advanceSkipEnabled"] = c.advanceSkipEnabled;
    j["advanceSkipDailyLimit"] = c.advanceSkipDailyLimit;
    j["lockScreenOnBreak"] = c.lockScreenOnBreak;
    j["reminderStyle"] = raw(c.reminderStyle);
    j["headsUpLeadSeconds"] = c.headsUpLeadSeconds;
    j["headsUpDurationSeconds"] = c.headsUpDurationSeconds;
    j["floatingCountdown"] = c.floatingCountdown;
    j["floatingFollowsCursor"] = c.floatingFollowsCursor;
    j["floatingLeadSeconds"] = c.floatingLeadSeconds;
    j["overtimeNudgeEnabled"] = c.overtimeNudgeEnabled;
    j["themeID"] = c.themeID;
    j["customThemeCalm"] = c.customThemeCalm;
    j["customThemeHot"] = c.customThemeHot;
    j["customThemeBreakAccent"] = c.customThemeBreakAccent;
    j["backgroundKind"] = raw(c.backgroundKind);
    j["gradientID"] = c.gradientID;
    // On reading, the missing member leaves the optional empty, so "no image" survives a save and
    // load.
    if (c.customImagePath) j["customImagePath"] = *c.customImagePath;
    j["imageDimming"] = c.imageDimming;
    j["showMessage"] = c.showMessage;
    j["messages"] = c.messages;
    j["allowPostpone"] = c.allowPostpone;
    j["postponeMinutes"] = c.postponeMinutes;
    j["soundEnabled"] = c.soundEnabled;
    j["breakStartSound"] = c.breakStartSound;
    j["breakEndSound"] = c.breakEndSound;
    j["workHoursEnabled"] = c.workHoursEnabled;
    j["workDays"] = c.workDays;
    j["workStartMinute"] = c.workStartMinute;
    j["workEndMinute"] = c.workEndMinute;
    j["pauseWhenIdle"] = c.pauseWhenIdle;
    j["idleThresholdSeconds"] = c.idleThresholdSeconds;
    j["cooldownSeconds"] = c.cooldownSeconds;
    j["pauseOnFullscreen"] = c.pauseOnFullscreen;
    j["pauseForMeetings"] = c.pauseForMeetings;
    j["pauseForVideo"] = c.pauseForVideo;
    j["videoPauseMode"] = raw(c.videoPauseMode);
    j["pauseForScreenRecording"] = c.pauseForScreenRecording;
    j["pauseForAppsEnabled"] = c.pauseForAppsEnabled;
    auto apps = nlohmann::ordered_json::array();
    for (const auto& a : c.pauseApps) apps.push_back(toJson(a));
    j["pauseApps"] = std::move(apps);
    j["postureReminderEnabled"] = c.postureReminderEnabled;
    j["postureIntervalMinutes"] = c.postureIntervalMinutes;
    j["blinkReminderEnabled"] = c.blinkReminderEnabled;
    j["blinkIntervalMinutes"] = c.blinkIntervalMinutes;
    j["shortcutsEnabled"] = c.shortcutsEnabled;
    j["customBreakMinutes"] = c.customBreakMinutes;
    j["breakStartAutomation"] = raw(c.breakStartAutomation);
    j["breakStartScript"] = c.breakStartScript;
    j["breakEndAutomation"] = raw(c.breakEndAutomation);
    j["breakEndScript"] = c.breakEndScript;
    j["naturalBreakEnabled"] = c.naturalBreakEnabled;
    j["doNotDisturbMode"] = raw(c.doNotDisturbMode);
    return j;
}

std::string encodeConfig(const AppConfig& config) {
    // A string that is not valid UTF-8 is written with replacement characters rather
    // than failing the whole save.
    return toJson(config).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Members stand or fall one by one: {"focusSeconds": 900} gives 900 there and the default
// everywhere else, and unknown members are ignored. Ranges are not checked here.
std::optional<AppConfig> configFromJson(const nlohmann::json& j) {
    using namespace jsonread;
    if (!j.is_object()) return std::nullopt;
    AppConfig c;
    // The setters below assign only when the reader returns a value; that is how a missing member
    // keeps its default.
    auto setBool = [&](const char* name, bool& field) {
        if (auto v = boolean(j, name)) field = *v;
    };
    auto setInt = [&](const char* name, std::int64_t& field) {
        if (auto v = integer(j, name)) field = *v;
    };
    auto setString = [&](const char* name, std::string& field) {
        if (auto v = string(j, name)) field = std::move(*v);
    };
    auto setInts = [&](const char* name, std::vector<std::int64_t>& field) {
        if (auto v = integers(j, name)) field = std::move(*v);
    };
    // decltype(field) is a reference type here, so it is decayed to get the plain enum type that
    // option is asked for.
    auto setOption = [&](const char* name, auto& field) {
        using E = std::decay_t<decltype(field)>;
        if (auto v = option<E>(j, name)) field = *v;
    };

    setBool("isEnabled", c.isEnabled);
    setBool("launchAtLogin", c.launchAtLogin);
    setOption("menuBarStyle", c.menuBarStyle);
    setBool("showIconInMenuBar", c.showIconInMenuBar);
    setOption("language", c.language);
    setString("activeRhythmID", c.activeRhythmID);
    setInt("focusSeconds", c.focusSeconds);
    setInt("breakSeconds", c.breakSeconds);
    setBool("longBreakEnabled", c.longBreakEnabled);
    setInt("longBreakSeconds", c.longBreakSeconds);
    setInt("longBreaksEvery", c.longBreaksEvery);
    // The list is gathered apart and moved in only when complete: a single entry that
    // rhythmFromJson refuses drops the whole stored list and leaves the default, an empty one,
    // instead of a partial list.
    if (const auto* m = member(j, "savedRhythms"); m && m->is_array()) {
        std::vector<Rhythm> rhythms;
        bool ok = true;
        for (const auto& e : *m) {
            Rhythm r;
            if (!rhythmFromJson(e, r)) {
                ok = false;
                break;
            }
            rhythms.push_back(std::move(r));
        }
        if (ok) c.savedRhythms = std::move(rhythms);
    }
    setOption("skipDifficulty", c.skipDifficulty);
    setInt("skipDelaySeconds", c.skipDelaySeconds);
    setBool("delayWhileTyping", c.delayWhileTyping);
    setInt("typingGraceSeconds", c.typingGraceSeconds);
    setInt("typingMaxWaitSeconds", c.typingMaxWaitSeconds);
    setBool("advanceSkipEnabled", c.advanceSkipEnabled);
    setInt("advanceSkipDailyLimit", c.advanceSkipDailyLimit);
    setBool("lockScreenOnBreak", c.lockScreenOnBreak);
    setOption("reminderStyle", c.reminderStyle);
    setInt("headsUpLeadSeconds", c.headsUpLeadSeconds);
    setInt("headsUpDurationSeconds", c.headsUpDurationSeconds);
    setBool("floatingCountdown", c.floatingCountdown);
    setBool("floatingFollowsCursor", c.floatingFollowsCursor);
    setInt("floatingLeadSeconds", c.floatingLeadSeconds);
    setBool("overtimeNudgeEnabled", c.overtimeNudgeEnabled);
    setString("themeID", c.themeID);
    setString("customThemeCalm", c.customThemeCalm);
    setString("customThemeHot", c.customThemeHot);
    setString("customThemeBreakAccent", c.customThemeBreakAccent);
    setOption("backgroundKind", c.backgroundKind);
    setString("gradientID", c.gradientID);
    if (auto v = string(j, "customImagePath")) c.customImagePath = std::move(*v);
    if (auto v = number(j, "imageDimming")) c.imageDimming = *v;
    setBool("showMessage", c.showMessage);
    if (auto v = strings(j, "messages")) c.messages = std::move(*v);
    setBool("allowPostpone", c.allowPostpone);
    setInts("postponeMinutes", c.postponeMinutes);
    setBool("soundEnabled", c.soundEnabled);
    setString("breakStartSound", c.breakStartSound);
    setString("breakEndSound", c.breakEndSound);
    setBool("workHoursEnabled", c.workHoursEnabled);
    setInts("workDays", c.workDays);
    setInt("workStartMinute", c.workStartMinute);
    setInt("workEndMinute", c.workEndMinute);
    setBool("pauseWhenIdle", c.pauseWhenIdle);
    setInt("idleThresholdSeconds", c.idleThresholdSeconds);
    setInt("cooldownSeconds", c.cooldownSeconds);
    setBool("pauseOnFullscreen", c.pauseOnFullscreen);
    setBool("pauseForMeetings", c.pauseForMeetings);
    setBool("pauseForVideo", c.pauseForVideo);
    setOption("videoPauseMode", c.videoPauseMode);
    setBool("pauseForScreenRecording", c.pauseForScreenRecording);
    setBool("pauseForAppsEnabled", c.pauseForAppsEnabled);
    // All or nothing as for savedRhythms, but here an entry fails only when it is not an object:
    // [{"id": "a"}, 5] yields no applications, while [{"id": "a"}, {}] yields two.
    if (const auto* m = member(j, "pauseApps"); m && m->is_array()) {
        std::vector<PauseApp> apps;
        bool ok = true;
        for (const auto& e : *m) {
            PauseApp a;
            if (!pauseAppFromJson(e, a)) {
                ok = false;
                break;
            }
            apps.push_back(std::move(a));
        }
        if (ok) c.pauseApps = std::move(apps);
    }
    setBool("postureReminderEnabled", c.postureReminderEnabled);
    setInt("postureIntervalMinutes", c.postureIntervalMinutes);
    setBool("blinkReminderEnabled", c.blinkReminderEnabled);
    setInt("blinkIntervalMinutes", c.blinkIntervalMinutes);
    setBool("shortcutsEnabled", c.shortcutsEnabled);
    setInts("customBreakMinutes", c.customBreakMinutes);
    setOption("breakStartAutomation", c.breakStartAutomation);
    setString("breakStartScript", c.breakStartScript);
    setOption("breakEndAutomation", c.breakEndAutomation);
    setString("breakEndScript", c.breakEndScript);
    setBool("naturalBreakEnabled", c.naturalBreakEnabled);
    setOption("doNotDisturbMode", c.doNotDisturbMode);
    return c;
}

namespace {

// A stored duration of zero or less (a break every two seconds, a reminder that never
// waits) is unusable like a value of the wrong type: it takes its default. Short positive
// ones stay, since they are handy for trying things out. The cool-down may be zero.
void defaultUnusableDurations(AppConfig& c) {
    // A fresh record supplies the replacements, so the default values are written down only in the
    // member initialisers.
    const AppConfig d;
    // Pointers to members let one loop cover the fields. A new duration has to be added to this
    // list to be covered; counts such as longBreaksEvery and advanceSkipDailyLimit are not in it
    // and keep what was stored. A focusSeconds of -5 becomes 1200, one of 1 stays 1.
    for (auto field : {&AppConfig::focusSeconds, &AppConfig::breakSeconds,
                       &AppConfig::longBreakSeconds, &AppConfig::skipDelaySeconds,
                       &AppConfig::typingGraceSeconds, &AppConfig::typingMaxWaitSeconds,
                       &AppConfig::headsUpLeadSeconds, &AppConfig::headsUpDurationSeconds,
                       &AppConfig::floatingLeadSeconds, &AppConfig::idleThresholdSeconds,
                       &AppConfig::postureIntervalMinutes, &AppConfig::blinkIntervalMinutes}) {
        if (c.*field <= 0) c.*field = d.*field;
    }
    // 0 stays 0, while -1 becomes 60.
    if (c.cooldownSeconds < 0) c.cooldownSeconds = d.cooldownSeconds;
}

}  // namespace

// AppSettings::load takes nullopt for non-empty bytes as the sign of a damaged value and copies it
// aside, so an object with some unusable members must still give a record.
std::optional<AppConfig> decodeConfig(const std::string& bytes) {
    const auto j = parseStoredRecord(bytes);
    if (j.is_discarded()) return std::nullopt;
    auto config = configFromJson(j);
    if (config) defaultUnusableDurations(*config);
    return config;
}

}  // namespace davezor
