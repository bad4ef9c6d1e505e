/*
 * Gives each engine test a complete BreakEngine whose time moves on demand. The clock, scheduler,
 * settings, statistics and input fake are wired to one another and handed to the engine. run()
 * advances the scheduler and with it the clock, the engine's callbacks append short strings to one
 * log, and take() reads and empties that log.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "engine/BreakEngine.h"
#include "fakes/FakeInputActivity.h"
#include "runtime/VirtualScheduler.h"
#include "stats/StatsStore.h"

namespace davezor::testing {

// 09:00 UTC (the clock's zone), far from midnight: a working day never rolls over.
inline constexpr TimePoint morning = 1'779'958'800.0;

using Events = std::vector<std::string>;

// An engine on virtual time with every collaborator, logging its five callbacks.
struct EngineHarness {
    // Members are built in the order declared and later ones are handed earlier ones, so the clock
    // must stay above the scheduler, stats and input, and the engine below all its collaborators.
    ManualClock clock{morning};
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    StatsStore stats{clock, defaults};
    FakeInputActivity input{clock};
    BreakEngine engine{settings, stats, clock, scheduler, input};
    Events events;

    EngineHarness() {
        engine.onBreakStart = [this] { events.push_back("start"); };
        engine.onBreakEnd = [this](BreakOutcome o) {
            events.push_back("end:" + std::string(caseName(o)));
        };
        engine.onHeadsUpChange = [this](bool v) { events.push_back(v ? "card:on" : "card:off"); };
        engine.onDimPulse = [this] { events.push_back("dim"); };
        engine.onOvertimeNudge = [this](std::int64_t level) {
            events.push_back("nudge:" + std::to_string(level));
        };
    }

    void configure(const std::function<void(AppConfig&)>& change) { settings.update(change); }
    void run(Duration d) { scheduler.advance(d); }
    double elapsed() const { return clock.now() - morning; }
    // The events so far, clearing the log.
    Events take() { return std::exchange(events, {}); }
    const StatsStore::DayRecord& today() const { return stats.live().today; }
};

// GoogleTest builds a new fixture for each test, so time, settings and events do not carry over.
class EngineTest : public ::testing::Test, public EngineHarness {};

}  // namespace davezor::testing
