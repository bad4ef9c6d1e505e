#pragma once

#include <functional>
#include <memory>

#include "platform/StatusItemPort.h"

namespace davezor {

class AppSettings;
class DefaultsStore;
class BreakEngine;
class MenuBarPanelModel;
class PanelWindow;
class Scheduler;
class StatsStore;
class StatusItemController;
namespace tray {
class LinuxStatusItem;
class TrayHostNotice;
}

// The tray item and its panel as the application controller drives them: the Linux tray
// item, the controller of its title, symbol and menu, and the panel that opens from it.
class TrayStatusItem final : public StatusItemPort {
public:
    // Makes the panel's window for its model.
    using MakePanel = std::function<std::unique_ptr<PanelWindow>(MenuBarPanelModel&)>;

    // `desktops`: the session's XDG_CURRENT_DESKTOP entries, which decide how the item is
    // drawn for the panel that shows it.
    TrayStatusItem(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                   Scheduler& scheduler, MakePanel makePanel,
                   const std::vector<std::string>& desktops = {});
    ~TrayStatusItem() override;

    void setActions(Action openSettings, Action quit) override;
    void installPanel(Action openSettings, Action quit) override;
    void update(const BreakEngine& engine, const AppConfig& config) override;
    void openPanel() override;
    void setOnBreakOffered(Action offered) override;

    StatusItemController& controller() { return *controller_; }
    // Tells the user once per version when no tray host shows the item.
    void tellWhenNoHost(DefaultsStore& store, std::string version);

private:
    BreakEngine& engine_;
    AppSettings& settings_;
    StatsStore& stats_;
    Scheduler& scheduler_;
    MakePanel makePanel_;
    std::unique_ptr<tray::LinuxStatusItem> item_;
    std::unique_ptr<StatusItemController> controller_;
    std::unique_ptr<MenuBarPanelModel> model_;
    std::unique_ptr<PanelWindow> panel_;
    std::unique_ptr<tray::TrayHostNotice> hostNotice_;
};

}  // namespace davezor
