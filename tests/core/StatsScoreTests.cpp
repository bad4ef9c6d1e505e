/*
 * Checks the scoring rules of StatsStore and a few of its readers without opening a store:
 * hand-built day records and snapshots go straight into its static functions. The score is out of
 * 100, up to 60 for discipline, judged from session lengths against a target, and up to 40 for
 * adherence, lowered by skips. A table drives the total and both displayed parts; the other tests
 * cover median and longest session, label limits and when a chart has data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stats/StatsStore.h"

using namespace davezor;
using DayRecord = StatsStore::DayRecord;

namespace {

DayRecord day(std::vector<double> sessions, double focus = 0, std::int64_t skipped = 0,
              std::int64_t advance = 0) {
    DayRecord d;
    d.dayKey = "2026-12-13";
    d.sessionLengths = std::move(sessions);
    d.focusSeconds = focus;
    d.breaksSkipped = skipped;
    d.advanceSkips = advance;
    return d;
}

struct ScoreCase {
    const char* name;
    DayRecord day;
    double target;
    std::int64_t score;
    const char* discipline;
    const char* adherence;
};

// The two parts normally add up to the score: 600 and 3000 have a median of 1800, or 1.5 targets,
// and with the longest session that leaves 13 + 40 = 53. A day without sessions but with more than
// 1.5 targets of focus is the exception: 2000 s exceeds 1800, so the total stops at 60 while the
// parts still read 60 and 40.
TEST(StatsScore, Table) {
    const std::vector<ScoreCase> cases = {
        {"empty day", day({}), 1200, 100, "60", "40"},
        {"within the 5% grace", day({1200, 1200, 1260}), 1200, 100, "60", "40"},
        {"one session of 2.05 targets", day({2460}), 1200, 40, "0", "40"},
        {"median and longest penalties", day({600, 3000}), 1200, 53, "13", "40"},
        {"no sessions, lots of focus: capped", day({}, 2000), 1200, 60, "60", "40"},
        {"no sessions, focus under 1.5 targets", day({}, 1700), 1200, 100, "60", "40"},
        {"skips and advance skips", day({1200}, 1200, 3, 2), 1200, 74, "60", "14"},
        {"seven skips floor at zero", day({1200}, 1200, 7), 1200, 60, "60", "0"},
        {"target under a minute counts as one", day({63}), 30, 100, "60", "40"},
        {"huge session clamps discipline", day({1e12}), 1200, 40, "0", "40"},
        {"postponed and break time do not count",
         [] {
             DayRecord d = day({1200}, 1200);
             d.breaksPostponed = 50;
             d.breakSeconds = 1e6;
             return d;
         }(),
         1200, 100, "60", "40"},
        {"negative stored counters cap at 40", day({}, 0, -100), 1200, 100, "60", "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatsStore::computeScore(c.day, c.target), c.score);
        EXPECT_EQ(StatsStore::disciplineText(c.day, c.target), c.discipline);
        EXPECT_EQ(StatsStore::adherenceText(c.day), c.adherence);
    }
}

TEST(StatsScore, MedianAndLongestSession) {
    EXPECT_EQ(day({}).medianSession(), 0);
    EXPECT_EQ(day({}).longestSession(), 0);
    EXPECT_EQ(day({300, 100, 200}).medianSession(), 200);
    // An even count averages the two middle values once sorted: (200 + 300) / 2 = 250.
    EXPECT_EQ(day({400, 100, 300, 200}).medianSession(), 250);
    EXPECT_EQ(day({400, 100, 300, 200}).longestSession(), 400);
}

TEST(StatsScore, LabelBoundaries) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {100, "非常健康"},  {90, "非常健康"},  {89, "不错"},     {75, "不错"},
        {74, "一般"},       {60, "一般"},      {59, "需要留意"}, {40, "需要留意"},
        {39, "该歇一歇了"}, {0, "该歇一歇了"},
    };
    for (const auto& [score, label] : cases) {
        EXPECT_EQ(StatsStore::scoreLabel(score), label) << score;
    }
}

TEST(StatsScore, ChartNeedsHistoryOrFocusToday) {
    StatsStore::Snapshot s;
    s.today.breaksCompleted = 3;
    s.today.breakSeconds = 60;
    EXPECT_FALSE(StatsStore::hasDataToChart(s));
    s.today.focusSeconds = 1;
    EXPECT_TRUE(StatsStore::hasDataToChart(s));
    s.today.focusSeconds = 0;
    s.history.push_back(day({}));
    EXPECT_TRUE(StatsStore::hasDataToChart(s));
}

}  // namespace
