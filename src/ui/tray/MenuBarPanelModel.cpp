/*
 * Keeps a snapshot of what the panel shows and turns the panel's controls into calls on the engine
 * and the settings. Signals from the engine, settings and statistics go to scheduleRefresh, which
 * posts a single refresh; refresh builds the next snapshot, compares it with the stored one and
 * emits changed only on a difference. Actions do not touch the snapshot themselves: their effect
 * returns through those same signals.
 */
#include "ui/tray/MenuBarPanelModel.h"

#include <algorithm>
#include <limits>

#include "config/AppSettings.h"
#include "config/Rhythm.h"
#include "config/RhythmActions.h"
#include "config/Theme.h"
#include "engine/BreakEngine.h"
#include "stats/StatsStore.h"
#include "ui/PauseChoices.h"

namespace davezor {

namespace {

QColor toColor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                            static_cast<float>(c.b), static_cast<float>(c.a));
}

}  // namespace

MenuBarPanelModel::MenuBarPanelModel(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                                     Scheduler& scheduler, QObject* parent)
    : QObject(parent), engine_(engine), settings_(settings), stats_(stats), scheduler_(scheduler) {
    const auto later = lifetime_.guard([this] { scheduleRefresh(); });
    subscriptions_ += engine_.objectWillChange.connect(later);
    subscriptions_ += settings_.objectWillChange.connect(later);
    subscriptions_ += stats_.objectWillChange.connect(later);
    refresh();
}

MenuBarPanelModel::~MenuBarPanelModel() = default;

void MenuBarPanelModel::setFollowing(bool following) {
    if (following == following_) return;
    following_ = following;
    // Changes that came in while not following were dropped, so the snapshot may be out of date.
    if (following_) refresh();
}

void MenuBarPanelModel::scheduleRefresh() {
    // A refresh already posted still runs after following is switched off; only new ones are held
    // back.
    if (refreshPending_ || !following_) return;
    refreshPending_ = true;
    scheduler_.post(lifetime_.guard([this] {
        // Cleared before the refresh so that a change set off by a listener of changed can queue
        // another one.
        refreshPending_ = false;
        refresh();
    }));
}

void MenuBarPanelModel::refresh() {
    const AppConfig& config = settings_.config();
    MenuBarPanelState next = menuBarPanelState(engine_, config, stats_.snapshot());
    const ColorTheme t = theme(config);
    const QColor calm = toColor(t.calm);
    const QColor hot = toColor(t.hot);
    QStringList ids;
    QStringList names;
    for (const Rhythm& r : allRhythms(config)) {
        ids.append(QString::fromStdString(r.id));
        names.append(QString::fromStdString(r.displayName()));
    }
    // Gives -1 when the configured rhythm is not in the list.
    const int active = static_cast<int>(ids.indexOf(QString::fromStdString(config.activeRhythmID)));
    // everRefreshed_ lets the first pass through even if the new state equals the default one.
    if (everRefreshed_ && next == state_ && calm == calm_ && hot == hot_ && ids == rhythmIds_ &&
        names == rhythmNames_ && active == activeRhythm_) {
        return;
    }
    everRefreshed_ = true;
    state_ = std::move(next);
    calm_ = calm;
    hot_ = hot;
    rhythmIds_ = ids;
    rhythmNames_ = names;
    activeRhythm_ = active;
    // Comes after all fields are stored, since listeners read them back during the signal.
    Q_EMIT changed();
}

QColor MenuBarPanelModel::heroStart() const {
    return toColor(state_.gradientStart);
}
QColor MenuBarPanelModel::heroEnd() const {
    return toColor(state_.gradientEnd);
}

QVariantList MenuBarPanelModel::chipMinutes() const {
    QVariantList out;
    for (const auto m : state_.chipMinutes) out.append(QVariant::fromValue<qlonglong>(m));
    return out;
}

QStringList MenuBarPanelModel::pauseForTitles() const {
    QStringList out;
    for (const auto& t : state_.pauseForTitles) out.append(q(t));
    return out;
}

QStringList MenuBarPanelModel::chipTitles() const {
    QStringList out;
    for (const auto& t : state_.chipTitles) out.append(q(t));
    return out;
}

void MenuBarPanelModel::setSwitch(bool on) {
    settings_.update([on](AppConfig& c) { c.isEnabled = on; });
}

void MenuBarPanelModel::primaryAction() {
    // Asks the engine itself, because the snapshot can be one refresh behind.
    if (engine_.phase() == BreakPhase::breakTime) {
        engine_.skipBreak(true);
    } else {
        engine_.togglePause();
    }
}

void MenuBarPanelModel::startBreak() {
    engine_.startBreakNow();
}

void MenuBarPanelModel::secondaryAction() {
    if (settings_.config().advanceSkipEnabled) {
        engine_.toggleAdvanceSkip();
    } else {
        engine_.reset();
    }
}

void MenuBarPanelModel::customBreak(qint64 minutes) {
    // Bounds the minutes so that the product with 60 fits in 64 bits: 5 gives 300, while the
    // largest value is cut to 153722867280912930 before it is multiplied. Negative input is passed
    // on as negative.
    constexpr qint64 limit = std::numeric_limits<std::int64_t>::max() / 60;
    engine_.startCustomBreak(std::clamp<qint64>(minutes, -limit, limit) * 60);
}

void MenuBarPanelModel::pauseFor(int index) {
    // The index comes from the view and may refer to a list that has since become shorter.
    if (index < 0 || static_cast<std::size_t>(index) >= state_.pauseForMinutes.size()) return;
    choosePause(engine_, state_.pauseForMinutes[static_cast<std::size_t>(index)]);
}

void MenuBarPanelModel::chooseRhythm(int index) {
    if (index < 0 || index >= rhythmIds_.size()) return;
    // The engine's switch is handed over as a callback, so chooseRhythm decides whether and when
    // it runs.
    rhythms::chooseRhythm(settings_, rhythmIds_.at(index).toStdString(),
                          [this] { engine_.switchRhythm(); });
}

void MenuBarPanelModel::openSettings() {
    if (onOpenSettings) onOpenSettings();
}

void MenuBarPanelModel::quit() {
    if (onQuit) onQuit();
}

}  // namespace davezor
