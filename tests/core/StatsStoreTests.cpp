/*
 * Takes StatsStore from loading to saving on an in-memory store and a clock moved by hand.
 * Recording calls change the live state; publish copies it, rounded to whole seconds, into the
 * snapshot that observers see, and writes the live state out when a save is due. The tests follow
 * that path through rounding, the ten-second throttle, strict decoding, changes of day, history
 * trimming and resets. Loading happens in the constructor, so the shared fixture needs its stored
 * bytes in place before open() is called.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/DefaultsStore.h"
#include "runtime/Calendar.h"
#include "runtime/VirtualScheduler.h"
#include "stats/StatsStore.h"

using namespace davezor;
using json = nlohmann::json;
using DayRecord = StatsStore::DayRecord;

namespace {

constexpr const char* kKey = "com.davezor.stats.v1";

// Takes local wall-clock time and returns the UTC time point, so an offset east of UTC is
// subtracted: 01:00 at offset 3600 gives the same value as 00:00 at offset 0.
TimePoint localTime(int y, int m, int d, int h, int mi, int s, std::int64_t offset = 0) {
    return static_cast<double>(calendar::daysFromCivil(y, m, d) * 86400 + h * 3600 + mi * 60 + s -
                               offset);
}

// Carries each member the strict decoder requires, so a test can remove or alter one and know that
// nothing else is at fault. The single session of 1200 s equals the initial target and so earns
// full discipline.
json dayJson(const std::string& key, double focus, std::int64_t completed = 0) {
    return {{"dayKey", key},        {"focusSeconds", focus},
            {"breakSeconds", 60.0}, {"breaksCompleted", completed},
            {"breaksSkipped", 0},   {"breaksPostponed", 1},
            {"advanceSkips", 0},    {"sessionLengths", {1200.0}},
            {"score", 100}};
}

// The totals are far larger than the day's own figures, so a total that was kept can be told from
// one rebuilt out of the days.
json storedJson(const json& today, json history = json::array()) {
    return {{"today", today},
            {"totalFocusSeconds", 50000.0},
            {"totalBreakSeconds", 900.0},
            {"totalBreaksCompleted", 40},
            {"history", std::move(history)},
            {"appUsage", {{"org.gnome.Terminal", 300.0}}},
            {"appNames", {{"org.gnome.Terminal", "Terminal"}}}};
}

// A store on a memory defaults store and a hand-moved clock, 2026-12-13 19:13 local (UTC+0).
struct StatsFixture : ::testing::Test {
    // Members are destroyed in reverse order: the subscription first, then the store, and only
    // then the defaults store and the clock it was built on. Keep those two ahead of the store.
    ManualClock clock{localTime(2026, 12, 13, 19, 13, 0)};
    MemoryDefaultsStore defaults;
    std::unique_ptr<StatsStore> store;
    int notifications = 0;
    Subscription watch;

    // Builds the store from whatever the defaults hold at this moment. The observer is attached
    // after construction, so notifications counts only what happens later. A second call replaces
    // the store, as a relaunch would.
    StatsStore& open() {
        store = std::make_unique<StatsStore>(clock, defaults);
        watch = store->objectWillChange.connect([this] { ++notifications; });
        return *store;
    }
    void putStored(const json& j) { defaults.setData(kKey, j.dump()); }
    // Gives nothing both when no value was written and when the bytes do not decode, so reading
    // through the result presumes a valid save.
    std::optional<StatsStore::Snapshot> stored() const {
        auto bytes = defaults.data(kKey);
        if (!bytes) return std::nullopt;
        return StatsStore::decode(*bytes);
    }
};

// --- load and first launch ---

TEST_F(StatsFixture, FirstLaunchStartsTodayEmptyAndWritesNothing) {
    auto& s = open();
    const auto& snap = s.snapshot();
    EXPECT_EQ(snap.today.dayKey, "2026-12-13");
    EXPECT_EQ(snap.today.focusSeconds, 0);
    EXPECT_EQ(snap.today.score, 100);  // an empty day scores full marks
    EXPECT_TRUE(snap.history.empty());
    // The fresh day counts as a pending change, which the first publish will save, although
    // opening alone writes nothing.
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(defaults.writeCount(), 0);
    EXPECT_EQ(snap, s.live());
}

TEST_F(StatsFixture, LoadKeepsStoredTodayAndRecomputesItsScore) {
    json today = dayJson("2026-12-13", 700.25);
    today["sessionLengths"] = {2460.0};  // scores 40 against the initial 1200 s target
    // No recomputation would give 7 here, so reading 40 back proves that the stored score was not
    // taken over.
    today["score"] = 7;
    putStored(storedJson(today));
    auto& s = open();
    EXPECT_EQ(s.live().today.score, 40);
    EXPECT_EQ(s.snapshot().today.focusSeconds, 700.25);  // unrounded until the first publish
    EXPECT_EQ(s.snapshot().totalBreaksCompleted, 40);
    EXPECT_EQ(s.snapshot().appNames.at("org.gnome.Terminal"), "Terminal");
    EXPECT_FALSE(s.dirty());
}

// --- recording and publishing ---

TEST_F(StatsFixture, PublishRoundsHalvesAwayFromZeroAndSkipsUnchangedCandidates) {
    auto& s = open();
    s.publish(true);  // settle the first save
    clock.advance(1);
    notifications = 0;

    // 0.5 has to become 1; rounding halves to even would give 0 and leave the snapshot unchanged.
    s.addFocusSeconds(0.5);
    EXPECT_EQ(notifications, 0);  // recording never publishes
    s.publish(false);
    EXPECT_EQ(s.snapshot().today.focusSeconds, 1);
    EXPECT_EQ(s.snapshot().totalFocusSeconds, 1);
    EXPECT_EQ(notifications, 1);

    // Live time is now 1.0, which rounds to the 1 already published, so the new candidate equals
    // the snapshot.
    s.addFocusSeconds(0.5);
    s.publish(false);
    EXPECT_EQ(s.snapshot().today.focusSeconds, 1);
    EXPECT_EQ(notifications, 1);  // same candidate: observers not woken
    EXPECT_EQ(s.live().today.focusSeconds, 1.0);

    // 2.5 is published as 3 while the live value keeps its half. Rounding the live state itself
    // would pile up an error with each publish.
    s.addBreakSeconds(2.5);
    s.publish(false);
    EXPECT_EQ(s.snapshot().today.breakSeconds, 3);
    EXPECT_EQ(s.live().today.breakSeconds, 2.5);
    EXPECT_EQ(notifications, 2);
}

TEST(StatsRecording, EachChangesItsCounterAndOnlyTwoPublish) {
    // publishes tells whether the call itself refreshes the snapshot, savesAtOnce whether it
    // writes without waiting for a publish. The two are independent: a skipped break is saved at
    // once but shown only with the next publish.
    struct Case {
        const char* name;
        std::function<void(StatsStore&)> record;
        std::function<std::int64_t(const StatsStore::Snapshot&)> read;
        std::int64_t expected;
        bool publishes;
        bool savesAtOnce = true;  // a break's outcome is not left to the throttle
    };
    // The completed case reads the day's counter plus the running total, so one break must give 2;
    // if either increment were lost it would give 1.
    const std::vector<Case> cases = {
        {"completed", [](StatsStore& s) { s.recordCompletedBreak(); },
         [](const auto& x) { return x.today.breaksCompleted + x.totalBreaksCompleted; }, 2, true},
        {"skipped", [](StatsStore& s) { s.recordSkippedBreak(); },
         [](const auto& x) { return x.today.breaksSkipped; }, 1, false},
        {"postponed", [](StatsStore& s) { s.recordPostponedBreak(); },
         [](const auto& x) { return x.today.breaksPostponed; }, 1, false},
        {"advance", [](StatsStore& s) { s.recordAdvanceSkip(); },
         [](const auto& x) { return x.today.advanceSkips; }, 1, true},
        {"session", [](StatsStore& s) { s.recordSessionLength(1210.5); },
         [](const auto& x) { return static_cast<std::int64_t>(x.today.sessionLengths.size()); }, 1,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(localTime(2026, 12, 13, 9, 0, 0));
        MemoryDefaultsStore defaults;
        StatsStore s(clock, defaults);
        // Saves the new day and clears the dirty flag first. Without this, the checks below could
        // reflect start-up instead of the call under test.
        s.publish(true);
        int notifications = 0;
        auto watch = s.objectWillChange.connect([&] { ++notifications; });
        c.record(s);
        EXPECT_EQ(c.read(s.live()), c.expected);
        EXPECT_EQ(s.dirty(), !c.savesAtOnce);
        if (c.savesAtOnce) {
            EXPECT_EQ(c.read(*StatsStore::decode(*defaults.data(kKey))), c.expected);
        }
        // A recording that does not publish must still read 0 here, the value from the publish
        // before the call, while the live state already has the new count.
        EXPECT_EQ(c.read(s.snapshot()), c.publishes ? c.expected : 0);
        EXPECT_EQ(notifications, c.publishes ? 1 : 0);
    }
}

TEST_F(StatsFixture, AdvanceSkipCountsInLiveAtOnceAndLowersTheScore) {
    auto& s = open();
    // An advance skip costs 4 points, 100 - 4 = 96, and the snapshot can be read without a publish
    // because this recording publishes by itself.
    s.recordAdvanceSkip();
    EXPECT_EQ(s.live().today.advanceSkips, 1);
    EXPECT_EQ(s.snapshot().today.score, 96);
}

TEST_F(StatsFixture, AppUsageKeepsFirstNameAndIgnoresEmptyCredits) {
    auto& s = open();
    s.publish(true);
    // Seconds add up under the identifier, 5 + 4.5 = 9.5, while the name seen first stays, so a
    // later and different name does not rename the entry.
    s.addAppUsage("org.mozilla.firefox", "Firefox", 5);
    s.addAppUsage("org.mozilla.firefox", "Firefox Nightly", 4.5);
    EXPECT_EQ(s.live().appUsage.at("org.mozilla.firefox"), 9.5);
    EXPECT_EQ(s.live().appNames.at("org.mozilla.firefox"), "Firefox");

    // Past midnight, an empty credit must not even start the new day.
    clock.set(localTime(2026, 12, 14, 0, 0, 5));
    s.publish(true);
    // This must be a copy: a reference to the live state would change along with it and the
    // comparison could not fail.
    const auto before = s.live();
    // Zero seconds, an empty identifier and a negative amount must each be dropped before the day
    // is checked. If the day check ran first, the key would already be that of the 14th.
    s.addAppUsage("org.mozilla.firefox", "Firefox", 0);
    s.addAppUsage("", "Nobody", 5);
    s.addAppUsage("x", "X", -1);
    EXPECT_EQ(s.live(), before);
    EXPECT_EQ(s.live().today.dayKey, "2026-12-13");
    EXPECT_FALSE(s.dirty());
}

TEST_F(StatsFixture, NonFiniteAmountsAreIgnoredSoSavingKeepsWorking) {
    auto& s = open();
    // JSON has no infinity or NaN, and the library writes them as null, which the strict decoder
    // rejects. One such amount let into the sums would make the saved record unreadable at the
    // next launch.
    s.addFocusSeconds(std::numeric_limits<double>::infinity());
    s.addBreakSeconds(std::numeric_limits<double>::quiet_NaN());
    s.recordSessionLength(std::numeric_limits<double>::quiet_NaN());
    // Infinity plus 3 is still infinity, so 3 can come out below only if the earlier amount was
    // dropped.
    s.addFocusSeconds(3);
    s.publish(false);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->today.focusSeconds, 3);
    EXPECT_TRUE(stored()->today.sessionLengths.empty());
}

TEST_F(StatsFixture, HugeStoredCountersSaturateInsteadOfOverflowing) {
    json today = dayJson("2026-12-13", 10);
    // One more increment on this value is signed overflow, undefined behaviour in C++. Adding has
    // to stop at the maximum, and the penalty arithmetic of the score must survive counters of
    // this size too.
    const auto max = std::numeric_limits<std::int64_t>::max();
    today["breaksCompleted"] = max;
    today["breaksSkipped"] = max;
    today["advanceSkips"] = max;
    json j = storedJson(today);
    j["totalBreaksCompleted"] = max;
    putStored(j);
    auto& s = open();
    s.recordCompletedBreak();
    s.recordSkippedBreak();
    s.recordAdvanceSkip();
    EXPECT_EQ(s.live().today.breaksCompleted, max);
    EXPECT_EQ(s.live().totalBreaksCompleted, max);
    EXPECT_EQ(s.snapshot().today.score, 60);  // compliance bottoms out at 0
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->today.breaksSkipped, max);
}

// --- throttled save ---

TEST_F(StatsFixture, EngineTicksSaveAtOnceThenAtMostEveryTenSeconds) {
    // The scheduler moves the same clock that the store reads, so tick times and the save throttle
    // agree.
    VirtualScheduler sched(clock);
    auto& s = open();
    notifications = 0;
    // Publishing before adding means that a save holds the time up to the previous tick. At t =
    // 21.5 the 42 earlier ticks have added 21 s, the figure checked below.
    auto timer = sched.scheduleRepeating(0.5, 0.15, [&] {
        s.publish(false);
        s.addFocusSeconds(0.5);
    });
    sched.advance(0.5);
    EXPECT_EQ(defaults.writeCount(), 1);  // the first change is saved at once

    sched.advance(10.0);  // exactly 10 s later: not yet
    EXPECT_EQ(defaults.writeCount(), 1);
    // The wait must be longer than ten seconds, not equal to it. With a tick every half second the
    // saves fall at 0.5, 11 and 21.5, and the next would be at 32, so three have been made by
    // 30.5.
    sched.advance(0.5);
    EXPECT_EQ(defaults.writeCount(), 2);
    sched.advance(19.5);  // t = 30.5
    EXPECT_EQ(defaults.writeCount(), 3);
    EXPECT_EQ(stored()->today.focusSeconds, 21);  // as of the save at t = 21.5

    // Whole seconds only: one notification per second although ticks come twice as often.
    EXPECT_EQ(notifications, 30);

    // Engine stopped: a change waits for the next tick (or shutdown), however long.
    timer.reset();
    // A session length does not save itself, so it stays pending until publish is called.
    s.recordSessionLength(600);
    clock.advance(60);
    EXPECT_EQ(defaults.writeCount(), 3);
    s.publish(false);
    EXPECT_EQ(defaults.writeCount(), 4);
    EXPECT_EQ(stored()->today.sessionLengths, std::vector<double>{600});
    EXPECT_FALSE(s.dirty());

    // Forced publication without changes saves nothing.
    clock.advance(60);
    s.publish(true);
    EXPECT_EQ(defaults.writeCount(), 4);
}

TEST_F(StatsFixture, ClockSetBackDoesNotHoldSavesOff) {
    auto& s = open();
    s.addFocusSeconds(1);
    s.publish(false);
    EXPECT_EQ(defaults.writeCount(), 1);
    // The time since the last save is now -3600 s, and a bare check for more than ten seconds
    // would block saving for over an hour. A negative interval has to count as due.
    clock.advance(-3600);
    s.addFocusSeconds(1);
    s.publish(false);
    EXPECT_EQ(defaults.writeCount(), 2);
    EXPECT_EQ(stored()->today.focusSeconds, 2);
}

TEST_F(StatsFixture, PersistWritesLiveUnroundedAndReloadsEqual) {
    auto& s = open();
    // A quarter second makes the difference visible: the rounded snapshot would store 12, the live
    // state stores 12.25.
    s.addFocusSeconds(12.25);
    s.recordSessionLength(12.25);
    s.addAppUsage("org.kde.kate", "Kate", 7.5);
    s.persist();
    // A second store on the same defaults and clock acts as a relaunch on the same day, so no
    // archiving disturbs the comparison.
    StatsStore again(clock, defaults);
    EXPECT_EQ(again.live().today.focusSeconds, 12.25);
    EXPECT_EQ(again.live().appNames, s.live().appNames);
    EXPECT_EQ(again.live().today.sessionLengths, s.live().today.sessionLengths);
}

TEST(StatsStoredForm, MembersAreWrittenInFieldOrderCompactly) {
    StatsStore::Snapshot s;
    s.today.dayKey = "2026-12-13";
    s.today.focusSeconds = 1.5;
    s.today.sessionLengths = {1.5};
    s.appUsage["a"] = 2;
    s.appNames["a"] = "A";
    // Members follow the order of the fields, not the alphabet, and doubles keep their decimal
    // point (0.0) where counters have none (0). The score stays 0 because encoding writes the
    // snapshot as given and computes nothing.
    EXPECT_EQ(*StatsStore::encode(s),
              R"({"today":{"dayKey":"2026-12-13","focusSeconds":1.5,"breakSeconds":0.0,)"
              R"("breaksCompleted":0,"breaksSkipped":0,"breaksPostponed":0,"advanceSkips":0,)"
              R"("sessionLengths":[1.5],"score":0},"totalFocusSeconds":0.0,)"
              R"("totalBreakSeconds":0.0,"totalBreaksCompleted":0,"history":[],)"
              R"("appUsage":{"a":2.0},"appNames":{"a":"A"}})");
}

TEST(StatsStoredForm, InvalidUtf8NameStillEncodes) {
    StatsStore::Snapshot s;
    s.appUsage["app"] = 5;
    // The byte 0xFF cannot occur in UTF-8, and by default the JSON library throws on such text
    // when writing it. One bad name must not stop the whole record from being saved. Only the
    // usage figure is compared, since the name may come back altered.
    s.appNames["app"] = "bad \xff name";
    auto bytes = StatsStore::encode(s);
    ASSERT_TRUE(bytes);
    auto back = StatsStore::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->appUsage.at("app"), 5);
}

// --- strict decoding ---

TEST(StatsStoredForm, ReaderAcceptsAnyOrderAndIgnoresUnknownMembers) {
    json j = storedJson(dayJson("2026-12-12", 10), json::array({dayJson("2026-12-11", 5)}));
    // Unknown members, at the top and inside a day, are skipped, so a record with additions still
    // loads. A required member that is absent, by contrast, rejects the whole record.
    j["future"] = {1, 2};
    j["today"]["mood"] = "fine";
    // nlohmann's default object sorts members, so this text is not in field order.
    auto s = StatsStore::decode(j.dump());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->today.dayKey, "2026-12-12");
    EXPECT_EQ(s->history.size(), 1u);
    EXPECT_EQ(s->today.breaksPostponed, 1);
}

// The name becomes part of the test's own name, so it is written without spaces or punctuation.
struct Damage {
    const char* name;
    std::function<std::string()> bytes;
};

// Starts from a valid record with one archived day and applies a single edit, so a case is refused
// for that edit alone.
std::string damaged(const std::function<void(json&)>& edit) {
    json j = storedJson(dayJson("2026-12-13", 10), json::array({dayJson("2026-12-12", 5)}));
    edit(j);
    return j.dump();
}

class StatsDamagedValue : public StatsFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(StatsDamagedValue, StartsEmptyButKeepsTheUnreadableBytesBeside) {
    const std::string bytes = GetParam().bytes();
    defaults.setData(kKey, bytes);
    auto& s = open();
    // The edited records hold an archived day and a total of 50000 s, so an empty history and a
    // zero total show that nothing was salvaged from their readable members.
    EXPECT_TRUE(s.live().history.empty());
    EXPECT_EQ(s.live().totalFocusSeconds, 0);
    EXPECT_EQ(s.live().today.dayKey, "2026-12-13");

    // The copy is named after the key plus the local date and time of the launch, here 19:13:00 on
    // the fixture's clock.
    const std::string kept = std::string(kKey) + ".unreadable-20261213T191300";
    EXPECT_EQ(defaults.data(kept), bytes);

    s.addFocusSeconds(1);
    s.publish(false);  // the next save replaces the damaged value...
    EXPECT_EQ(stored()->today.focusSeconds, 1);
    EXPECT_EQ(defaults.data(kept), bytes);  // ...but the copy stays
}

INSTANTIATE_TEST_SUITE_P(
    Strict, StatsDamagedValue,
    ::testing::Values(
        Damage{"TodayLacksAdvanceSkips",
               [] { return damaged([](json& j) { j["today"].erase("advanceSkips"); }); }},
        Damage{"HistoryDayLacksScore",
               [] { return damaged([](json& j) { j["history"][0].erase("score"); }); }},
        Damage{"TotalAsString",
               [] { return damaged([](json& j) { j["totalFocusSeconds"] = "50000"; }); }},
        Damage{"MissingAppNames", [] { return damaged([](json& j) { j.erase("appNames"); }); }},
        Damage{"UsageValueString",
               [] { return damaged([](json& j) { j["appUsage"]["x"] = "1"; }); }},
        Damage{"NameNotString", [] { return damaged([](json& j) { j["appNames"]["x"] = 3; }); }},
        Damage{"SessionNotNumber",
               [] { return damaged([](json& j) {
                        j["today"]["sessionLengths"] = {1, "2"};
                    }); }},
        Damage{"CounterWithFraction",
               [] { return damaged([](json& j) { j["today"]["breaksSkipped"] = 2.5; }); }},
        Damage{"CounterBeyond64Bits",
               [] {
                   // This is 2^63, one more than a signed 64-bit counter can hold. Converted
                   // carelessly it would turn negative, so it has to be refused.
                   return damaged([](json& j) {
                       j["totalBreaksCompleted"] = std::uint64_t{9223372036854775808u};
                   });
               }},
        Damage{"NullMember",
               [] { return damaged([](json& j) { j["today"]["dayKey"] = nullptr; }); }},
        Damage{"HistoryNotArray",
               [] { return damaged([](json& j) { j["history"] = json::object(); }); }},
        Damage{"NumberOutOfRange",
               [] {
                   // No finite double can hold 1e999, so it has to be patched into the text.
                   // Searching for 10.0 picks today's member, since the archived day has 5.0.
                   std::string text = damaged([](json&) {});
                   const std::string from = R"("focusSeconds":10.0)";
                   return text.replace(text.find(from), from.size(), R"("focusSeconds":1e999)");
               }},
        Damage{"RootArray", [] { return std::string("[1,2,3]"); }},
        Damage{"Truncated", [] { return damaged([](json&) {}).substr(0, 80); }},
        Damage{"TrailingGarbage", [] { return damaged([](json&) {}) + "}"; }},
        Damage{"NotJson", [] { return std::string("\x89PNG\r\n"); }}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST_F(StatsFixture, DamagedFileIsKeptBesideItInTheFileStore) {
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real folder name only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "davezor-stats-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    FileDefaultsStore files(folder.string());
    const std::string bytes = damaged([](json& j) { j["today"].erase("score"); });
    ASSERT_TRUE(files.setData(kKey, bytes));
    {
        // The inner scope ends the store's life before the files are examined, so whatever it does
        // on the way out is included.
        StatsStore s(clock, files);
        s.addFocusSeconds(1);
        s.publish(false);
    }
    EXPECT_EQ(readFile((folder / "com.davezor.stats.v1.unreadable-20261213T191300").string()),
              bytes);
    EXPECT_TRUE(StatsStore::decode(*files.data(kKey)));
    std::filesystem::remove_all(folder);
}

TEST_F(StatsFixture, SecondDifferentDamageInTheSameSecondGetsItsOwnCopy) {
    defaults.setData(kKey, "first");
    open();
    // The clock has not moved, so both copies want the same stamped name. The second holds
    // different bytes and takes the suffix -2, which leaves the first intact.
    defaults.setData(kKey, "second");
    open();
    EXPECT_EQ(defaults.data(std::string(kKey) + ".unreadable-20261213T191300"), "first");
    EXPECT_EQ(defaults.data(std::string(kKey) + ".unreadable-20261213T191300-2"), "second");
}

// --- change of day ---

TEST_F(StatsFixture, LaunchOnANewDayArchivesYesterdayWithItsScore) {
    json yesterday = dayJson("2026-12-12", 1500);
    yesterday["sessionLengths"] = {600.0, 3000.0};
    // Archiving recomputes this: 600 and 3000 have a median of 1800, 1.5 targets, which gives 53
    // as in the score table.
    yesterday["score"] = 0;
    putStored(storedJson(yesterday));
    auto& s = open();
    const auto& snap = s.snapshot();
    ASSERT_EQ(snap.history.size(), 1u);
    EXPECT_EQ(snap.history[0].dayKey, "2026-12-12");
    EXPECT_EQ(snap.history[0].focusSeconds, 1500);
    EXPECT_EQ(snap.history[0].score, 53);
    EXPECT_EQ(snap.today.dayKey, "2026-12-13");
    EXPECT_EQ(snap.today.focusSeconds, 0);
    EXPECT_TRUE(snap.today.sessionLengths.empty());
    // The running totals continue across the change of day, while the day's own figures and its
    // application list start over.
    EXPECT_EQ(snap.totalFocusSeconds, 50000);
    EXPECT_EQ(snap.totalBreaksCompleted, 40);
    EXPECT_TRUE(snap.appUsage.empty());
    EXPECT_TRUE(snap.appNames.empty());
}

TEST_F(StatsFixture, DayWithoutFocusTimeLeavesNoRecord) {
    // Three completed breaks but no focus time. Focus alone earns a day its place in the history.
    putStored(storedJson(dayJson("2026-12-12", 0, 3)));
    auto& s = open();
    EXPECT_TRUE(s.snapshot().history.empty());
    EXPECT_EQ(s.snapshot().today.dayKey, "2026-12-13");
}

TEST_F(StatsFixture, FirstRecordingAfterMidnightStartsTheNewDay) {
    clock.set(localTime(2026, 12, 13, 23, 59, 59));
    auto& s = open();
    s.addFocusSeconds(1200);
    s.addAppUsage("org.kde.kate", "Kate", 5);
    s.publish(true);

    clock.set(localTime(2026, 12, 14, 0, 0, 1));
    EXPECT_EQ(s.snapshot().today.dayKey, "2026-12-13");  // no timer for midnight
    notifications = 0;
    // The order inside this call matters: the old day is archived, the empty new day is published,
    // and only then is the half second added. That is why the snapshot reads 0 while the live day
    // has 0.5.
    s.addFocusSeconds(0.5);
    EXPECT_EQ(notifications, 1);  // the new day is published at once
    EXPECT_EQ(s.snapshot().today.dayKey, "2026-12-14");
    EXPECT_EQ(s.snapshot().today.focusSeconds, 0);
    EXPECT_EQ(s.live().today.focusSeconds, 0.5);
    ASSERT_EQ(s.snapshot().history.size(), 1u);
    EXPECT_EQ(s.snapshot().history[0].focusSeconds, 1200);
    // No session was recorded and 1200 s is under 1.5 targets, so the day keeps full marks.
    EXPECT_EQ(s.snapshot().history[0].score, 100);
    EXPECT_TRUE(s.snapshot().appUsage.empty());
    EXPECT_EQ(s.live().totalFocusSeconds, 1200.5);
}

TEST_F(StatsFixture, TimeZoneChangeThatChangesTheDateStartsANewDayEachWay) {
    clock.set(localTime(2026, 12, 13, 23, 30, 0));
    auto& s = open();
    s.addFocusSeconds(100);

    // The instant stays the same; only the local date moves on.
    clock.setUtcOffset(3600);  // 00:30 on the 14th
    s.addFocusSeconds(50);
    EXPECT_EQ(s.live().today.dayKey, "2026-12-14");

    // Any difference in the key starts a new day, not only a later date. The two stretches of the
    // 13th stay apart, 100 s archived and 1 s live, and the history follows the order of
    // archiving. The total is 100 + 50 + 1 = 151.
    clock.setUtcOffset(0);  // back to the 13th: the key changes again
    s.addFocusSeconds(1);
    EXPECT_EQ(s.live().today.dayKey, "2026-12-13");
    ASSERT_EQ(s.live().history.size(), 2u);
    EXPECT_EQ(s.live().history[0].dayKey, "2026-12-13");
    EXPECT_EQ(s.live().history[0].focusSeconds, 100);
    EXPECT_EQ(s.live().history[1].dayKey, "2026-12-14");
    EXPECT_EQ(s.live().history[1].focusSeconds, 50);
    EXPECT_EQ(s.live().totalFocusSeconds, 151);
}

TEST_F(StatsFixture, HistoryKeepsTheNewestThirtyDays) {
    json history = json::array();
    for (int d = 1; d <= 30; ++d) {
        char key[16];
        std::snprintf(key, sizeof key, "2026-11-%02d", d);
        history.push_back(dayJson(key, 100));
    }
    // Thirty archived days plus the 12th, archived at this launch, make 31, so just the oldest, 1
    // November, has to go.
    putStored(storedJson(dayJson("2026-12-12", 900), history));
    auto& s = open();
    const auto& h = s.snapshot().history;
    ASSERT_EQ(h.size(), 30u);
    EXPECT_EQ(h.front().dayKey, "2026-11-02");
    EXPECT_EQ(h.back().dayKey, "2026-12-12");
}

// --- reading and resets ---

TEST_F(StatsFixture, RecentDaysTakesTheLastArchivedThenToday) {
    json history = json::array();
    for (int d = 1; d <= 10; ++d) {
        char key[16];
        std::snprintf(key, sizeof key, "2026-12-%02d", d);
        history.push_back(dayJson(key, 100));
    }
    putStored(storedJson(dayJson("2026-12-13", 5), history));
    auto& s = open();
    // Seven entries are six archived days, the 5th to the 10th, plus today. The count is of
    // records, not calendar days: here they span nine dates.
    auto week = s.recentDays(7);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.front().dayKey, "2026-12-05");
    EXPECT_EQ(week[5].dayKey, "2026-12-10");  // gaps are not filled in
    EXPECT_EQ(week.back().dayKey, "2026-12-13");
    EXPECT_EQ(s.recentDays(1).size(), 1u);
    EXPECT_TRUE(s.recentDays(0).empty());
}

TEST_F(StatsFixture, RecentDaysWithTwoArchivedGivesThree) {
    putStored(storedJson(dayJson("2026-12-13", 5),
                         json::array({dayJson("2026-12-01", 9), dayJson("2026-12-09", 9)})));
    auto week = open().recentDays(7);
    ASSERT_EQ(week.size(), 3u);
    EXPECT_EQ(week[0].dayKey, "2026-12-01");
    EXPECT_EQ(week[2].dayKey, "2026-12-13");
}

TEST_F(StatsFixture, RestRatioReadsThePublishedDay) {
    auto& s = open();
    // With neither focus nor break time the denominator is zero, and the ratio has to be 0 and not
    // NaN.
    EXPECT_EQ(s.restRatio(), 0);
    s.addFocusSeconds(1200);
    s.addBreakSeconds(60);
    EXPECT_EQ(s.restRatio(), 0);  // not yet published
    s.publish(false);
    EXPECT_DOUBLE_EQ(s.restRatio(), 60.0 / 1260.0);
}

TEST_F(StatsFixture, TopAppsLargestFirstWithIdentifierForMissingName) {
    json j = storedJson(dayJson("2026-12-13", 5));
    j["appUsage"] = {{"a.small", 10.0}, {"b.big", 500.0}, {"c.nameless", 60.0}};
    // An application may have usage without a name; its identifier is then shown instead.
    j["appNames"] = {{"a.small", "Small"}, {"b.big", "Big"}};
    putStored(j);
    auto apps = open().topApps();
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0], (StatsStore::AppUsage{"b.big", "Big", 500}));
    EXPECT_EQ(apps[1], (StatsStore::AppUsage{"c.nameless", "c.nameless", 60}));
    EXPECT_EQ(apps[2], (StatsStore::AppUsage{"a.small", "Small", 10}));
}

TEST_F(StatsFixture, ResetTodayKeepsTotalsHistoryAndKey) {
    putStored(storedJson(dayJson("2026-12-13", 700), json::array({dayJson("2026-12-12", 9)})));
    auto& s = open();
    s.recordSkippedBreak();
    s.publish(false);
    // Counted once the skipped break has been saved, so a write made by the reset itself would
    // show up below.
    const int writes = defaults.writeCount();
    s.resetToday();
    const auto& snap = s.snapshot();
    // A reset day differs from a default record only in its key and in the score of 100 that an
    // empty day earns.
    DayRecord cleared;
    cleared.dayKey = "2026-12-13";
    cleared.score = 100;
    EXPECT_EQ(snap.today, cleared);
    EXPECT_EQ(snap.totalFocusSeconds, 50000);
    EXPECT_EQ(snap.history.size(), 1u);
    EXPECT_TRUE(snap.appUsage.empty());
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(defaults.writeCount(), writes);  // reaches the disk with the next save
}

TEST_F(StatsFixture, ResetAllClearsEverythingButTodaysKey) {
    putStored(storedJson(dayJson("2026-12-13", 700), json::array({dayJson("2026-12-12", 9)})));
    auto& s = open();
    s.resetAll();
    StatsStore::Snapshot expected;
    expected.today.dayKey = "2026-12-13";
    expected.today.score = 100;
    EXPECT_EQ(s.snapshot(), expected);
    // The 100 is worked out for the published copy; the live record is left at the default 0.
    EXPECT_EQ(s.live().today.score, 0);
}

}  // namespace

namespace {

TEST_F(StatsFixture, HistoryOfThousandsOfDaysIsTrimmedToTheNewestThirtyAtLoad) {
    json day = {{"dayKey", "2010-01-01"}, {"focusSeconds", 60.0},   {"breakSeconds", 0.0},
                {"breaksCompleted", 0},    {"breaksSkipped", 0},     {"breaksPostponed", 0},
                {"advanceSkips", 0},       {"sessionLengths", json::array()}, {"score", 0}};
    json history = json::array();
    // All 5000 days share one date, so focusSeconds serves as a serial number. Keeping the last
    // thirty leaves 4970 to 4999; trimming the wrong end would leave 0 to 29.
    for (int i = 0; i < 5000; ++i) {
        day["focusSeconds"] = static_cast<double>(i);
        history.push_back(day);
    }
    // Today carries the clock's date, so nothing is archived at launch and the trimming seen here
    // comes from loading alone.
    json today = day;
    today["dayKey"] = "2026-12-13";
    today["focusSeconds"] = 60.0;
    putStored({{"today", today},
               {"totalFocusSeconds", 60.0},
               {"totalBreakSeconds", 0.0},
               {"totalBreaksCompleted", 0},
               {"history", history},
               {"appUsage", json::object()},
               {"appNames", json::object()}});
    auto& s = open();
    ASSERT_EQ(s.snapshot().today.dayKey, "2026-12-13");
    ASSERT_EQ(s.snapshot().history.size(), StatsStore::maxHistoryDays);
    EXPECT_EQ(s.snapshot().history.front().focusSeconds, 4970);  // the newest stay, in order
    EXPECT_EQ(s.snapshot().history.back().focusSeconds, 4999);
    s.persist();
    EXPECT_EQ(stored()->history.size(), StatsStore::maxHistoryDays);
}

}  // namespace
