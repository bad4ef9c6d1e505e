/*
 * Builds the key from the clock's local date, zero-padding each part so that four-digit years sort
 * as text in date order.
 */
#include "text/DayKey.h"

#include <cstdint>

#include "runtime/Calendar.h"

namespace davezor {

namespace {
// The sign does not count toward the width: -5 at width 4 gives "-0005".
std::string padded(std::int64_t value, std::size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}
}  // namespace

std::string DayKey::of(const Clock& clock, TimePoint moment) {
    const CivilTime c = calendar::local(clock, moment);
    return padded(c.year, 4) + "-" + padded(c.month, 2) + "-" + padded(c.day, 2);
}

}  // namespace davezor
