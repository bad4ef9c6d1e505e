/*
 * Ties a TrayStatusItem to the engine and the settings for as long as its handle lives. A change
 * in either leads to update, which passes the engine and the current configuration to the item.
 */
#include "ui/tray/DevTray.h"

#include <QCoreApplication>

#include "config/AppSettings.h"
#include "engine/BreakEngine.h"
#include "runtime/Scheduler.h"
#include "ui/tray/TrayStatusItem.h"

namespace davezor {

class DevTray {
public:
    DevTray(BreakEngine& engine, AppSettings& settings, StatsStore& stats, Scheduler& scheduler,
            QuickRuntime& runtime)
        : engine_(engine),
          settings_(settings),
          scheduler_(scheduler),
          item_(engine, settings, stats, scheduler, runtime) {
        const auto quit = [] { QCoreApplication::quit(); };
        item_.setActions({}, quit);
        item_.installPanel({}, quit);
        // The update is posted, not run inside the engine's signal, so it reads the engine on a
        // later pass.
        subscriptions_ += engine_.objectWillChange.connect(
            [this] { scheduler_.post(lifetime_.guard([this] { update(); })); });
        subscriptions_ += settings_.subscribeDeferred(
            scheduler_, lifetime_.guard([this](const AppConfig&) { update(); }));
        update();
    }

private:
    void update() { item_.update(engine_, settings_.config()); }

    BreakEngine& engine_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    TrayStatusItem item_;
    // Members are destroyed in reverse order: subscriptions_ and lifetime_ go before item_, which
    // their callbacks use.
    Lifetime lifetime_;
    SubscriptionSet subscriptions_;
};

void DevTrayDeleter::operator()(DevTray* tray) const {
    // The type is complete only here, which is why the handle carries its own deleter.
    delete tray;
}

DevTrayHandle startDevTray(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                           Scheduler& scheduler, QuickRuntime& runtime) {
    return DevTrayHandle(new DevTray(engine, settings, stats, scheduler, runtime));
}

}  // namespace davezor
