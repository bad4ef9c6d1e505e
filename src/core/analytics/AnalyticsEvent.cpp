/*
 * Builds analytics events and converts them between memory, the queue file and the upload form.
 * make gives an event its id, encodeQueueLine writes it as one JSON line, decodeQueueLine restores
 * it with the same id, and eventWireJson produces the JSON to upload. In memory a timestamp counts
 * seconds from 1970; the queue form subtracts kReferenceDateOffset and decoding adds it back, so
 * both sides must use the same constant.
 */
#include "analytics/AnalyticsEvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "runtime/Calendar.h"
#include "runtime/Uuid.h"

namespace davezor {

using nlohmann::json;

AnalyticsEvent AnalyticsEvent::make(std::string name, std::string category, TimePoint timestamp,
                                    std::optional<Metadata> metadata,
                                    std::optional<double> duration) {
    AnalyticsEvent e;
    e.id = makeUuid();
    e.name = std::move(name);
    e.category = std::move(category);
    e.timestamp = timestamp;
    e.duration = duration;
    e.metadata = std::move(metadata);
    return e;
}

namespace {

// Compact output escapes line breaks inside strings, so an event always fits on one line of the
// queue file.
std::string dump(const json& j) {
    // Text that is not UTF-8 is replaced rather than losing the whole event.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool finite(double v) {
    return std::isfinite(v);
}

}  // namespace

std::optional<std::string> encodeQueueLine(const AnalyticsEvent& event) {
    const double stamp = event.timestamp - kReferenceDateOffset;
    // JSON has no NaN or infinity and the library would write null, which decodeQueueLine rejects
    // as a timestamp, so such an event is refused before it is written.
    if (!finite(stamp)) return std::nullopt;
    json j = json::object();
    j["id"] = event.id;
    j["name"] = event.name;
    j["category"] = event.category;
    j["timestamp"] = stamp;
    if (event.duration) {
        if (!finite(*event.duration)) return std::nullopt;
        j["duration"] = *event.duration;
    }
    if (event.metadata) j["metadata"] = *event.metadata;
    return dump(j);
}

std::optional<AnalyticsEvent> decodeQueueLine(std::string_view line) {
    // With exceptions off, a parse failure yields a discarded value, which is not an object and is
    // turned away by the next check.
    const json j = json::parse(line.begin(), line.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // Returns a pointer into j, or null when the key is missing or not a string, so the result is
    // valid only while j lives.
    const auto text = [&](const char* key) -> const std::string* {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return nullptr;
        return it->get_ptr<const std::string*>();
    };
    const std::string* id = text("id");
    const std::string* name = text("name");
    const std::string* category = text("category");
    auto stamp = j.find("timestamp");
    if (!id || !name || !category || stamp == j.end() || !stamp->is_number()) return std::nullopt;
    AnalyticsEvent e;
    e.id = *id;
    e.name = *name;
    e.category = *category;
    e.timestamp = stamp->get<double>() + kReferenceDateOffset;
    if (!finite(e.timestamp)) return std::nullopt;
    // A null duration or metadata counts as absent, but a value of the wrong type rejects the
    // whole line.
    if (auto d = j.find("duration"); d != j.end() && !d->is_null()) {
        if (!d->is_number()) return std::nullopt;
        e.duration = d->get<double>();
        if (!finite(*e.duration)) return std::nullopt;
    }
    if (auto m = j.find("metadata"); m != j.end() && !m->is_null()) {
        if (!m->is_object()) return std::nullopt;
        AnalyticsEvent::Metadata meta;
        for (const auto& [key, value] : m->items()) {
            if (!value.is_string()) return std::nullopt;
            meta.emplace(key, value.get<std::string>());
        }
        e.metadata = std::move(meta);
    }
    return e;
}

std::string iso8601(TimePoint moment) {
    // Years 1 to 9999 only; also keeps the conversion to an integer defined.
    const double clamped =
        std::isnan(moment) ? 0.0
                           : std::clamp(std::floor(moment), -62'135'596'800.0, 253'402'300'799.0);
    const auto secs = static_cast<std::int64_t>(clamped);
    std::int64_t days = secs / 86400;
    std::int64_t rest = secs % 86400;
    // Division truncates toward zero, so moments before 1970 need a borrow: -1 s gives day 0 and
    // rest -1, corrected to day -1 and rest 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    calendar::civilFromDays(days, year, month, day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(year),
                  month, day, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60),
                  static_cast<int>(rest % 60));
    return buf;
}

// Unlike the queue form, this one drops fractions of a second and leaves out a duration that is
// not finite instead of failing. Strings go in unchanged, so how invalid UTF-8 is handled depends
// on how the caller dumps the result.
json eventWireJson(const AnalyticsEvent& event) {
    json j = json::object();
    j["category"] = event.category;
    j["id"] = event.id;
    j["name"] = event.name;
    j["timestamp"] = iso8601(event.timestamp);
    if (event.duration && finite(*event.duration)) j["duration"] = *event.duration;
    if (event.metadata) j["metadata"] = *event.metadata;
    return j;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) cannot start a character, and neither can 0xF8 or
            // above.
            return false;
        }
        // A sequence cut off by the end of the text is invalid; checking first keeps the loop
        // below from reading past it.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 41 = 233,
            // which is U+00E9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace davezor
