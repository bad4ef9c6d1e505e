#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/Options.h"

// Member readers for tolerant decoding: each answers nullopt when the member is missing,
// null, of the wrong JSON type, or out of the type's range.
namespace davezor::jsonread {

inline const nlohmann::json* member(const nlohmann::json& obj, const char* name) {
    if (!obj.is_object()) return nullptr;
    const auto it = obj.find(name);
    if (it == obj.end()) return nullptr;
    const nlohmann::json& value = *it;
    return value.type() == nlohmann::json::value_t::null ? nullptr : &value;
}

inline std::optional<bool> boolean(const nlohmann::json& obj, const char* name) {
    const auto* m = member(obj, name);
    if (!m || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

// A JSON integer that fits in 64 bits. A number written with a fraction or an exponent
// counts when its value is a whole number ("1500.0", "1.5e3"); "1500.5" does not.
inline std::optional<std::int64_t> integer(const nlohmann::json& v) {
    // is_number_integer() is also true for unsigned values, so test those first.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // -2^63 is exact as a double; 2^63 is the first value past the range.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

inline std::optional<std::int64_t> integer(const nlohmann::json& obj, const char* name) {
    const auto* m = member(obj, name);
    if (!m) return std::nullopt;
    return integer(*m);
}

inline std::optional<double> number(const nlohmann::json& obj, const char* name) {
    const auto* m = member(obj, name);
    if (!m || !m->is_number()) return std::nullopt;
    return m->get<double>();
}

inline std::optional<std::string> string(const nlohmann::json& obj, const char* name) {
    const auto* m = member(obj, name);
    if (!m || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

template <class E>
std::optional<E> option(const nlohmann::json& obj, const char* name) {
    const auto s = string(obj, name);
    if (!s) return std::nullopt;
    return fromRaw<E>(*s);
}

inline std::optional<std::vector<std::int64_t>> integers(const nlohmann::json& obj,
                                                         const char* name) {
    const auto* m = member(obj, name);
    if (!m || !m->is_array()) return std::nullopt;
    std::vector<std::int64_t> out;
    out.reserve(m->size());
    for (const auto& e : *m) {
        auto v = integer(e);
        if (!v) return std::nullopt;  // a list is taken whole or not at all
        out.push_back(*v);
    }
    return out;
}

inline std::optional<std::vector<std::string>> strings(const nlohmann::json& obj,
                                                       const char* name) {
    const auto* m = member(obj, name);
    if (!m || !m->is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(m->size());
    for (const auto& e : *m) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

}  // namespace davezor::jsonread
