/*
 * Turns durations, times of day and paths into short display texts. The duration formatters first
 * reduce a double to bounded whole seconds, rounded up or truncated, and then split that integer
 * by division and remainder, so carries between units come out right. Negative durations show as
 * zero. Only the spelled-out duration goes through translation; the other duration forms are fixed
 * ASCII.
 */
#include "text/Format.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/Calendar.h"
#include "text/L10n.h"

namespace davezor {

namespace {

// Far beyond any real duration, yet exactly representable and safe to convert.
constexpr double kLimit = 1e15;

// NaN and huge values, infinities included, are settled before the cast, because converting a
// double outside the integer's range is undefined behaviour.
std::int64_t wholeSeconds(double seconds, double (*round)(double)) {
    if (std::isnan(seconds)) return 0;
    if (seconds >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (seconds <= -kLimit) return static_cast<std::int64_t>(-kLimit);
    return static_cast<std::int64_t>(round(seconds));
}

std::int64_t roundedUp(double seconds) {
    return wholeSeconds(seconds, [](double x) { return std::ceil(x); });
}
std::int64_t truncated(double seconds) {
    return wholeSeconds(seconds, [](double x) { return std::trunc(x); });
}

std::string twoDigits(std::int64_t value) {
    std::string s = std::to_string(value);
    return s.size() < 2 ? "0" + s : s;
}

template <class Translate>
std::string humanWith(double seconds, Translate&& translate) {
    std::int64_t a = truncated(seconds);
    if (a < 1) a = 0;
    // What is left below the smallest unit shown is dropped: 3725 gives 1 and 2, and 119 gives 1
    // minute.
    if (a >= 3600) {
        return translate("%@ 小时 %@ 分", std::vector<std::string>{std::to_string(a / 3600),
                                                                   std::to_string(a % 3600 / 60)});
    }
    if (a >= 60) return translate("%@ 分钟", std::vector<std::string>{std::to_string(a / 60)});
    return translate("%@ 秒", std::vector<std::string>{std::to_string(a)});
}

}  // namespace

// Rounding up keeps 00:01 showing until the time is fully used: 0.2 gives 00:01 and 59.2 gives
// 01:00. Minutes never wrap into hours, so 6000 gives 100:00.
std::string Format::clock(double seconds) {
    std::int64_t s = roundedUp(seconds);
    if (s < 0) s = 0;
    return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}

std::string Format::elapsed(double seconds) {
    std::int64_t s = truncated(seconds);
    if (s < 0) s = 0;
    return std::to_string(s / 60) + ":" + twoDigits(s % 60);
}

std::string Format::minutes(double seconds) {
    // Rounds before the unit is chosen, so 59.5 gives 1m, not 60s.
    const std::int64_t a = roundedUp(seconds);
    if (a < 0) return "0s";
    if (a < 60) return std::to_string(a) + "s";
    return std::to_string(a / 60) + "m";
}

std::string Format::human(double seconds) {
    return humanWith(seconds, [](std::string_view key, const std::vector<std::string>& args) {
        return L10n::t(key, args);
    });
}

std::string Format::human(double seconds, const L10n& l10n) {
    return humanWith(seconds, [&](std::string_view key, const std::vector<std::string>& args) {
        return l10n.text(key, std::nullopt, args);
    });
}

std::string Format::timeOfDay(const Clock& clock, TimePoint moment) {
    const CivilTime c = calendar::local(clock, moment);
    return twoDigits(c.hour) + ":" + twoDigits(c.minute);
}

// Works byte by byte, which keeps UTF-8 intact because the ASCII characters tested for never occur
// inside a multi-byte sequence.
std::string Format::breakablePaths(std::string_view text) {
    static constexpr std::string_view zeroWidthSpace = "\u200B";
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        const std::string_view word = text.substr(i, end - i);
        if (word.find('/') == std::string_view::npos) {
            out += word;
        } else {
            for (std::size_t k = 0; k < word.size(); ++k) {
                out += word[k];
                const bool separator =
                    word[k] == '/' || word[k] == '.' || word[k] == '-' || word[k] == '_';
                // Nothing is added after a word's last character: "/usr/" gets a break point after
                // the first slash only.
                if (separator && k + 1 < word.size()) out += zeroWidthSpace;
            }
        }
        i = end;
    }
    return out;
}

}  // namespace davezor
