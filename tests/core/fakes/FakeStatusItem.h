/*
 * Keeps the callbacks it is given, so a test can invoke them, and the title from the latest
 * update. setActions() and installPanel() fill separate pairs, so a test can tell which of the two
 * supplied an action.
 */
#pragma once

#include <string>

#include "engine/BreakEngine.h"
#include "platform/StatusItemPort.h"

namespace davezor {

// Keeps the title the tray would show and the two actions, so a test can click them.
class FakeStatusItem final : public StatusItemPort {
public:
    void setActions(Action settings, Action quitAction) override {
        openSettings = std::move(settings);
        quit = std::move(quitAction);
    }
    void installPanel(Action settings, Action quitAction) override {
        ++panelInstalls;
        panelOpenSettings = std::move(settings);
        panelQuit = std::move(quitAction);
    }
    void update(const BreakEngine& engine, const AppConfig&) override {
        ++updates;
        // The text is taken at this moment; a later change in the engine shows only after the next
        // update().
        title = engine.menuBarText();
    }
    void openPanel() override { ++panelOpens; }
    void setOnBreakOffered(Action offered) override { breakOffered = std::move(offered); }

    Action openSettings;
    Action quit;
    Action panelOpenSettings;
    Action panelQuit;
    Action breakOffered;
    std::string title;
    int updates = 0;
    int panelInstalls = 0;
    int panelOpens = 0;
};

}  // namespace davezor
