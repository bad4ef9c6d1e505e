/*
 * Ties each option enum to the strings it is stored under, through one compile-time table per
 * enum. Saving goes from case to string with rawValue, loading goes back with fromRaw, and
 * allCases lists the cases, all three by walking the same table. An enumerator left out of its
 * table therefore has no stored form, cannot be loaded and is not listed. Changing a string makes
 * values stored under the old one unreadable to fromRaw.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace davezor {

// Option enumerations, stored by their raw strings. Each has an EnumTraits table in
// declaration order; rawValue/fromRaw/allCases work on any of them.
enum class MenuBarStyle { full, minimal, iconOnly };
enum class AppLanguage { system, zhHans, en, de, fr, ja, es };
enum class SkipDifficulty { casual, balanced, hardcore };
enum class ReminderStyle { headsUp, dim, both };
enum class BreakBackgroundKind { gradient, image };
enum class VideoPauseMode { frontmostOnly, anywhere };
enum class DeepFocusMode { foregroundFullscreen, foreground, open };
enum class AutomationKind { off, appleScript, shortcut };
// What the desktop's Do Not Disturb does to reminders: hold back the small signals but keep
// breaks; pause the cycle; or nothing.
enum class DoNotDisturbMode { quiet, pause, ignore };

// Declared but not defined, so using rawValue, fromRaw or allCases on an enum without a table is a
// compile error.
template <class E>
struct EnumTraits;

// The rows arrive as variadic arguments because the preprocessor splits on the commas inside
// braces. N must equal the number of rows: fewer does not compile, while more pads the array with
// the zero enumerator and an empty string, which allCases would list twice and fromRaw would match
// for empty input.
#define DAVEZOR_ENUM_TRAITS(E, N, ...)                                                       \
    template <>                                                                              \
    struct EnumTraits<E> {                                                                   \
        static constexpr std::array<std::pair<E, std::string_view>, N> table{{__VA_ARGS__}}; \
    };

DAVEZOR_ENUM_TRAITS(MenuBarStyle, 3, {MenuBarStyle::full, "full"},
                    {MenuBarStyle::minimal, "minimal"}, {MenuBarStyle::iconOnly, "iconOnly"})
DAVEZOR_ENUM_TRAITS(AppLanguage, 7, {AppLanguage::system, "system"},
                    {AppLanguage::zhHans, "zh-Hans"}, {AppLanguage::en, "en"},
                    {AppLanguage::de, "de"}, {AppLanguage::fr, "fr"}, {AppLanguage::ja, "ja"},
                    {AppLanguage::es, "es"})
DAVEZOR_ENUM_TRAITS(SkipDifficulty, 3, {SkipDifficulty::casual, "casual"},
                    {SkipDifficulty::balanced, "balanced"}, {SkipDifficulty::hardcore, "hardcore"})
DAVEZOR_ENUM_TRAITS(ReminderStyle, 3, {ReminderStyle::headsUp, "headsUp"},
                    {ReminderStyle::dim, "dim"}, {ReminderStyle::both, "both"})
DAVEZOR_ENUM_TRAITS(BreakBackgroundKind, 2, {BreakBackgroundKind::gradient, "gradient"},
                    {BreakBackgroundKind::image, "image"})
DAVEZOR_ENUM_TRAITS(VideoPauseMode, 2, {VideoPauseMode::frontmostOnly, "frontmostOnly"},
                    {VideoPauseMode::anywhere, "anywhere"})
DAVEZOR_ENUM_TRAITS(DeepFocusMode, 3, {DeepFocusMode::foregroundFullscreen, "foregroundFullscreen"},
                    {DeepFocusMode::foreground, "foreground"}, {DeepFocusMode::open, "open"})
DAVEZOR_ENUM_TRAITS(AutomationKind, 3, {AutomationKind::off, "off"},
                    {AutomationKind::appleScript, "appleScript"},
                    {AutomationKind::shortcut, "shortcut"})
DAVEZOR_ENUM_TRAITS(DoNotDisturbMode, 3, {DoNotDisturbMode::quiet, "quiet"},
                    {DoNotDisturbMode::pause, "pause"}, {DoNotDisturbMode::ignore, "ignore"})

#undef DAVEZOR_ENUM_TRAITS

template <class E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [v, s] : EnumTraits<E>::table) {
        if (v == value) return s;
    }
    // A value with no row gives an empty view, not an error.
    return {};
}

// Exact match, including case.
template <class E>
constexpr std::optional<E> fromRaw(std::string_view raw) {
    // For example "zh-Hans" finds AppLanguage::zhHans, while "zh-hans" and "zhHans" run through
    // the table and give nullopt.
    for (const auto& [v, s] : EnumTraits<E>::table) {
        if (s == raw) return v;
    }
    return std::nullopt;
}

template <class E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& [v, s] : EnumTraits<E>::table) out.push_back(v);
    return out;
}

// The case both satisfies this test and showsDim, so callers can ask about each effect separately
// without handling the combination.
constexpr bool showsCard(ReminderStyle s) {
    return s == ReminderStyle::headsUp || s == ReminderStyle::both;
}
constexpr bool showsDim(ReminderStyle s) {
    return s == ReminderStyle::dim || s == ReminderStyle::both;
}

}  // namespace davezor
