#include "ui/tray/DevTray.h"

#include <QCoreApplication>

#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "runtime/Scheduler.h"
#include "ui/StatusItemController.h"
#include "ui/tray/LinuxStatusItem.h"
#include "ui/tray/MenuBarPanelModel.h"
#include "ui/tray/QuickPanelWindow.h"

namespace davezor {

class DevTray {
public:
    DevTray(BreakEngine& engine, AppSettings& settings, StatsStore& stats, Scheduler& scheduler,
            QuickRuntime& runtime)
        : engine_(engine),
          settings_(settings),
          scheduler_(scheduler),
          controller_(item_, engine, settings, stats),
          model_(engine, settings, stats, scheduler),
          panel_(runtime, model_) {
        controller_.setPanel(&panel_);
        controller_.onQuit = [] { QCoreApplication::quit(); };
        model_.onQuit = [] { QCoreApplication::quit(); };
        subscriptions_ += engine_.objectWillChange.connect(
            [this] { scheduler_.post(lifetime_.guard([this] { update(); })); });
        subscriptions_ += settings_.subscribeDeferred(
            scheduler_, lifetime_.guard([this](const AppConfig&) { update(); }));
        update();
    }

private:
    void update() { controller_.update(engine_, settings_.config()); }

    BreakEngine& engine_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    tray::LinuxStatusItem item_;
    StatusItemController controller_;
    MenuBarPanelModel model_;
    QuickPanelWindow panel_;
    Lifetime lifetime_;
    SubscriptionSet subscriptions_;
};

void DevTrayDeleter::operator()(DevTray* tray) const {
    delete tray;
}

DevTrayHandle startDevTray(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                           Scheduler& scheduler, QuickRuntime& runtime) {
    return DevTrayHandle(new DevTray(engine, settings, stats, scheduler, runtime));
}

}  // namespace davezor
