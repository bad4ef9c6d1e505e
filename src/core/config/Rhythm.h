#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace davezor {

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
};

// All eight members, always.
nlohmann::ordered_json toJson(const Rhythm& r);
// Tolerant member by member; a missing id gets a new identifier. Only a non-object fails
// (returns false).
bool rhythmFromJson(const nlohmann::json& j, Rhythm& out);

}  // namespace davezor
