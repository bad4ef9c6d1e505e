#include <cmath>
#include <functional>
#include <limits>

#include "engine/EngineHarness.h"
#include "runtime/Calendar.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

constexpr double hour = 3600;

TEST_F(EngineTest, ATimedPauseEndsAtItsMomentAndCountsOnlyFromThere) {
    engine.start();
    run(10);
    engine.pauseFor(1800.25);
    ASSERT_EQ(engine.pausedUntil(), morning + 1810.25);
    EXPECT_TRUE(engine.manualPaused());

    run(1800);  // the last tick before the moment
    EXPECT_TRUE(engine.isPaused());
    EXPECT_EQ(engine.focusRemaining(), 1190);

    run(0.5);  // the first tick after it: the last 0.25 s count
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(engine.pausedUntil(), std::nullopt);
    EXPECT_EQ(engine.focusRemaining(), 1189.75);
}

// The wall clock leaps past the moment while nothing ticks (a sleep, a clock set forward):
// the first tick afterwards ends the pause and counts no more than one tick's worth.
TEST_F(EngineTest, ATimedPauseLongOverdueEndsOnTheFirstTick) {
    engine.start();
    run(10);
    engine.pauseFor(1800);
    clock.advance(3 * hour);
    engine.setLastTick(clock.now());  // what the controller does on wake
    EXPECT_TRUE(engine.isPaused()) << "nothing has ticked yet";
    run(0.5);
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(engine.focusRemaining(), 1189.5);
}

TEST(EngineTimedPause, UntilTomorrowEndsAtTheNextLocalMidnight) {
    struct Case {
        const char* name;
        std::int64_t utcOffset;
        double untilMidnight;  // from 09:00 UTC
    };
    const Case cases[] = {
        {"UTC, 09:00", 0, 15 * hour},
        {"UTC+9, 18:00", 9 * 3600, 6 * hour},
        {"UTC-5, 04:00", -5 * 3600, 20 * hour},
        {"UTC+14:30, 23:30", 14 * 3600 + 1800, 0.5 * hour},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineHarness h;
        h.clock.setUtcOffset(tc.utcOffset);
        h.engine.start();
        h.engine.pauseUntilTomorrow();
        ASSERT_EQ(h.engine.pausedUntil(), morning + tc.untilMidnight);
        EXPECT_EQ(h.engine.pausedUntilText(), "暂停至明天");

        h.run(tc.untilMidnight - 0.5);
        EXPECT_TRUE(h.engine.isPaused());
        EXPECT_EQ(h.engine.focusRemaining(), 1200);
        h.run(1);
        EXPECT_FALSE(h.engine.isPaused());
        EXPECT_EQ(h.engine.focusRemaining(), 1199.5);
        // The focus after midnight belongs to the new day.
        EXPECT_EQ(h.today().focusSeconds, 0.5);
    }
}

// A zone whose offset changes at one moment, as on the night clocks change.
class ShiftingZone final : public Clock {
public:
    ShiftingZone(std::int64_t before, std::int64_t after, TimePoint at)
        : before_(before), after_(after), at_(at) {}
    TimePoint now() const override { return 0; }
    std::int64_t utcOffset(TimePoint moment) const override {
        return moment < at_ ? before_ : after_;
    }

private:
    std::int64_t before_;
    std::int64_t after_;
    TimePoint at_;
};

TEST(EngineTimedPause, TomorrowIsTheNextMidnightAlsoOnA23Or25HourDay) {
    const TimePoint midnightUtc = morning - 9 * hour;  // 00:00 UTC of the harness's day
    struct Case {
        const char* name;
        std::int64_t before;
        std::int64_t after;
        TimePoint expected;  // the next local midnight
    };
    // At 00:30 UTC, before the change at 01:00 UTC: adding 24 hours to this midnight would
    // land an hour off.
    const TimePoint from = midnightUtc + 0.5 * hour;
    const Case cases[] = {
        // Forward (02:00 -> 03:00 local): the next local midnight is 22:00 UTC.
        {"23 hours", 3600, 7200, midnightUtc + 22 * hour},
        // Back (03:00 -> 02:00 local): the next local midnight is 23:00 UTC.
        {"25 hours", 7200, 3600, midnightUtc + 23 * hour},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const ShiftingZone zone(tc.before, tc.after, midnightUtc + hour);
        EXPECT_EQ(calendar::startOfNextDay(zone, from), tc.expected);
        const CivilTime local = calendar::local(zone, tc.expected);
        EXPECT_EQ(local.hour * 60 + local.minute, 0);
    }
}

