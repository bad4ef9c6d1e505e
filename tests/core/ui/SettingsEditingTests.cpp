/*
 * Checks the rules behind the settings window as free functions: each takes plain values or an
 * AppConfig and returns the new value, or edits the config in place. The duration helpers clamp to
 * the allowed range first and answer nullopt when nothing would change, so a caller knows whether
 * to write at all. A few tests use the EngineTest fixture to go through the real settings store
 * and the statistics store. The statistics tests build snapshots by hand, fill a week of calendar
 * days from them, and turn those days into bars, labels and a scale.
 */
#include <gmock/gmock.h>

#include "config/AppSettings.h"
#include "text/L10n.h"
#include "engine/EngineHarness.h"
#include "ui/SettingsEditing.h"

using namespace davezor;
using namespace davezor::editing;
using namespace davezor::testing;
using ::testing::ElementsAre;

namespace {

using V = std::vector<std::int64_t>;

// --- The hours / minutes / seconds boxes ---

struct FieldsCase {
    // The stored value, which may lie outside the range: 1 in 5...1800 is shown as 5.
    std::int64_t seconds;
    DurationRange range;
    bool allowsSeconds;
    // Three flags for the hours, minutes and seconds boxes come first, then the three values in
    // the same order. A hidden box still gets a value: with a top of 3600 the hours box is hidden,
    // yet hours is 1 and minutes is 60.
    DurationFields expected;
};

// Which boxes appear follows from the range, not from the value. Hours need a top above 3600, so
// 3600 itself hides them; minutes are hidden when the top is 59. Seconds depend on allowsSeconds.
TEST(DurationFieldsTest, BoxesShownAndTheirValues) {
    const FieldsCase cases[] = {
        // 1 h 30 min in a range reaching past an hour.
        {5400, {60, 7200}, true, {true, true, true, 1, 30, 0}},
        // Up to an hour: minutes are not wrapped, and the value is clamped first.
        {5400, {60, 3600}, true, {false, true, true, 1, 60, 0}},
        {5400, {10, 3600}, false, {false, true, false, 1, 60, 0}},
        // Under a minute with seconds: only the seconds box.
        {20, {5, 59}, true, {false, false, true, 0, 0, 20}},
        // Posture reminder: 45 minutes in 300...7200 without seconds.
        {2700, {300, 7200}, false, {true, true, false, 0, 45, 0}},
        {1, {5, 1800}, true, {false, true, true, 0, 0, 5}},
        {125, {5, 1800}, true, {false, true, true, 0, 2, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(durationFields(c.seconds, c.range, c.allowsSeconds), c.expected)
            << c.seconds << " in " << c.range.lower << "..." << c.range.upper;
    }
}

struct EditCase {
    std::int64_t seconds;
    DurationRange range;
    DurationBox box;
    std::int64_t entered;
    // nullopt means the edit leaves the stored value as it was, so the caller has nothing to
    // write.
    std::optional<std::int64_t> expected;
};

// An edit replaces one box, puts the total together again and then clamps it to the range. For
// example, 5400 is 1:30:00; entering 3 hours gives 3 * 3600 + 1800 = 12600, which comes down to
// 7200. The per-box limit of 59 applies before the range does: 75 seconds in 20:30 gives 20:59, or
// 1259, although 7200 would leave room for more.
TEST(DurationFieldsTest, TypingIntoABox) {
    const auto h = DurationBox::hours;
    const auto m = DurationBox::minutes;
    const auto s = DurationBox::seconds;
    const EditCase cases[] = {
        {5400, {60, 7200}, h, 3, 7200},             // past the top hour: clamped
        {5400, {60, 7200}, h, 0, 1800},             // minutes kept
        {5400, {60, 7200}, m, 75, 3600 + 59 * 60},  // minutes beside hours stop at 59
        {1200, {10, 3600}, m, 90, 3600},            // no hours box: minutes up to the top
        {1230, {10, 7200}, s, 75, 1259},            // seconds stop at 59
        {1230, {10, 7200}, s, -4, 1200},            // a negative entry counts as 0
        {30, {10, 7200}, m, 0, std::nullopt},       // 0:30 stays 0:30: nothing to write
        {20, {5, 1800}, s, 2, 5},                   // below the range: clamped up
        {1200, {10, 7200}, m, 20, std::nullopt},    // same value: no write
    };
    for (const auto& c : cases) {
        // The box is printed as its number, next to the entered value, so a failing row can be
        // found in the table.
        EXPECT_EQ(editDuration(c.seconds, c.range, c.box, c.entered), c.expected)
            << c.seconds << " box " << static_cast<int>(c.box) << " <- " << c.entered;
    }
}

// The step is added to the clamped value and the sum is clamped again. 7100 + 300 = 7400 becomes
// 7200, a shorter last step, while a value already at its bound gives nullopt.
TEST(DurationFieldsTest, StepperMovesByTheStepWithinTheRange) {
    EXPECT_EQ(stepDuration(2700, {300, 7200}, 300, +1), 3000);  // 45 min -> 50 min
    EXPECT_EQ(stepDuration(7100, {300, 7200}, 300, +1), 7200);
    EXPECT_EQ(stepDuration(7200, {300, 7200}, 300, +1), std::nullopt);
    EXPECT_EQ(stepDuration(300, {300, 7200}, 300, -1), std::nullopt);
    EXPECT_EQ(stepDuration(20, {5, 1800}, 5, -1), 15);
    // A stored value outside the range steps from the nearest bound.
    EXPECT_EQ(stepDuration(9000, {10, 7200}, 10, -1), 7190);
    // Counts follow the same rule with a step of one: at the top bound there is nothing to write.
    EXPECT_EQ(stepCount(10, {2, 10}, +1), std::nullopt);
    EXPECT_EQ(stepCount(3, {2, 10}, +1), 4);
}

// --- Chips, weekdays, work time, wellness minutes ---

TEST(SettingsRulesTest, MinuteChipToggle) {
    // An added value takes its place in ascending order. Removal does not sort again, which is why
    // {5, 5, 1} becomes {5, 1} and not {1, 5}.
    EXPECT_EQ(toggledMinutes({5, 30}, 15), (V{5, 15, 30}));
    EXPECT_EQ(toggledMinutes({5, 15, 30}, 15), (V{5, 30}));
    EXPECT_EQ(toggledMinutes({5}, 5), (V{5}));           // the last one stays
    EXPECT_EQ(toggledMinutes({5, 5, 1}, 5), (V{5, 1}));  // only the first occurrence goes
}

TEST(SettingsRulesTest, WeekdayToggleKeepsClickOrder) {
    const V workWeek{2, 3, 4, 5, 6};
    // A day that is added goes to the end, so day 1 follows 6. Code that reads workDays must not
    // expect ascending order.
    const V withSunday = toggledWeekday(workWeek, 1);
    EXPECT_EQ(withSunday, (V{2, 3, 4, 5, 6, 1}));
    EXPECT_EQ(toggledWeekday(withSunday, 1), workWeek);
    EXPECT_EQ(toggledWeekday({3, 3, 4}, 3), (V{4}));  // every occurrence
    EXPECT_EQ(toggledWeekday({2}, 2), V{});           // may become empty
}

TEST(SettingsRulesTest, WorkTimePickersAndMidnightNote) {
    // Times are minutes after midnight: 1335 = 22 * 60 + 15. Changing the hour keeps the 15, so 9
    // * 60 + 15 = 555; changing the minute keeps the 22 hours.
    EXPECT_EQ(withHour(1335, 9), 555);  // 22:15 -> 09:15
    EXPECT_EQ(withMinute(1335, 5), 1325);
    EXPECT_EQ(withMinute(540, 59), 599);
    EXPECT_TRUE(crossesMidnight(1320, 360));
    // Equal start and end count as crossing midnight, which is a full day and not an empty span.
    EXPECT_TRUE(crossesMidnight(540, 540));
    EXPECT_FALSE(crossesMidnight(540, 1080));
}

TEST(SettingsRulesTest, WellnessMinutesEditedAsSeconds) {
    EXPECT_EQ(minutesAsSeconds(45), 2700);
    EXPECT_EQ(secondsAsMinutes(3000), 50);
    // Whole minutes are cut off, not rounded: 179 / 60 leaves 2.
    EXPECT_EQ(secondsAsMinutes(179), 2);
}

// --- Pause applications ---

TEST(SettingsRulesTest, AddingAListedApplicationChangesNothing) {
    AppConfig c;
    c.pauseApps = {{"org.gnome.Totem", "Videos", DeepFocusMode::open}};
    // The id alone decides whether an application is listed, so the different name does not
    // matter. A refused add must leave everything as it was, including the mode already chosen and
    // the switch.
    EXPECT_FALSE(addPauseApp(c, {"org.gnome.Totem", "Totem", DeepFocusMode::foreground}));
    EXPECT_FALSE(c.pauseForAppsEnabled);
    EXPECT_EQ(c.pauseApps.front().mode, DeepFocusMode::open);

    // Adding a new application also switches the feature on, so the entry takes effect without a
    // second click.
    EXPECT_TRUE(addPauseApp(c, {"firefox", "Firefox", DeepFocusMode::foreground}));
    EXPECT_TRUE(c.pauseForAppsEnabled);
    ASSERT_EQ(c.pauseApps.size(), 2u);

    setPauseAppMode(c, "firefox", DeepFocusMode::foregroundFullscreen);
    EXPECT_EQ(c.pauseModeFor("firefox"), DeepFocusMode::foregroundFullscreen);
    setPauseAppMode(c, "missing", DeepFocusMode::open);
    // The duplicate is pushed directly, because addPauseApp would refuse it. Removal has to clear
    // both firefox entries, or the application would still be listed.
    c.pauseApps.push_back({"firefox", "Again", DeepFocusMode::open});
    removePauseApp(c, "firefox");
    ASSERT_EQ(c.pauseApps.size(), 1u);
    EXPECT_EQ(c.pauseApps.front().id, "org.gnome.Totem");
}

TEST(SettingsRulesTest, AddMenuCandidatesSortedNaturally) {
    // The entry without an id is left out, and the one without a name is listed under its id.
    // Sorting ignores case and compares digits as numbers, so 9 comes before 10 where a plain
    // string comparison would put "App 10" first.
    const std::vector<ApplicationInfo> apps{
        {"app10", "App 10", 1, false},
        {"zed", "zed", 2, false},
        {std::nullopt, "No id", 3, false},
        {"app9", "app 9", 4, false},
        {"org.example.Bare", std::nullopt, 5, false},
        {"b", "Beta", 6, false},
    };
    std::vector<std::string> names;
    for (const auto& p : pauseAppCandidates(apps)) {
        names.push_back(p.name);
        EXPECT_EQ(p.mode, DeepFocusMode::foreground);
    }
    EXPECT_THAT(names, ElementsAre("app 9", "App 10", "Beta", "org.example.Bare", "zed"));
}

// --- Messages and small rules ---

TEST(SettingsRulesTest, MessageEditsOutOfRangeDoNothing) {
    AppConfig c;
    c.messages = {"a", "b"};
    EXPECT_EQ(messageAt(c, 1), "b");
    // Reading past either end gives an empty string, the same as an empty message would, so
    // callers cannot tell the two apart by the result.
    EXPECT_EQ(messageAt(c, 2), "");
    EXPECT_EQ(messageAt(c, -1), "");
    setMessage(c, 2, "x");
    setMessage(c, 0, "A");
    removeMessage(c, 5);
    EXPECT_EQ(c.messages, (std::vector<std::string>{"A", "b"}));
    removeMessage(c, 0);
    // Index 0 again: after the first removal "b" has moved up to it.
    removeMessage(c, 0);
    EXPECT_TRUE(c.messages.empty());
}

TEST(SettingsRulesTest, PercentTruncates) {
    EXPECT_EQ(percentText(0.555), "55%");
    EXPECT_EQ(percentText(60.0 / 1260.0), "4%");
    // 0.29 * 100 is slightly below 29 in binary floating point, so simply cutting off the fraction
    // would give 28%. The result must be 29% even so, while 55.5 and 4.76 are still cut to 55 and
    // 4.
    EXPECT_EQ(percentText(0.29), "29%");
    EXPECT_EQ(percentText(0), "0%");
}

TEST(SettingsRulesTest, RestartPendingWhenTheResolvedLanguageDiffers) {
    // A fixed LANG keeps the result independent of the machine running the test. The system choice
    // resolves to English here, so moving from it to en needs no restart: the resolved languages
    // are compared, not the settings.
    const Environment english = fixedEnvironment({{"LANG", "en_US.UTF-8"}});
    EXPECT_TRUE(pendingRestart(AppLanguage::system, AppLanguage::zhHans, english));
    EXPECT_FALSE(pendingRestart(AppLanguage::system, AppLanguage::en, english));
    EXPECT_FALSE(pendingRestart(AppLanguage::de, AppLanguage::de, english));
    EXPECT_TRUE(pendingRestart(AppLanguage::zhHans, AppLanguage::en, english));
}

TEST(SettingsRulesTest, AutomationNeedsSomethingToRun) {
    EXPECT_FALSE(canTestAutomation(""));
    // The ideographic space U+3000 counts as blank too, so a check for ASCII white space would not
    // be enough.
    EXPECT_FALSE(canTestAutomation(" \n\t\u3000"));
    EXPECT_TRUE(canTestAutomation("  playerctl play\n"));
}

TEST(SettingsRulesTest, SectionsInSidebarOrder) {
    std::vector<std::string_view> raws;
    for (const auto& s : settingsSections()) raws.push_back(s.raw);
    EXPECT_THAT(raws,
                ElementsAre("general", "rhythm", "behavior", "reminder", "sound", "appearance",
                            "smartPause", "wellness", "shortcuts", "automation", "stats", "about"));
    EXPECT_EQ(sectionFromRaw("stats"), SettingsSection::stats);
    // The lookup is an exact match, and upper and lower case differ.
    EXPECT_EQ(sectionFromRaw("Stats"), std::nullopt);
}

// --- Through the store: one update per click ---

class SettingsStoreEditTest : public EngineTest {};

TEST_F(SettingsStoreEditTest, ChipsAndWeekdaysWriteOnce) {
    configure([](AppConfig& c) {
        c.customBreakMinutes = {5};
        c.postponeMinutes = {5, 30};
    });
    int writes = 0;
    auto sub = settings.subscribe([&](const AppConfig&) { ++writes; });
    // Drops whatever was counted while subscribing, so that just the three toggles below are
    // measured.
    writes = 0;
    toggleCustomBreak(settings, 5);
    togglePostpone(settings, 15);
    toggleWorkDay(settings, 1);
    // Three clicks make three updates in all, although the first leaves the list at {5} because
    // the last chip cannot be removed.
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(settings.config().customBreakMinutes, V{5});
    EXPECT_EQ(settings.config().postponeMinutes, (V{5, 15, 30}));
    EXPECT_EQ(settings.config().workDays, (V{2, 3, 4, 5, 6, 1}));
}

// --- The statistics section ---

TEST(StatsViewTest, TrendLabelsAndBars) {
    EXPECT_EQ(trendShortLabel("2026-03-07"), "3/7");
    EXPECT_EQ(trendShortLabel("2026-11-05"), "11/5");
    EXPECT_EQ(trendShortLabel("2026-11"), "");
    // Day first where the language writes it so, from its table.
    L10n::install(L10n(AppLanguage::de, {{"%@/%@", "%2$@.%1$@."}}));
    EXPECT_EQ(trendShortLabel("2026-12-09"), "9.12.");
    // Takes the German table away again. The installed table outlives this test, and its day-first
    // pattern would change the labels in later ones.
    L10n::install(std::function<L10n()>{});
    EXPECT_EQ(trendShortLabel("2026-1x-05"), "");
    EXPECT_EQ(trendShortLabel(""), "");

    StatsStore::DayRecord zero;
    zero.dayKey = "2026-03-06";
    StatsStore::DayRecord full = zero;
    full.dayKey = "2026-03-07";
    full.focusSeconds = 3600;
    full.score = 80;
    const auto flat = trendBars({zero, zero}, 78);
    // With no focus time at all the bars still get a height of 2, so each day stays visible.
    EXPECT_EQ(flat[0].height, 2);
    const auto bars = trendBars({zero, full}, 78);
    // 3600 is itself a round scale top, so the bar fills the whole 78.
    EXPECT_EQ(bars[1].height, 78);
    EXPECT_EQ(bars[1].help, "2026-03-07：专注 1 小时 0 分，评分 80");
}

// One slot per calendar day up to today, empty days included, across a month's end.
TEST(StatsViewTest, SevenCalendarDaysWithEmptyOnes) {
    // Today's record comes from snap.today and the earlier days from the history, matched by
    // dayKey. Counting back six days from March 2 gives February 24 as the first slot, so February
    // 27 is index 3 and today index 6.
    StatsStore::Snapshot snap;
    snap.today.dayKey = "2026-03-02";
    snap.today.focusSeconds = 600;
    StatsStore::DayRecord older;
    older.dayKey = "2026-02-27";
    older.focusSeconds = 3000;
    StatsStore::DayRecord outside = older;
    outside.dayKey = "2026-02-20";  // more than a week back
    snap.history = {outside, older};
    const auto days = calendarDays(snap, 7);
    std::vector<std::string> keys;
    for (const auto& d : days) keys.push_back(d.dayKey);
    EXPECT_THAT(keys, ::testing::ElementsAre("2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27",
                                             "2026-02-28", "2026-03-01", "2026-03-02"));
    EXPECT_EQ(days[3].focusSeconds, 3000);
    EXPECT_EQ(days[4].focusSeconds, 0);
    EXPECT_EQ(days[6].focusSeconds, 600);

    // Only today: still seven slots, six of them empty.
    StatsStore::Snapshot first;
    first.today.dayKey = "2026-12-14";
    first.today.focusSeconds = 1500;
    const auto week = calendarDays(first, 7);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.front().dayKey, "2026-12-08");
    const auto bars = trendBars(week, 78);
    EXPECT_EQ(bars[0].height, 2);
    EXPECT_EQ(bars[6].height, 78 * 1500.0 / 1800);  // on a 30-minute scale, not full height
}

// The top is the first round figure that is not below the longest day: 3600 stays 3600, but 4000
// goes up to 5400. With no focus time it is 600, which also keeps the bar height from being
// divided by zero. The labels leave out a part that is zero, so 28800 reads as 8 hours with no
// minutes.
TEST(StatsViewTest, ScaleIsARoundFigureAboveTheLongestDay) {
    struct Case {
        double longest;
        double top;
        const char* topLabel;
        const char* middleLabel;
    };
    const Case cases[] = {
        {0, 600, "10 分钟", "5 分钟"},      {1500, 1800, "30 分钟", "15 分钟"},
        {3600, 3600, "1 小时", "30 分钟"},  {4000, 5400, "1 小时 30 分", "45 分钟"},
        {25000, 28800, "8 小时", "4 小时"}, {90000, 90000, "25 小时", "12 小时 30 分"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trendScaleTop(c.longest), c.top) << c.longest;
        EXPECT_EQ(compactLength(c.top), c.topLabel) << c.longest;
        EXPECT_EQ(compactLength(c.top / 2), c.middleLabel) << c.longest;
    }
}

// The values 85, 70 and 50 already belong to the better colour, and scores outside 0 to 100 take
// the colour at that end. The fraction stays within 0 to 1, and a maximum of 0 gives 0 instead of
// a division by zero.
TEST(StatsViewTest, ScoreRingTintAndUsageFraction) {
    EXPECT_EQ(scoreRingTint(130), ScoreTint::green);
    EXPECT_EQ(scoreRingTint(-5), ScoreTint::red);
    EXPECT_EQ(scoreRingTint(85), ScoreTint::green);
    EXPECT_EQ(scoreRingTint(70), ScoreTint::accent);
    EXPECT_EQ(scoreRingTint(50), ScoreTint::orange);
    EXPECT_EQ(scoreRingTint(49), ScoreTint::red);
    EXPECT_EQ(usageFraction(50, 100), 0.5);
    EXPECT_EQ(usageFraction(150, 100), 1);
    EXPECT_EQ(usageFraction(10, 0), 0);
    EXPECT_EQ(usageFraction(-3, 10), 0);
}

TEST_F(SettingsStoreEditTest, StatsViewOfADayWithNothingInIt) {
    stats.publish(true);
    const auto empty = settingsStatsView(stats, 78);
    EXPECT_EQ(empty.score, 0);
    // The dash tells a day without records from a day that really scored 0; the number alone is 0
    // in both cases.
    EXPECT_EQ(empty.scoreText, "\u2014");
    EXPECT_EQ(empty.scoreLabel, "今天还没有记录");
    stats.recordSkippedBreak();
    stats.publish(true);
    const auto skipped = settingsStatsView(stats, 78);
    EXPECT_EQ(skipped.scoreText, std::to_string(skipped.score)) << "a skip counts";
    EXPECT_NE(skipped.scoreLabel, "今天还没有记录");
}

TEST_F(SettingsStoreEditTest, StatsViewOfToday) {
    stats.addFocusSeconds(1200);
    stats.addBreakSeconds(60);
    for (int i = 0; i < 7; ++i) {
        // Seven applications with 100 to 700 seconds, one more than the list shows. App 0 has the
        // least and drops out, and App 6 leads.
        stats.addAppUsage("app" + std::to_string(i), "App " + std::to_string(i), 100.0 * (i + 1));
    }
    stats.recordCompletedBreak();
    stats.publish(true);
    const auto v = settingsStatsView(stats, 78);
    ASSERT_EQ(v.today.size(), 6u);
    // The break share is 60 / (1200 + 60) = 4.76%, cut to 4%.
    EXPECT_EQ(v.today[5].value, "4%");
    EXPECT_EQ(v.today[2].value, "1 次");
    ASSERT_EQ(v.usage.size(), 6u);
    EXPECT_EQ(v.usage.front().label, "App 6");
    EXPECT_EQ(v.usage.front().maxValue, 700);
    EXPECT_EQ(v.usage.back().label, "App 1");
    EXPECT_EQ(v.totals[2].value, "1 次");
}

}  // namespace
