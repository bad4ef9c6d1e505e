/*
 * Turns focus/break timings into JSON and back, and builds the list of rhythms to pick from. Names
 * are kept as source strings and translated when displayName or subtitle is called, so the
 * language can change without touching the data. activeRhythm searches the list that allRhythms
 * builds from the presets, the record's own timing and the saved entries, and so it depends on
 * that order when ids repeat.
 */
#include "config/Rhythm.h"

#include <nlohmann/json.hpp>

#include "config/AppConfig.h"
#include "config/JsonRead.h"
#include "runtime/Uuid.h"
#include "text/L10n.h"

namespace davezor {

// An ordered_json keeps the members in the order they are inserted, so the stored text has a
// stable layout.
nlohmann::ordered_json toJson(const Rhythm& r) {
    nlohmann::ordered_json j;
    j["id"] = r.id;
    j["name"] = r.name;
    j["focusSeconds"] = r.focusSeconds;
    j["breakSeconds"] = r.breakSeconds;
    j["longBreakSeconds"] = r.longBreakSeconds;
    j["longBreaksEvery"] = r.longBreaksEvery;
    j["symbol"] = r.symbol;
    j["isCustom"] = r.isCustom;
    return j;
}

bool rhythmFromJson(const nlohmann::json& j, Rhythm& out) {
    using namespace jsonread;
    if (!j.is_object()) return false;
    Rhythm r;
    r.id = string(j, "id").value_or("");
    // Tells a missing id from an empty one: an id that was read as "" stays "", and an absent one
    // gets a fresh identifier.
    if (!string(j, "id")) r.id = makeUuid();
    r.name = string(j, "name").value_or("自定义");
    r.focusSeconds = integer(j, "focusSeconds").value_or(1200);
    r.breakSeconds = integer(j, "breakSeconds").value_or(20);
    r.longBreakSeconds = integer(j, "longBreakSeconds").value_or(0);
    r.longBreaksEvery = integer(j, "longBreaksEvery").value_or(0);
    r.symbol = string(j, "symbol").value_or("star");
    r.isCustom = boolean(j, "isCustom").value_or(true);
    // Assigned last, so a refused value leaves the caller's object as it was.
    out = std::move(r);
    return true;
}

const std::vector<Rhythm>& Rhythm::presets() {
    // Built once on first use. The ids are what a record stores in activeRhythmID, so renaming one
    // would make existing records fall back to the custom entry.
    static const std::vector<Rhythm> presets{
        {"balanced", "均衡", 1200, 20, 0, 0, "equal.circle", false},
        {"deep-focus", "深度专注", 2700, 30, 300, 3, "hourglass", false},
        {"eye-care", "护眼", 900, 15, 180, 4, "eye", false},
        {"wellness", "健康", 1500, 45, 300, 2, "heart", false},
        {"micro", "高频微休息", 600, 20, 0, 0, "bolt.fill", false},
    };
    return presets;
}

std::string Rhythm::displayName() const {
    return L10n::t(name);
}

std::string Rhythm::subtitle() const {
    if (!hasLongBreaks()) {
        return L10n::t("专注 %@ · 休息 %@",
                       {durationText(focusSeconds), durationText(breakSeconds)});
    }
    return L10n::t("专注 %@ · 休息 %@ · 每 %@ 次后长休息 %@",
                   {durationText(focusSeconds), durationText(breakSeconds),
                    std::to_string(longBreaksEvery), durationText(longBreakSeconds)});
}

std::string Rhythm::durationText(std::int64_t seconds) {
    if (seconds <= 59) return L10n::t("%@ 秒", {std::to_string(seconds)});
    // Whole minutes drop the seconds part: 1200 gives 20 minutes, while 1210 goes on to the next
    // line as 20 minutes 10 seconds.
    if (seconds % 60 == 0) return L10n::t("%@ 分钟", {std::to_string(seconds / 60)});
    return L10n::t("%@ 分 %@ 秒", {std::to_string(seconds / 60), std::to_string(seconds % 60)});
}

Rhythm customRhythm(const AppConfig& config) {
    Rhythm r;
    r.id = customRhythmID;
    r.name = "自定义";
    r.focusSeconds = config.focusSeconds;
    r.breakSeconds = config.breakSeconds;
    // A switched-off long break becomes 0 in both fields, which makes hasLongBreaks false and
    // subtitle use its short form; the record keeps its own values.
    r.longBreakSeconds = config.longBreakEnabled ? config.longBreakSeconds : 0;
    r.longBreaksEvery = config.longBreakEnabled ? config.longBreaksEvery : 0;
    r.symbol = "slider.horizontal.3";
    r.isCustom = true;
    return r;
}

std::vector<Rhythm> allRhythms(const AppConfig& config) {
    std::vector<Rhythm> all = Rhythm::presets();
    all.push_back(customRhythm(config));
    all.insert(all.end(), config.savedRhythms.begin(), config.savedRhythms.end());
    return all;
}

Rhythm activeRhythm(const AppConfig& config) {
    for (auto& r : allRhythms(config)) {
        // Returned as a copy because the list is a temporary that ends with the loop. A preset
        // wins over a saved rhythm with the same id, being earlier in the list.
        if (r.id == config.activeRhythmID) return r;
    }
    return customRhythm(config);
}

}  // namespace davezor
