#include "config/AppConfig.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "config/ConfigMembers.h"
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

bool AppConfig::isWithinWorkHours(TimePoint moment, const Clock& clock) const {
    // The offset is the local time zone's lookup, asked once a second by the pause poll:
    // not without work hours.
    if (!workHoursEnabled) return true;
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

template <class>
[[maybe_unused]] inline constexpr bool noStoredForm = false;

// The stored form of a member, by its type: enumerations by their raw strings, an optional
// path only when set, lists of records as arrays of objects.
template <class T>
void store(nlohmann::ordered_json& j, const char* name, const T& value) {
    if constexpr (std::is_enum_v<T>) {
        j[name] = std::string(rawValue(value));
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value) j[name] = *value;
    } else if constexpr (std::is_same_v<T, std::vector<Rhythm>> ||
                         std::is_same_v<T, std::vector<PauseApp>>) {
        auto list = nlohmann::ordered_json::array();
        for (const auto& e : value) list.push_back(toJson(e));
        j[name] = std::move(list);
    } else {
        j[name] = value;
    }
}

// A list of records is taken whole or not at all.
template <class T, class Read>
void loadRecords(const nlohmann::json& j, const char* name, std::vector<T>& field, Read read) {
    const auto* m = jsonread::member(j, name);
    if (m == nullptr || !m->is_array()) return;
    std::vector<T> out;
    for (const auto& e : *m) {
        T record;
        if (!read(e, record)) return;
        out.push_back(std::move(record));
    }
    field = std::move(out);
}

// Reads a member when it is there with a usable value; otherwise the field keeps what it has.
template <class T>
void load(const nlohmann::json& j, const char* name, T& field) {
    using namespace jsonread;
    const auto take = [&field](auto v) {
        if (v) field = std::move(*v);
    };
    if constexpr (std::is_same_v<T, bool>) {
        take(boolean(j, name));
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        take(integer(j, name));
    } else if constexpr (std::is_same_v<T, double>) {
        take(number(j, name));
    } else if constexpr (std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::optional<std::string>>) {
        take(string(j, name));
    } else if constexpr (std::is_enum_v<T>) {
        take(option<T>(j, name));
    } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
        take(integers(j, name));
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        take(strings(j, name));
    } else if constexpr (std::is_same_v<T, std::vector<Rhythm>>) {
        loadRecords(j, name, field, rhythmFromJson);
    } else if constexpr (std::is_same_v<T, std::vector<PauseApp>>) {
        loadRecords(j, name, field, pauseAppFromJson);
    } else {
        static_assert(noStoredForm<T>, "a member type without a stored form");
    }
}

}  // namespace

nlohmann::ordered_json toJson(const AppConfig& c) {
    nlohmann::ordered_json j;
    forEachConfigMember([&](const auto& m) { store(j, m.name, c.*m.field); });
    return j;
}

std::string encodeConfig(const AppConfig& config) {
    // A string that is not valid UTF-8 is written with replacement characters rather
    // than failing the whole save.
    return toJson(config).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AppConfig> configFromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    AppConfig c;
    forEachConfigMember([&](const auto& m) { load(j, m.name, c.*m.field); });
    return c;
}

namespace {

// A stored duration of zero or less (a break every two seconds, a reminder that never
// waits) is unusable like a value of the wrong type: it takes its default. Short positive
// ones stay, since they are handy for trying things out. The cool-down may be zero.
void defaultUnusableDurations(AppConfig& c) {
    const AppConfig d;
    forEachConfigMember([&](const auto& m) {
        using T = typename std::decay_t<decltype(m)>::Type;
        if constexpr (std::is_same_v<T, std::int64_t>) {
            auto& value = c.*m.field;
            if ((m.floor == MemberFloor::positive && value <= 0) ||
                (m.floor == MemberFloor::nonNegative && value < 0)) {
                value = d.*m.field;
            }
        }
    });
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
