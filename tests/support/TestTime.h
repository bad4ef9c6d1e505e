#pragma once

// Deadlines for waits on a state. A loaded machine (two other builds on two cores) can be
// many times slower than an idle one, so every deadline is stretched by one factor:
// DAVEZOR_TEST_TIME_SCALE (default 4). A wait that succeeds returns as soon as the state
// holds, so a large factor costs time only when a test fails.

#include <chrono>
#include <cstdlib>
#include <string>

namespace davezor::testing {

inline double timeScale() {
    static const double scale = [] {
        if (const char* v = std::getenv("DAVEZOR_TEST_TIME_SCALE"); v != nullptr && *v != '\0') {
            char* end = nullptr;
            const double s = std::strtod(v, &end);
            if (end != v && s >= 1.0 && s <= 100.0) return s;
        }
        return 4.0;
    }();
    return scale;
}

inline int scaledMs(int ms) { return static_cast<int>(ms * timeScale()); }

template <typename Rep, typename Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> d) {
    return std::chrono::milliseconds(static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(d).count() * timeScale()));
}

}  // namespace davezor::testing
