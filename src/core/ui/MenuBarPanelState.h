#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/AppConfig.h"
#include "config/Color.h"
#include "stats/StatsStore.h"

namespace davezor {

class BreakEngine;
struct ColorTheme;

// The state the hero's colours show, first match wins.
enum class PanelHeroState { off, paused, breakTime, waiting, focus };

// Today's score colour: the platform's green, accent, orange or red.
enum class ScoreTint { green, accent, orange, red };

struct PanelButton {
    std::string title;
    std::string symbol;
    bool enabled = true;

    bool operator==(const PanelButton&) const = default;
};

// Everything the menu-bar panel shows, already localised. The view draws it and calls the
// engine's commands; it computes nothing itself.
struct MenuBarPanelState {
    PanelHeroState hero = PanelHeroState::focus;
    Color gradientStart;
    Color gradientEnd;
    bool isEnabled = true;
    double progress = 0;
    std::string displayClock;
    std::string dialSubtitle;
    std::string statusPillText;
    std::string rhythmSummary;
    std::string hintText;

    bool inBreak = false;
    // In a break the card holds only "end break"; otherwise the pause button and the row.
    PanelButton primary;
    PanelButton startBreak;
    // Advance skip when it is switched on, otherwise reset.
    PanelButton secondary;
    bool secondaryIsAdvanceSkip = false;
    // Pauses that end by themselves, under the pause button while the cycle runs outside a
    // break; empty otherwise.
    std::string pauseForTitle;
    std::vector<std::int64_t> pauseForMinutes;  // 0: until tomorrow
    std::vector<std::string> pauseForTitles;

    std::vector<std::int64_t> chipMinutes;  // first four impromptu durations
    std::vector<std::string> chipTitles;

    std::int64_t score = 0;
    ScoreTint scoreTint = ScoreTint::red;
    std::string scoreText;
    std::string focusText;
    std::string breaksText;

    bool operator==(const MenuBarPanelState&) const = default;
};

PanelHeroState panelHeroState(const BreakEngine& engine, const AppConfig& config);
// First and second colour of the hero's diagonal gradient: fixed for off, paused and a
// break; the theme's calm and hot while focusing (deeper while waiting).
std::pair<Color, Color> heroGradient(PanelHeroState state, const ColorTheme& theme);
// `color`, darkened as little as needed to carry small white text (4.5:1).
Color underWhiteText(const Color& color);
std::string statusPillText(const BreakEngine& engine, const AppConfig& config);
// Each thing is said once: the state by the pill, the time left by the dial; the hint adds
// what neither says (the reason of an automatic pause, when a timed one ends, what to do
// next), or is empty.
std::string panelHintText(const BreakEngine& engine, const AppConfig& config);
// What the dial's clock counts down to; empty when it counts nothing.
std::string dialSubtitle(const BreakEngine& engine, const AppConfig& config);
std::string rhythmSummary(const AppConfig& config);
ScoreTint scoreTint(std::int64_t score);

MenuBarPanelState menuBarPanelState(const BreakEngine& engine, const AppConfig& config,
                                    const StatsStore::Snapshot& stats);

}  // namespace davezor
