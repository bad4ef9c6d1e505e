#include "config/Rhythm.h"

#include <nlohmann/json.hpp>

#include "config/JsonRead.h"
#include "runtime/Uuid.h"

namespace davezor {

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
    if (!string(j, "id")) r.id = makeUuid();
    r.name = string(j, "name").value_or("自定义");
    r.focusSeconds = integer(j, "focusSeconds").value_or(1200);
    r.breakSeconds = integer(j, "breakSeconds").value_or(20);
    r.longBreakSeconds = integer(j, "longBreakSeconds").value_or(0);
    r.longBreaksEvery = integer(j, "longBreaksEvery").value_or(0);
    r.symbol = string(j, "symbol").value_or("star");
    r.isCustom = boolean(j, "isCustom").value_or(true);
    out = std::move(r);
    return true;
}

}  // namespace davezor
