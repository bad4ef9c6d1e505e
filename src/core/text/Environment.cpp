/*
 * Offers two lookups of the same shape, one over the live process environment and one over a fixed
 * map.
 */
#include "text/Environment.h"

#include <cstdlib>
#include <utility>

namespace davezor {

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // A variable set to nothing still gives a value, the empty string.
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

Environment fixedEnvironment(std::map<std::string, std::string> variables) {
    // The returned function owns the map, so the caller need not keep it.
    return [vars = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace davezor
