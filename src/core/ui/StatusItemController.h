#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/AppConfig.h"
#include "platform/StatusItem.h"
#include "runtime/Signal.h"

namespace davezor {

class AppSettings;
class BreakEngine;
class StatsStore;

// Which symbol the tray shows: the engine's in icon-only style or with the icon switched
// on, none otherwise.
std::string statusItemSymbol(const BreakEngine& engine, const AppConfig& config);

// What an icon with no room for the title draws: the countdown as the minimal style shows
// it ("19:42" gives "19m", "59s" stays), empty for the marks and for no title.
std::string compactStatusText(std::string_view title);
// The symbol that stands for a mark title ("⏸", "…", "—") when no symbol is shown; empty
// for any other title.
std::string markSymbol(std::string_view title);
// The tool tip's line for a title: the countdown as it stands, the marks in words.
std::string statusDescription(std::string_view title);
// The same line for a tray host that keeps its own copy of the tool tip: the countdown at
// the drawn icon's resolution (minutes, seconds in the last minute). Each change makes such
// a host read the whole item again, icons included, so it should not change every second.
std::string statusHostToolTip(std::string_view title);

// The context menu for the engine's state, localised.
StatusMenu buildStatusMenu(const BreakEngine& engine, const AppConfig& config,
                           const StatsStore& stats);

// Drives the tray item: its title and symbol follow the engine, a primary click toggles the
// panel, a secondary (or Control-) click opens the context menu, and the menu's entries act
// on the engine.
class StatusItemController {
public:
    StatusItemController(StatusItem& item, BreakEngine& engine, AppSettings& settings,
                         StatsStore& stats);
    ~StatusItemController();
    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // Called on every change of the engine or the configuration. The item hears only of
    // what changed.
    void update(const BreakEngine& engine, const AppConfig& config);

    // The panel the primary click toggles; none until the program installs it.
    void setPanel(PanelWindow* panel) { panel_ = panel; }
    PanelWindow* panel() const { return panel_; }

    void handleClick(StatusClick click, bool control, std::optional<ScreenRect> anchor);
    void togglePanel(std::optional<ScreenRect> anchor);
    void showContextMenu(std::optional<ScreenRect> anchor);
    void perform(const StatusMenuItem& item);

    const std::string& lastTitle() const { return lastTitle_; }
    const std::string& lastSymbol() const { return lastSymbol_; }
    const std::string& lastDetail() const { return lastDetail_; }

    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;
    // The context menu or the panel, both of which can start a break, is opening.
    std::function<void()> onBreakOffered;

private:
    // Everything the menu is made of, so that the clock's ticks, which change none of it,
    // do not rebuild it (the texts of the language in use included).
    struct MenuInputs {
        int phase = 0;
        bool running = false;
        bool manualPaused = false;
        bool advanceSkipPending = false;
        std::int64_t advanceSkips = 0;
        bool enabled = false;
        bool advanceSkipEnabled = false;
        std::int64_t advanceSkipDailyLimit = 0;
        const void* texts = nullptr;
        int language = 0;
        bool operator==(const MenuInputs&) const = default;
    };
    MenuInputs menuInputs(const AppConfig& config) const;
    void refreshMenu(const AppConfig& config);

    StatusItem& item_;
    BreakEngine& engine_;
    AppSettings& settings_;
    StatsStore& stats_;
    PanelWindow* panel_ = nullptr;
    std::string lastTitle_;
    std::string lastSymbol_;
    std::string lastDetail_;
    std::optional<StatusMenu> lastMenu_;
    std::optional<MenuInputs> lastMenuInputs_;
    // Apart, so that a tick compares the list in place rather than copying it.
    std::vector<std::int64_t> lastCustomBreakMinutes_;
    Lifetime lifetime_;
};

}  // namespace davezor
