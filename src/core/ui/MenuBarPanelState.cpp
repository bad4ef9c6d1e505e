/*
 * Turns the engine, the configuration and today's statistics into the one record the menu-bar
 * panel draws. menuBarPanelState fills it, taking state, colours and sentences from the smaller
 * functions, which can also be called alone. These read the engine and change nothing, so the
 * record is a snapshot to be built again when the engine moves on. The texts go through L10n::t
 * and follow the language installed when the record is built.
 */
#include "ui/MenuBarPanelState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>

#include "config/Rhythm.h"
#include "config/Theme.h"
#include "engine/BreakEngine.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/PauseChoices.h"

namespace davezor {

namespace {

// A size_t like the list's size(), because std::min takes two arguments of one type.
constexpr std::size_t chipCount = 4;

}  // namespace

// A stopped engine has no state of its own here: it shows as focus unless an earlier test matches,
// and statusPillText tells it apart.
PanelHeroState panelHeroState(const BreakEngine& engine, const AppConfig& config) {
    if (!config.isEnabled) return PanelHeroState::off;
    if (engine.pauseReason()) return PanelHeroState::paused;
    if (engine.phase() == BreakPhase::breakTime) return PanelHeroState::breakTime;
    if (engine.isWaitingForInput()) return PanelHeroState::waiting;
    return PanelHeroState::focus;
}

Color underWhiteText(const Color& color) {
    // 4.5:1 against white: the hero's small header lines are white on it too.
    Color c = color;
    // Each step keeps 96% of the colour, so the result passes 4.5 by little. The cap of 40, which
    // leaves about a fifth (0.96^40), ends the loop whatever the contrast.
    for (int step = 0; step < 40 && contrastRatio(c, Color::white()) < 4.5; ++step) {
        c = c.mixed(Color::black(), 0.04);
    }
    return c;
}

// Both ends are darkened separately, so white text has its contrast at either end; the waiting
// colours are deepened first and then checked like the others.
std::pair<Color, Color> heroGradient(PanelHeroState state, const ColorTheme& theme) {
    switch (state) {
        case PanelHeroState::off:
            return {underWhiteText(Color::rgb(0x7C8199)), underWhiteText(Color::rgb(0x5A5F72))};
        case PanelHeroState::paused:
            return {underWhiteText(Color::rgb(0xC7863F)), underWhiteText(Color::rgb(0xA8642E))};
        case PanelHeroState::breakTime:
            return {underWhiteText(Color::rgb(0x2BB3A3)), underWhiteText(Color::rgb(0x2E7FD4))};
        case PanelHeroState::waiting:
            // The theme's colours, deepened: the same rhythm, held back.
            return {underWhiteText(theme.calm.mixed(Color::black(), 0.2)),
                    underWhiteText(theme.hot.mixed(Color::black(), 0.2))};
        case PanelHeroState::focus:
            break;
    }
    // Focus wears the theme the user chose, like the buttons under it.
    return {underWhiteText(theme.calm), underWhiteText(theme.hot)};
}

// Tests the same conditions in the same order as panelHintText, so that pill and hint speak of the
// same state; reorder both or neither.
std::string statusPillText(const BreakEngine& engine, const AppConfig& config) {
    if (!config.isEnabled) return L10n::t("已关闭");
    if (engine.pauseReason()) return L10n::t("已暂停");
    if (!engine.isRunning()) return L10n::t("未开始");
    if (engine.isWaitingForInput()) return L10n::t("等你停下来");
    if (engine.phase() == BreakPhase::breakTime) return label(engine.breakKind());
    return L10n::t("专注中");
}

std::string panelHintText(const BreakEngine& engine, const AppConfig& config) {
    if (!config.isEnabled) return L10n::t("打开顶部开关即可开始");
    if (const auto reason = engine.pauseReason()) {
        // The pill says "paused"; a manual pause adds only when it ends by itself.
        if (reason->kind == PauseReason::Kind::manual) return engine.pausedUntilText();
        return label(*reason);
    }
    if (!engine.isRunning()) return L10n::t("计时已停止，点「开始」重新跑起来");
    if (engine.isWaitingForInput()) return L10n::t("专注时间到了，等你停下手上的动作");
    if (engine.phase() == BreakPhase::breakTime) {
        // Time rested, truncated to whole seconds: 65.9 shows as "1:05".
        return L10n::t("已休息 %@，结束后自动回到专注",
                       {Format::elapsed(engine.breakAccumulated())});
    }
    if (engine.advanceSkipPending()) return L10n::t("已预约跳过下一次休息");
    // The time left is the dial's; the line stays empty rather than repeat it.
    return {};
}

std::string dialSubtitle(const BreakEngine& engine, const AppConfig& config) {
    // A pause is not tested here: while the engine still reports running, the subtitle stays.
    if (!config.isEnabled || !engine.isRunning()) return {};
    if (engine.phase() == BreakPhase::breakTime) return L10n::t("休息剩余");
    return engine.nextBreakIsLong() ? L10n::t("距离长休息") : L10n::t("距离下次休息");
}

std::string rhythmSummary(const AppConfig& config) {
    return L10n::t("%@ · 休息 %@",
                   {activeRhythm(config).displayName(), Rhythm::durationText(config.breakSeconds)});
}

// The limits are whole scores: 85 is green, 84 and 70 accent, 69 and 50 orange, 49 red.
ScoreTint scoreTint(std::int64_t score) {
    if (score > 84) return ScoreTint::green;
    if (score > 69) return ScoreTint::accent;
    if (score > 49) return ScoreTint::orange;
    return ScoreTint::red;
}

MenuBarPanelState menuBarPanelState(const BreakEngine& engine, const AppConfig& config,
                                    const StatsStore::Snapshot& stats) {
    MenuBarPanelState s;
    s.hero = panelHeroState(engine, config);
    // Needs s.hero from the line before; std::tie spreads the returned pair over the two fields.
    std::tie(s.gradientStart, s.gradientEnd) = heroGradient(s.hero, theme(config));
    s.isEnabled = config.isEnabled;
    s.progress = engine.progress();
    s.displayClock = engine.displayClock();
    s.inBreak = engine.phase() == BreakPhase::breakTime;
    s.dialSubtitle = dialSubtitle(engine, config);
    s.statusPillText = statusPillText(engine, config);
    s.rhythmSummary = rhythmSummary(config);
    s.hintText = panelHintText(engine, config);

    // The same button has two meanings, so whoever handles the click must look at inBreak as well.
    if (s.inBreak) {
        s.primary = {L10n::t("结束休息"), "checkmark", true};
    } else {
        s.primary = {engine.pauseButtonTitle(), engine.pauseButtonSymbol(), true};
    }
    s.startBreak = {L10n::t("立即休息"), "cup.and.saucer.fill", true};
    s.secondaryIsAdvanceSkip = config.advanceSkipEnabled;
    if (config.advanceSkipEnabled) {
        const bool pending = engine.advanceSkipPending();
        // A booked skip keeps the button enabled without asking canUseAdvanceSkip, which decides
        // only when none is booked.
        s.secondary =
            pending ? PanelButton{L10n::t("已预约跳过"), "checkmark.circle.fill", true}
                    : PanelButton{L10n::t("提前跳过"), "forward.end", engine.canUseAdvanceSkip()};
    } else {
        s.secondary = {L10n::t("重置"), "arrow.counterclockwise", true};
    }

    if (!s.inBreak && engine.isRunning()) {
        s.pauseForTitle = L10n::t("暂停一段时间");
        // Minutes and titles are parallel lists: entry i of one belongs to entry i of the other.
        // The 0 for "until tomorrow" is passed on as it is, and choosePause understands it. The
        // loop variable is a non-const reference so that the title can be moved out of the
        // temporary list.
        for (PauseChoice& choice : pauseChoices()) {
            s.pauseForMinutes.push_back(choice.minutes);
            s.pauseForTitles.push_back(std::move(choice.title));
        }
    }

    // Six configured durations give four chips, two give two, none leaves both lists empty.
    const std::size_t count = std::min(config.customBreakMinutes.size(), chipCount);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t m = config.customBreakMinutes[i];
        s.chipMinutes.push_back(m);
        s.chipTitles.push_back(L10n::t("%@分", {std::to_string(m)}));
    }

    s.score = stats.today.score;
    s.scoreTint = scoreTint(s.score);
    // A dash sets a day with nothing to count apart from a real 0; the score and its tint still
    // follow the stored figure.
    s.scoreText = StatsStore::countsNothing(stats.today) ? "\u2014" : std::to_string(s.score);
    s.focusText = Format::human(stats.today.focusSeconds);
    s.breaksText = L10n::t("%@ 次", {std::to_string(stats.today.breaksCompleted)});
    return s;
}

}  // namespace davezor
