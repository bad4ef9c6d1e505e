#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "runtime/Clock.h"

namespace davezor {

// One usage event. Every metadata value is already text.
struct AnalyticsEvent {
    using Metadata = std::map<std::string, std::string>;

    std::string id;        // random UUID, upper case
    std::string name;      // e.g. "break_started"
    std::string category;  // "app_lifecycle", "user_action" or "performance"
    TimePoint timestamp = 0;
    std::optional<double> duration;  // seconds
    std::optional<Metadata> metadata;

    // A fresh event with a new id.
    static AnalyticsEvent make(std::string name, std::string category, TimePoint timestamp,
                               std::optional<Metadata> metadata = std::nullopt,
                               std::optional<double> duration = std::nullopt);

    bool operator==(const AnalyticsEvent&) const = default;
};

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the queue file's date origin.
inline constexpr double kReferenceDateOffset = 978'307'200.0;

// One line of the queue file (without its line feed): compact JSON, the timestamp as
// seconds since 2001-01-01. Nothing when the event cannot be written (a time or duration
// that is not a finite number).
std::optional<std::string> encodeQueueLine(const AnalyticsEvent& event);
// Reads one line back. Requires "id", "name", "category" (text) and "timestamp" (a finite
// number); "duration" and "metadata" may be missing or null; other keys are ignored.
std::optional<AnalyticsEvent> decodeQueueLine(std::string_view line);

// The upload form of an event: snake-case keys, ISO 8601 UTC date, absent fields left out.
nlohmann::json eventWireJson(const AnalyticsEvent& event);
// "2026-03-01T08:15:30Z": UTC, whole seconds (the fraction is dropped).
std::string iso8601(TimePoint moment);

bool isValidUtf8(std::string_view text);

}  // namespace davezor
