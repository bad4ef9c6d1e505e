/*
 * Reads the operating system's clocks and time zone through the standard library, giving moments
 * as fractional seconds in a double.
 */
#include "runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace davezor {

TimePoint SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TimePoint SteadyClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const SteadyClock& SteadyClock::instance() {
    static const SteadyClock clock;
    return clock;
}

std::int64_t SystemClock::utcOffset(TimePoint moment) const {
    // Floors rather than truncates, so a moment before the epoch stays in its own second: -0.5
    // becomes -1, not 0.
    const auto t = static_cast<std::time_t>(std::floor(moment));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace davezor
