/*
 * Checks the texts, colours and buttons the menu bar panel shows, by putting an engine into a
 * known condition and comparing the resulting panel state with literal expectations. The fixture's
 * tests change configuration, engine, typing input or statistics, then build a fresh state from
 * those sources. Two plain tests need no engine: they check the hero gradients for contrast and
 * the score's tint limits. The Chinese strings are compared exactly, so rewording one in the panel
 * means changing it here too.
 */
#include <gmock/gmock.h>

#include "engine/EngineHarness.h"
#include "ui/MenuBarPanelState.h"

#include <cmath>
#include <string>
#include <vector>

#include "config/Theme.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

class PanelStateTest : public EngineTest {
protected:
    // Computed anew from the engine, the configuration and a statistics snapshot. A result kept in
    // a variable does not follow later steps, so tests call this again after each change.
    MenuBarPanelState state() const {
        return menuBarPanelState(engine, settings.config(), stats.snapshot());
    }
};

TEST_F(PanelStateTest, SwitchedOff) {
    configure([](AppConfig& c) { c.isEnabled = false; });
    const auto s = state();
    EXPECT_EQ(s.hero, PanelHeroState::off);
    EXPECT_EQ(s.statusPillText, "已关闭");
    EXPECT_EQ(s.hintText, "打开顶部开关即可开始");
    // The expected colour passes through underWhiteText as well, so this pins the base colour;
    // whether white text reads on the result is checked in PanelHeroColours.
    EXPECT_EQ(s.gradientStart, underWhiteText(Color::rgb(0x7C8199)));
    EXPECT_EQ(s.gradientEnd, underWhiteText(Color::rgb(0x5A5F72)));
    EXPECT_EQ(s.primary.title, "已关闭");
    EXPECT_FALSE(s.isEnabled);
}

TEST_F(PanelStateTest, PausedForAMeeting) {
    engine.start();
    // The cause of an automatic pause appears in the hint, while the pill shows the same word as
    // for a pause by hand.
    engine.setAutoPause(PauseReason::meeting());
    const auto s = state();
    EXPECT_EQ(s.hero, PanelHeroState::paused);
    EXPECT_EQ(s.statusPillText, "已暂停");
    EXPECT_EQ(s.hintText, "自动暂停 · 通话中");
    EXPECT_EQ(s.gradientStart, underWhiteText(Color::rgb(0xC7863F)));
    EXPECT_EQ(s.primary.title, "暂停");  // an automatic pause leaves the button alone
    EXPECT_EQ(s.primary.symbol, "pause.fill");
}

// Paused by hand the pill says so; neither the dial nor the hint says it again, nor
// contradicts it with "focusing".
TEST_F(PanelStateTest, PausedByHandSaysItOnce) {
    engine.start();
    engine.togglePause();
    const auto s = state();
    EXPECT_EQ(s.statusPillText, "已暂停");
    EXPECT_EQ(s.hintText, "");
    EXPECT_EQ(s.dialSubtitle, "距离下次休息");
    EXPECT_EQ(s.primary.title, "继续");
}

// Under the pause button while the cycle runs outside a break; the hint says when a timed
// pause ends.
TEST_F(PanelStateTest, PausesThatEndByThemselves) {
    EXPECT_TRUE(state().pauseForTitles.empty()) << "not running";

    engine.start();
    auto s = state();
    EXPECT_EQ(s.pauseForTitle, "暂停一段时间");
    EXPECT_EQ(s.pauseForTitles, (std::vector<std::string>{"30 分钟", "1 小时", "直到明天"}));
    // Minutes pair with the titles by index; 0 stands for "until tomorrow", which has no fixed
    // length.
    EXPECT_EQ(s.pauseForMinutes, (std::vector<std::int64_t>{30, 60, 0}));

    engine.pauseFor(1800);
    s = state();
    EXPECT_EQ(s.statusPillText, "已暂停");
    // 1800 s ending at 09:30 means the test's clock reads 09:00 here.
    EXPECT_EQ(s.hintText, "暂停至 09:30");
    EXPECT_EQ(s.primary.title, "继续");
    EXPECT_FALSE(s.pauseForTitles.empty()) << "another length can be chosen";

    // Ends the timed pause first, so that the empty list below comes from the break and not from
    // the pause.
    engine.togglePause();
    engine.startBreakNow();
    EXPECT_TRUE(state().pauseForTitles.empty()) << "a break holds only its end";
}

