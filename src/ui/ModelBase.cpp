/*
 * Connects a view model to the engine's and the settings' change signals and merges their changes
 * into posted refresh() calls. The subscriptions double as the following state: clearing them is
 * what stops a model.
 */
#include "ui/ModelBase.h"

#include <algorithm>

#include "config/AppSettings.h"
#include "engine/BreakEngine.h"

namespace davezor {

QColor toQColor(const Color& c) {
    const auto channel = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(channel(c.r)), static_cast<float>(channel(c.g)),
                            static_cast<float>(channel(c.b)), static_cast<float>(channel(c.a)));
}

ModelBase::ModelBase(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                     Scheduler& scheduler, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), clock_(clock), scheduler_(scheduler) {
    // Does not call refresh(), which is pure virtual here; the first values are left to the
    // derived class.
    subscribe();
}

ModelBase::~ModelBase() = default;

void ModelBase::subscribe() {
    const auto changed = lifetime_.guard([this] { scheduleRefresh(); });
    subscriptions_ += engine_.objectWillChange.connect(changed);
    subscriptions_ += settings_.objectWillChange.connect(changed);
}

void ModelBase::setFollowing(bool following) {
    if (following == isFollowing()) return;
    if (!following) {
        subscriptions_.clear();
        return;
    }
    subscribe();
    refresh();
}

void ModelBase::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    scheduler_.post(lifetime_.guard([this] {
        refreshPending_ = false;
        // Following may have been switched off since this was posted; the refresh is then dropped,
        // and setFollowing(true) makes up for it.
        if (isFollowing()) refresh();
    }));
}

}  // namespace davezor
