#pragma once

#include <string>

#include "runtime/Clock.h"

namespace davezor {

// Names a local calendar day "yyyy-MM-dd" (Gregorian, ASCII digits) in the clock's time zone,
// whatever the user's locale or calendar settings.
struct DayKey {
    static std::string of(const Clock& clock, TimePoint moment);
    static std::string today(const Clock& clock) { return of(clock, clock.now()); }
};

}  // namespace davezor
