#pragma once

#include <QColor>
#include <QObject>

#include "config/Color.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

class AppSettings;
class BreakEngine;

QColor toQColor(const Color& c);

// A view model bound to the engine and the settings. Any change of either schedules one
// refresh on a later pass of the main loop (a burst of changes gives one refresh), which
// reads the new values and notifies only the properties whose value changed.
class ModelBase : public QObject {
    Q_OBJECT
public:
    ModelBase(BreakEngine& engine, AppSettings& settings, const Clock& clock, Scheduler& scheduler,
              QObject* parent = nullptr);
    ~ModelBase() override;

    // A model whose window is hidden for reuse stops following the engine and the settings,
    // so that it costs nothing on their changes; following again refreshes it at once.
    void setFollowing(bool following);
    bool isFollowing() const { return subscriptions_.size() > 0; }

protected:
    virtual void refresh() = 0;
    void scheduleRefresh();

    // Stores `value` and emits `changed` when it differs from what was stored.
    template <class T, class Owner>
    void assign(T& field, const T& value, void (Owner::*changed)()) {
        if (field == value) return;
        field = value;
        Q_EMIT(static_cast<Owner*>(this)->*changed)();
    }

    BreakEngine& engine_;
    AppSettings& settings_;
    const Clock& clock_;
    Scheduler& scheduler_;
    Lifetime lifetime_;

private:
    void subscribe();

    SubscriptionSet subscriptions_;
    bool refreshPending_ = false;
};

}  // namespace davezor
