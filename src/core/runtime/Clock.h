#pragma once

#include <cstdint>

namespace davezor {

// Wall-clock moments are seconds since the Unix epoch; durations are seconds.
using TimePoint = double;
using Duration = double;

// The one source of "now" and of the user's local time zone. The core never reads the
// system clock itself, so tests can move time (and the time zone) by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Seconds east of UTC of the user's time zone at the given moment.
    virtual std::int64_t utcOffset(TimePoint moment) const = 0;
};

// The system clock and the process's time zone (TZ, /etc/localtime).
class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    std::int64_t utcOffset(TimePoint moment) const override;
};

// Seconds on a clock that never jumps (from some fixed moment, such as the boot), for
// measuring how long ago something happened. Its moments are no dates: no time zone.
class SteadyClock final : public Clock {
public:
    TimePoint now() const override;
    std::int64_t utcOffset(TimePoint) const override { return 0; }
    // One for the whole process, for code that is given no clock of its own.
    static const SteadyClock& instance();
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = 1'780'000'000.0, std::int64_t offset = 0)
        : now_(start), offset_(offset) {}
    TimePoint now() const override { return now_; }
    std::int64_t utcOffset(TimePoint) const override { return offset_; }
    void set(TimePoint t) { now_ = t; }
    void advance(Duration d) { now_ += d; }
    void setUtcOffset(std::int64_t offset) { offset_ = offset; }

private:
    TimePoint now_;
    std::int64_t offset_;
};

}  // namespace davezor
