#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScreenRect.h"

namespace davezor {

// One entry of the tray item's context menu, as the controller wants it shown.
struct StatusMenuItem {
    enum class Kind { action, submenu, separator };
    enum class Action {
        none,
        startBreak,
        endBreak,
        customBreak,
        togglePause,
        reset,
        advanceSkip,
        settings,
        quit,
        pauseFor,
        pauseUntilTomorrow
    };

    Kind kind = Kind::action;
    Action action = Action::none;
    std::string title;
    std::int64_t tag = 0;  // customBreak, pauseFor: the minutes
    bool enabled = true;
    // A single character pressed with Control ("," or "q"); empty for none.
    std::string keyEquivalent;
    std::vector<StatusMenuItem> children;  // submenu entries

    bool operator==(const StatusMenuItem&) const = default;

    static StatusMenuItem separator() {
        return {Kind::separator, Action::none, {}, 0, true, {}, {}};
    }
};

using StatusMenu = std::vector<StatusMenuItem>;

enum class StatusClick { primary, secondary };

// The entry in the desktop's tray: a text beside an icon, a click and a context menu.
// Whatever shows it (a StatusNotifierItem, an XEmbed icon) stays behind this interface.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The text beside the icon; empty shows none.
    virtual void setTitle(const std::string& title) = 0;
    // The icon's symbol name; empty shows no symbol (the text alone).
    virtual void setSymbol(const std::string& symbol) = 0;
    // A line the tool tip adds to what the title says (when a pause ends); empty for none.
    virtual void setDetail(const std::string& detail) = 0;
    // The menu as it stands now; a menu already open follows it.
    virtual void setMenu(const StatusMenu& menu) = 0;
    // Opens the context menu at once, under `anchor` or at the pointer.
    virtual void popUpMenu(std::optional<ScreenRect> anchor) = 0;

    // A click on the item, with whether Control was held and where the item is when known.
    std::function<void(StatusClick, bool control, std::optional<ScreenRect> anchor)> onClick;
    // The menu is about to open: the owner calls setMenu with a fresh one.
    std::function<void()> onMenuAboutToOpen;
    std::function<void(const StatusMenuItem&)> onMenuItem;
};

// The panel that opens from the tray item.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;
    virtual bool isShown() const = 0;
    // Shows it under `anchor` (the tray icon), or at the pointer when that is unknown, and
    // gives it the keyboard focus.
    virtual void show(std::optional<ScreenRect> anchor) = 0;
    virtual void close() = 0;
};

}  // namespace davezor
