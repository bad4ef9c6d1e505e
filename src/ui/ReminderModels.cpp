/*
 * Turns the focus time left and the current config into the texts, colours and buttons of two
 * reminder views. Both models rebuild their values in refresh(), first run at the end of
 * construction, and hand them to assign() with the matching change signal or, for paired colours,
 * compare them by hand. They share one urgency figure, which drives the colours and, unclamped,
 * the card's wording. The card's two actions tell the observer first and then command the engine.
 */
#include "ui/ReminderModels.h"

#include <algorithm>

#include "config/AppSettings.h"
#include "config/Rhythm.h"
#include "config/Theme.h"
#include "engine/BreakEngine.h"
#include "text/Format.h"
#include "text/L10n.h"

namespace davezor {

namespace {

QString localized(std::string_view key, std::initializer_list<std::string> args = {}) {
    return QString::fromStdString(L10n::t(key, args));
}

}  // namespace

// The floor of 5 also keeps a lead of zero from dividing by zero. With a lead of 60, 15 s left
// gives 0.75 and 90 s left gives -0.5.
double rawUrgency(double focusRemaining, std::int64_t leadSeconds) {
    const double lead = std::max(static_cast<double>(leadSeconds), 5.0);
    return 1.0 - focusRemaining / lead;
}

double urgency(double focusRemaining, std::int64_t leadSeconds) {
    return std::clamp(rawUrgency(focusRemaining, leadSeconds), 0.0, 1.0);
}

// --- heads-up card ---

HeadsUpModel::HeadsUpModel(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                           Scheduler& scheduler, ActionObserver observer, QObject* parent)
    : ModelBase(engine, settings, clock, scheduler, parent), observer_(std::move(observer)) {
    // The base constructor cannot reach this override, so the first values are filled in here.
    refresh();
}

QString HeadsUpModel::longBadge() const {
    return localized("长休息");
}

QString HeadsUpModel::startTitle() const {
    return localized("现在开始");
}

void HeadsUpModel::refresh() {
    const AppConfig& c = settings_.config();
    const double left = engine_.focusRemaining();
    const UrgencyPalette palette = theme(c).palette();
    // The namespace is spelled out because a plain urgency would find the member getter, which
    // takes no arguments.
    const double u = davezor::urgency(left, c.headsUpLeadSeconds);
    const double raw = rawUrgency(left, c.headsUpLeadSeconds);

    assign(clockText_, QString::fromStdString(Format::clock(left)),
           &HeadsUpModel::clockTextChanged);
    assign(urgency_, u, &HeadsUpModel::urgencyChanged);
    assign(urgencyColor_, toQColor(palette.color(u)), &HeadsUpModel::urgencyColorChanged);
    // The two colours share one signal, so they are compared together and announced once, after
    // both are set.
    if (calm_ != toQColor(palette.calm) || hot_ != toQColor(palette.hot)) {
        calm_ = toQColor(palette.calm);
        hot_ = toQColor(palette.hot);
        Q_EMIT paletteChanged();
    }
    const bool isLong = engine_.nextBreakIsLong();
    assign(isLongBreak_, isLong, &HeadsUpModel::isLongBreakChanged);

    QString subtitle;
    if (isLong) {
        const std::string text = Rhythm::durationText(c.longBreakSeconds);
        // The wording follows the unclamped figure. With a lead of 60, the 0.85 step comes at 9 s
        // left and, for a short break, the 0.55 step at 27 s.
        subtitle = raw >= 0.85 ? localized("长休息 %@ 马上开始，站起来活动一下", {text})
                               : localized("这次是长休息 %@，起来走动一下", {text});
    } else {
        const std::string text = Rhythm::durationText(c.breakSeconds);
        subtitle = raw >= 0.85   ? localized("马上开始，让眼睛离开屏幕 %@", {text})
                   : raw >= 0.55 ? localized("快到了，让眼睛离开屏幕 %@", {text})
                                 : localized("让眼睛离开屏幕 %@，手上这段收个尾", {text});
    }
    assign(subtitle_, subtitle, &HeadsUpModel::subtitleChanged);

    QVariantList options;
    if (c.allowPostpone) {
        for (const std::int64_t m : extendChoices) {
            options.push_back(QVariantMap{{"minutes", static_cast<qlonglong>(m)},
                                          {"title", localized("+%@分", {std::to_string(m)})}});
        }
    }
    assign(extendOptions_, options, &HeadsUpModel::extendOptionsChanged);
}

void HeadsUpModel::startNow() {
    // An empty observer is allowed, and calling one would throw, hence the test.
    if (observer_) observer_("start_now", std::nullopt);
    engine_.startBreakNow();
}

void HeadsUpModel::extend(int minutes) {
    if (observer_) observer_("extend", minutes);
    engine_.extendFocus(minutes);
}

// --- floating countdown ---

FloatingCountdownModel::FloatingCountdownModel(BreakEngine& engine, AppSettings& settings,
                                               const Clock& clock, Scheduler& scheduler,
                                               QObject* parent)
    : ModelBase(engine, settings, clock, scheduler, parent) {
    refresh();
}

void FloatingCountdownModel::refresh() {
    const AppConfig& c = settings_.config();
    // The colour follows the focus time left, whereas the text below is the engine's own display
    // clock.
    const Color color =
        theme(c).palette().color(urgency(engine_.focusRemaining(), c.headsUpLeadSeconds));
    assign(clockText_, QString::fromStdString(engine_.displayClock()),
           &FloatingCountdownModel::clockTextChanged);
    assign(symbol_,
           QString::fromLatin1(engine_.nextBreakIsLong() ? "figure.walk.motion" : "eye.fill"),
           &FloatingCountdownModel::symbolChanged);
    const QColor symbolColor = toQColor(color.mixed(Color::white(), 0.25));
    const QColor urgencyColor = toQColor(color);
    // Both colours are stored before the shared signal goes out, so a listener never reads a new
    // one beside an old one.
    if (symbolColor != symbolColor_ || urgencyColor != urgencyColor_) {
        symbolColor_ = symbolColor;
        urgencyColor_ = urgencyColor;
        Q_EMIT colorsChanged();
    }
}

}  // namespace davezor
