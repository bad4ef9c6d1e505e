/*
 * Ties the tray item, its controller, the panel's model and the panel window together and owns
 * them. The item and controller exist from construction, while the model and window come with
 * installPanel(), so openPanel() does nothing before that call. Updates, the menu's actions and
 * the break callback are handed on to the controller.
 */
#include "ui/tray/TrayStatusItem.h"

#include <utility>

#include "ui/StatusItemController.h"
#include "ui/tray/LinuxStatusItem.h"
#include "ui/tray/MenuBarPanelModel.h"
#include "ui/tray/TrayHostNotice.h"

namespace davezor {

TrayStatusItem::TrayStatusItem(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                               Scheduler& scheduler, MakePanel makePanel,
                               const std::vector<std::string>& desktops)
    : engine_(engine),
      settings_(settings),
      stats_(stats),
      scheduler_(scheduler),
      makePanel_(std::move(makePanel)),
      item_(std::make_unique<tray::LinuxStatusItem>(QDBusConnection::sessionBus(), nullptr,
                                                    desktops)),
      controller_(std::make_unique<StatusItemController>(*item_, engine, settings, stats)) {}

void TrayStatusItem::tellWhenNoHost(DefaultsStore& store, std::string version) {
    tray::TrayHostNotice::Options options;
    options.version = std::move(version);
    hostNotice_ = std::make_unique<tray::TrayHostNotice>(*item_, store, std::move(options));
}

TrayStatusItem::~TrayStatusItem() {
    // The notice refers to *item_ and is connected to its signals, so it goes before the item
    // does.
    hostNotice_.reset();
    // The panel's view goes before the model it shows, the controller before the item.
    panel_.reset();
    model_.reset();
    controller_.reset();
}

void TrayStatusItem::setActions(Action openSettings, Action quit) {
    controller_->onOpenSettings = std::move(openSettings);
    controller_->onQuit = std::move(quit);
}

void TrayStatusItem::installPanel(Action openSettings, Action quit) {
    // The panel can be installed again: the controller is given null before the window it was
    // handed is destroyed, and that window goes before its model is replaced.
    controller_->setPanel(nullptr);
    panel_.reset();
    model_ = std::make_unique<MenuBarPanelModel>(engine_, settings_, stats_, scheduler_);
    model_->onOpenSettings = std::move(openSettings);
    model_->onQuit = std::move(quit);
    panel_ = makePanel_(*model_);
    controller_->setPanel(panel_.get());
}

void TrayStatusItem::update(const BreakEngine& engine, const AppConfig& config) {
    controller_->update(engine, config);
}

void TrayStatusItem::setOnBreakOffered(Action offered) {
    controller_->onBreakOffered = std::move(offered);
}

void TrayStatusItem::openPanel() {
    // A panel already on screen is left alone, so the callback below runs only when this call
    // shows it.
    if (!panel_ || panel_->isShown()) return;
    panel_->show(std::nullopt);
    if (controller_->onBreakOffered) controller_->onBreakOffered();
}

}  // namespace davezor