// Every way the user ends a pause by hand forgets its moment: a plain pause taken later
// is not cut short by the old one.
TEST(EngineTimedPause, EndingItByHandForgetsTheMoment) {
    struct Case {
        const char* name;
        std::function<void(EngineHarness&)> end;
    };
    const Case cases[] = {
        {"resume", [](EngineHarness& h) { h.engine.togglePause(); }},
        {"reset", [](EngineHarness& h) { h.engine.reset(); }},
        {"switched off and on",
         [](EngineHarness& h) {
             h.configure([](AppConfig& c) { c.isEnabled = false; });
             h.configure([](AppConfig& c) { c.isEnabled = true; });
         }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineHarness h;
        h.engine.start();
        h.engine.pauseFor(600);
        tc.end(h);
        EXPECT_FALSE(h.engine.isPaused());
        EXPECT_EQ(h.engine.pausedUntil(), std::nullopt);
        EXPECT_EQ(h.engine.pausedUntilText(), "");

        h.engine.togglePause();
        h.run(2 * hour);
        EXPECT_TRUE(h.engine.manualPaused()) << "a plain pause waits for the user";
    }
}

TEST_F(EngineTest, ATimedPauseReplacesTheEndOfAPauseInForce) {
    engine.start();
    engine.togglePause();
    engine.pauseFor(hour);
    EXPECT_EQ(engine.pausedUntil(), morning + hour);
    run(10);
    engine.pauseFor(1800);  // shorter now: the new moment counts
    EXPECT_EQ(engine.pausedUntil(), morning + 10 + 1800);
    run(1800.5);
    EXPECT_FALSE(engine.isPaused());
}

TEST_F(EngineTest, ATimedPauseEndingUnderAnAutomaticOneLeavesThatInForce) {
    engine.start();
    engine.pauseFor(60);
    engine.setAutoPause(PauseReason::outsideWorkHours());
    run(120);
    EXPECT_FALSE(engine.manualPaused());
    EXPECT_EQ(engine.pauseReason(), PauseReason::outsideWorkHours());
    EXPECT_EQ(engine.focusRemaining(), 1200);
}

TEST_F(EngineTest, ATimedPauseNeedsARunningCycleAndALength) {
    engine.pauseFor(600);  // not started
    engine.pauseUntilTomorrow();
    EXPECT_FALSE(engine.manualPaused());
    EXPECT_EQ(engine.pausedUntil(), std::nullopt);

    engine.start();
    for (const double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        engine.pauseFor(bad);
        EXPECT_FALSE(engine.manualPaused()) << bad;
    }
}

TEST(EngineTimedPause, SaysWhenItEnds) {
    struct Case {
        const char* name;
        double startsAt;  // after 09:00 UTC
        double pauseFor;  // 0: until tomorrow
        const char* text;
    };
    const Case cases[] = {
        {"later today", 0, 5.5 * hour, "暂停至 14:30"},
        {"at midnight", 0, 0, "暂停至明天"},
        {"past midnight", 14.5 * hour, hour, "暂停至明天 00:30"},
        {"days off", 0, 3 * 24 * hour + 5.5 * hour, "暂停至 2026-05-31 14:30"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineHarness h;
        h.engine.start();
        h.run(tc.startsAt);
        if (tc.pauseFor > 0) {
            h.engine.pauseFor(tc.pauseFor);
        } else {
            h.engine.pauseUntilTomorrow();
        }
        EXPECT_EQ(h.engine.pausedUntilText(), tc.text);
    }
    EngineHarness h;
    h.engine.start();
    h.engine.togglePause();
    EXPECT_EQ(h.engine.pausedUntilText(), "") << "a plain pause names no moment";
}

}  // namespace
