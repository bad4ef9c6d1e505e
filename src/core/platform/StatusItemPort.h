#pragma once

#include <functional>

namespace davezor {

class BreakEngine;
struct AppConfig;

// What the application controller asks of the tray item and the panel that opens from it.
// Main thread only.
class StatusItemPort {
public:
    using Action = std::function<void()>;

    virtual ~StatusItemPort() = default;

    // What the item's "设置…" and "退出 Davezor" entries do.
    virtual void setActions(Action openSettings, Action quit) = 0;
    // Builds the panel (bound to the engine and the stores) with the same two actions and
    // attaches it to the item, sized to its content.
    virtual void installPanel(Action openSettings, Action quit) = 0;
    // Refreshes the item's title and symbol; cheap when nothing changed.
    virtual void update(const BreakEngine& engine, const AppConfig& config) = 0;
    // Opens the panel (does nothing while it is open).
    virtual void openPanel() = 0;
    // What to do when the context menu or the panel, which can start a break, opens.
    virtual void setOnBreakOffered(Action offered) = 0;
};

}  // namespace davezor