// The focus hero wears the chosen theme (like the buttons), deepened where white text would
// not read on it.
TEST_F(PanelStateTest, FocusHeroFollowsTheTheme) {
    engine.start();
    for (const ColorTheme& t : ColorTheme::all()) {
        configure([&](AppConfig& c) { c.themeID = t.id; });
        const auto s = state();
        EXPECT_EQ(s.gradientStart, underWhiteText(t.calm)) << t.id;
        EXPECT_EQ(s.gradientEnd, underWhiteText(t.hot)) << t.id;
    }
    // A colour that already carries white text is left as it is.
    EXPECT_EQ(underWhiteText(Color::rgb(0x1F5FA8)), Color::rgb(0x1F5FA8));
    // The loop above would also pass if all themes shared one colour; two themes compared directly
    // rule that out.
    configure([](AppConfig& c) { c.themeID = "ember"; });
    const Color ember = state().gradientStart;
    configure([](AppConfig& c) { c.themeID = "mint"; });
    EXPECT_NE(state().gradientStart, ember);
}

// Every hero carries the panel's small white header lines at 4.5:1 or more, whatever the
// state and the theme, and is darkened no more than needed for that.
TEST(PanelHeroColours, SmallWhiteTextReadsOnEveryHero) {
    // Listed by hand: a new hero state goes unchecked until it is added here.
    const std::vector<PanelHeroState> states{PanelHeroState::off, PanelHeroState::paused,
                                             PanelHeroState::breakTime, PanelHeroState::waiting,
                                             PanelHeroState::focus};
    for (const ColorTheme& t : ColorTheme::all()) {
        for (const PanelHeroState state : states) {
            const auto [start, end] = heroGradient(state, t);
            SCOPED_TRACE(t.id + " " + std::to_string(static_cast<int>(state)));
            EXPECT_GE(contrastRatio(start, Color::white()), 4.5);
            EXPECT_GE(contrastRatio(end, Color::white()), 4.5);
        }
    }
}

TEST_F(PanelStateTest, InABreak) {
    engine.start();
    engine.startBreakNow();
    // The half second shows the rounding: 7.5 s elapsed is cut to 0:07, while the 12.5 s left of a
    // 20 s break is rounded up to 00:13, so the two still add up to 20.
    run(7.5);
    const auto s = state();
    EXPECT_TRUE(s.inBreak);
    EXPECT_EQ(s.hero, PanelHeroState::breakTime);
    EXPECT_EQ(s.statusPillText, "休息");
    EXPECT_EQ(s.dialSubtitle, "休息剩余");  // the pill already names the break
    EXPECT_EQ(s.hintText, "已休息 0:07，结束后自动回到专注");
    EXPECT_EQ(s.primary.title, "结束休息");
    EXPECT_EQ(s.primary.symbol, "checkmark");
    EXPECT_EQ(s.gradientEnd, underWhiteText(Color::rgb(0x2E7FD4)));
    EXPECT_EQ(s.displayClock, "00:13");
}

