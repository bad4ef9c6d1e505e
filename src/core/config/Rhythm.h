#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace davezor {

struct AppConfig;

// A named focus/break timing.
struct Rhythm {
    std::string id;
    std::string name;
    std::int64_t focusSeconds = 1200;
    std::int64_t breakSeconds = 20;
    std::int64_t longBreakSeconds = 0;  // 0: no long breaks
    std::int64_t longBreaksEvery = 0;   // 0: no long breaks
    std::string symbol = "star";
    bool isCustom = true;

    bool operator==(const Rhythm&) const = default;

    // The five built-in rhythms.
    static const std::vector<Rhythm>& presets();

    // Whether the rhythm has long breaks (both long-break values at least 1).
    bool hasLongBreaks() const { return longBreakSeconds >= 1 && longBreaksEvery >= 1; }
    // `name` through the translation table; user-chosen names too.
    std::string displayName() const;
    // One line describing the timing, e.g. "专注 15 分钟 · 休息 15 秒 · 每 4 次后长休息 3 分钟".
    std::string subtitle() const;
    // Whole seconds as "59 秒", "1 分钟" or "1 分 30 秒".
    static std::string durationText(std::int64_t seconds);
};

inline constexpr const char* customRhythmID = "custom";

// The rhythm made of the record's own timing; never stored.
Rhythm customRhythm(const AppConfig& config);
// Presets, then the custom entry, then the saved rhythms in stored order.
std::vector<Rhythm> allRhythms(const AppConfig& config);
// The first rhythm with the id activeRhythmID, else the custom entry. Only the label is
// compared, never the timing.
Rhythm activeRhythm(const AppConfig& config);

// All eight members, always.
nlohmann::ordered_json toJson(const Rhythm& r);
// Tolerant member by member; a missing id gets a new identifier. Only a non-object fails
// (returns false).
bool rhythmFromJson(const nlohmann::json& j, Rhythm& out);

}  // namespace davezor
