#pragma once

#include <cstdint>
#include <string>

#include "runtime/Clock.h"

namespace davezor {

// A moment broken down into the proleptic Gregorian calendar of a time zone.
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;  // 1...12
    int day = 1;    // 1...31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 5;  // 1 = Sunday ... 7 = Saturday
};

namespace calendar {

// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

// The moment in the clock's local time zone.
CivilTime local(const Clock& clock, TimePoint moment);
CivilTime atOffset(TimePoint moment, std::int64_t utcOffset);

// A compact local time stamp for file names, "yyyyMMddTHHmmss".
std::string compactStamp(const Clock& clock, TimePoint moment);
// Weekday (1 = Sunday ... 7 = Saturday) of the local day before the moment's.
int previousWeekday(int weekday);

// Local midnight that starts the day of the moment.
TimePoint startOfDay(const Clock& clock, TimePoint moment);
// Local midnight that starts the day after the moment's, also across a change of the
// zone's offset (a 23- or 25-hour day).
TimePoint startOfNextDay(const Clock& clock, TimePoint moment);

}  // namespace calendar
}  // namespace davezor
