#pragma once

#include <string>
#include <string_view>

#include "runtime/Clock.h"

namespace davezor {

class L10n;

// Seconds to short texts. ASCII digits, no grouping. Not-a-number counts as 0 and values
// too large to be a duration are pinned, so any double gives a text.
struct Format {
    // Rounded up, at least 0: "mm:ss" with minutes not wrapped into hours (6000 -> "100:00").
    static std::string clock(double seconds);
    // Truncated, at least 0: "m:ss" (65.9 -> "1:05").
    static std::string elapsed(double seconds);
    // Rounded up: "59s" below a minute, else whole minutes "1m" (119 -> "1m").
    static std::string minutes(double seconds);
    // Truncated: "1 小时 2 分", "2 分钟", "45 秒", through the translation table.
    static std::string human(double seconds);
    static std::string human(double seconds, const L10n& l10n);
    // The moment's local time of day on a 24-hour clock, "HH:MM" (seconds dropped).
    static std::string timeOfDay(const Clock& clock, TimePoint moment);

    // `text` with a zero-width break opportunity after each separator ("/", ".", "-", "_")
    // inside a path (a word holding "/"), so that a wrapped line breaks there rather than
    // inside a name or a number. For display only: the result is not a path any more.
    static std::string breakablePaths(std::string_view text);
};

}  // namespace davezor