TEST_F(PanelStateTest, FocusTextsAndWaiting) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        // With every break a long one, the very next break is long, which the dial's subtitle must
        // name.
        c.longBreaksEvery = 1;
    });
    engine.start();
    run(60);
    auto s = state();
    EXPECT_EQ(s.statusPillText, "专注中");
    // The time left is the dial's alone, named by what it counts down to.
    EXPECT_EQ(s.displayClock, "19:00");
    EXPECT_EQ(s.dialSubtitle, "距离长休息");
    EXPECT_EQ(s.hintText, "");
    EXPECT_EQ(s.rhythmSummary, "均衡 · 休息 20 秒");
    EXPECT_EQ(s.secondary.title, "重置");
    EXPECT_EQ(s.secondary.symbol, "arrow.counterclockwise");

    input.startTyping();
    // 60 + 1141 = 1201 s, one second past the 1200 s of focus. Typing began before that point, so
    // the break is held back and the panel waits.
    run(1141);
    s = state();
    EXPECT_EQ(s.hero, PanelHeroState::waiting);
    EXPECT_EQ(s.statusPillText, "等你停下来");
    EXPECT_EQ(s.hintText, "专注时间到了，等你停下手上的动作");
    // Waiting uses the theme's calm colour with a fifth of black mixed in, before the adjustment
    // for white text.
    EXPECT_EQ(s.gradientStart,
              underWhiteText(theme(settings.config()).calm.mixed(Color::black(), 0.2)));

    // Stopping leaves the configuration enabled, so the pill reads "not started" rather than
    // "switched off".
    engine.stop();
    input.stopTyping();
    s = state();
    EXPECT_EQ(s.statusPillText, "未开始");
    EXPECT_EQ(s.dialSubtitle, "");
    EXPECT_EQ(s.hintText, "计时已停止，点「开始」重新跑起来");
    EXPECT_EQ(s.primary.title, "开始");
}

TEST_F(PanelStateTest, AdvanceSkipPendingAndUsedUp) {
    configure([](AppConfig& c) {
        c.advanceSkipEnabled = true;
        c.advanceSkipDailyLimit = 1;
    });
    engine.start();
    auto s = state();
    EXPECT_TRUE(s.secondaryIsAdvanceSkip);
    EXPECT_EQ(s.secondary, (PanelButton{"提前跳过", "forward.end", true}));

    engine.toggleAdvanceSkip();
    s = state();
    EXPECT_EQ(s.hintText, "已预约跳过下一次休息");
    EXPECT_EQ(s.secondary, (PanelButton{"已预约跳过", "checkmark.circle.fill", true}));

    // Uses up the daily limit of 1 while a skip is still reserved. The button stays enabled until
    // the reservation is cancelled, then returns to its first title, disabled.
    stats.recordAdvanceSkip();
    EXPECT_TRUE(state().secondary.enabled);  // pending stays cancellable
    engine.toggleAdvanceSkip();
    EXPECT_EQ(state().secondary, (PanelButton{"提前跳过", "forward.end", false}));
}

TEST_F(PanelStateTest, ChipsAndTodaysFigures) {
    // Five lengths are configured, but only the first four become chips; 30 is left out.
    configure([](AppConfig& c) { c.customBreakMinutes = {1, 5, 10, 15, 30}; });
    // 3725 s is 1 h 2 min 5 s; the text drops the odd seconds.
    stats.addFocusSeconds(3725);
    stats.recordCompletedBreak();
    stats.publish(true);
    const auto s = state();
    EXPECT_THAT(s.chipMinutes, ::testing::ElementsAre(1, 5, 10, 15));
    EXPECT_THAT(s.chipTitles, ::testing::ElementsAre("1分", "5分", "10分", "15分"));
    EXPECT_EQ(s.focusText, "1 小时 2 分");
    EXPECT_EQ(s.breaksText, "1 次");
    EXPECT_EQ(s.scoreText, std::to_string(s.score));
}

TEST_F(PanelStateTest, ADayWithNothingInItShowsNoScore) {
    stats.publish(true);
    // An empty day shows a dash instead of a number; one minute of focus is enough to bring the
    // score back.
    EXPECT_EQ(state().scoreText, "\u2014");
    stats.addFocusSeconds(60);
    stats.publish(true);
    EXPECT_EQ(state().scoreText, std::to_string(state().score));
}

// Each lower limit (85, 70, 50) belongs to the better tint, so the table holds each limit and the
// score just below it, plus both ends of the range.
TEST(PanelScoreTint, Thresholds) {
    const std::pair<std::int64_t, ScoreTint> cases[] = {
        {100, ScoreTint::green}, {85, ScoreTint::green},  {84, ScoreTint::accent},
        {70, ScoreTint::accent}, {69, ScoreTint::orange}, {50, ScoreTint::orange},
        {49, ScoreTint::red},    {0, ScoreTint::red},
    };
    for (const auto& [score, tint] : cases) EXPECT_EQ(scoreTint(score), tint) << score;
}

}  // namespace
