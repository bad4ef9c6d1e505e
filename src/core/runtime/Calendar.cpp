/*
 * Converts between epoch seconds and calendar fields using integer day counts. A moment is floored
 * to whole seconds, shifted by the zone's offset, then split into a day number and a remainder.
 * Division rounds down throughout, so moments before 1970 land on the right day.
 */
#include "runtime/Calendar.h"

#include <cstdio>

#include <cmath>
#include <limits>

namespace davezor::calendar {

// Howard Hinnant's civil calendar algorithms.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // month index 10, day 306, and ends as day 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned mp = static_cast<unsigned>(m > 2 ? m - 3 : m + 9);
    // Gives the days before the month: index 1 (April) gives 155 / 5 = 31.
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes leap days out before dividing. The last term keeps the era's final day, 146096, in
    // year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // C++ division truncates towards zero: -1 / 86400 is 0 and is lowered to -1 here.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t wholeSeconds(TimePoint moment) {
    // Far-out or non-finite moments are pinned instead of overflowing.
    constexpr double limit = 1e15;
    // Must come first: NaN passes both comparisons below, and casting it would be undefined.
    if (!std::isfinite(moment)) return 0;
    if (moment > limit) return static_cast<std::int64_t>(limit);
    if (moment < -limit) return static_cast<std::int64_t>(-limit);
    return static_cast<std::int64_t>(std::floor(moment));
}
}  // namespace

CivilTime atOffset(TimePoint moment, std::int64_t utcOffset) {
    const std::int64_t secs = wholeSeconds(moment) + utcOffset;
    const std::int64_t days = floorDiv(secs, 86400);
    // Stays within 0...86399: second -1 is day -1 with remainder 86399, or 23:59:59 on 1969-12-31.
    const std::int64_t rem = secs - days * 86400;
    CivilTime c;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>((rem % 3600) / 60);
    c.second = static_cast<int>(rem % 60);
    // 1970-01-01 was a Thursday (5).
    const std::int64_t wd = ((days % 7) + 7 + 4) % 7;  // 0 = Sunday
    c.weekday = static_cast<int>(wd) + 1;
    return c;
}

CivilTime local(const Clock& clock, TimePoint moment) {
    return atOffset(moment, clock.utcOffset(moment));
}

int previousWeekday(int weekday) {
    return weekday == 1 ? 7 : weekday - 1;
}

TimePoint startOfDay(const Clock& clock, TimePoint moment) {
    const std::int64_t offset = clock.utcOffset(moment);
    const std::int64_t secs = wholeSeconds(moment) + offset;
    const std::int64_t days = floorDiv(secs, 86400);
    return static_cast<double>(days * 86400 - offset);
}

TimePoint startOfNextDay(const Clock& clock, TimePoint moment) {
    // 36 hours past this midnight lies inside the next day whatever its length.
    return startOfDay(clock, startOfDay(clock, moment) + 36 * 3600);
}

std::string compactStamp(const Clock& clock, TimePoint moment) {
    const CivilTime c = local(clock, moment);
    char buf[48];
    // Four digits is a minimum width; the buffer has room for the longer years a pinned moment
    // yields.
    std::snprintf(buf, sizeof buf, "%04lld%02d%02dT%02d%02d%02d", static_cast<long long>(c.year),
                  c.month, c.day, c.hour, c.minute, c.second);
    return buf;
}

}  // namespace davezor::calendar
