/*
 * Turns the engine's break state and the configuration into the values that one break window
 * displays. `refresh` recomputes all of them in one pass and hands most to `assign` together with
 * their change signal. While skipping is held back by time, each refresh also schedules the next
 * one for the moment the countdown drops, so the chain keeps itself going and ends when the skip
 * unlocks. The countdown runs from `startDate_`, which belongs to this window and not to the
 * engine. Between breaks `standAside` halts the updates, and `restart` begins again with a new
 * start time and message.
 */
#include "ui/BreakOverlayModel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "config/AppSettings.h"
#include "config/Theme.h"
#include "engine/BreakEngine.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/BreakViewText.h"
#include "ui/OverlayImageCache.h"

namespace davezor {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The keys are the Chinese texts themselves, and %@ marks the place of an argument.
QString localized(std::string_view key, std::initializer_list<std::string> args = {}) {
    return qs(L10n::t(key, args));
}

// `count` must be at least 1: with 0, the upper bound count - 1 would wrap round to the largest
// value. The generator is seeded once for each thread.
int randomIndex(std::size_t count) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, count - 1)(generator));
}

}  // namespace

BreakOverlayModel::BreakOverlayModel(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                                     Scheduler& scheduler, bool isPrimary, QObject* parent)
    : ModelBase(engine, settings, clock, scheduler, parent),
      isPrimary_(isPrimary),
      startDate_(clock.now()) {
    // The message is drawn first because `refresh` already shows it.
    drawMessage();
    refresh();
}

void BreakOverlayModel::drawMessage() {
    // Each screen, and each break, may show a different message.
    const auto& messages = settings_.config().messages;
    // With no messages the old index stays, which is harmless because `refresh` shows none from an
    // empty list.
    if (!messages.empty()) messageIndex_ = randomIndex(messages.size());
}

void BreakOverlayModel::standAside() {
    setFollowing(false);
    ++skipTickGeneration_;  // the pending countdown step does nothing
}

void BreakOverlayModel::restart(bool isPrimary) {
    // The start time and message are renewed before the refresh below, which would otherwise count
    // the skip delay from the previous break.
    startDate_ = clock_.now();
    drawMessage();
    assign(isPrimary_, isPrimary, &BreakOverlayModel::isPrimaryChanged);
    if (isFollowing()) {
        refresh();
    } else {
        setFollowing(true);  // refreshes
    }
}

void BreakOverlayModel::setMessageIndex(int index) {
    messageIndex_ = index;
    refresh();
}

// Rounds up, so the last second is shown until it is over. With a delay of 10 and 3.2 seconds
// gone, 6.8 becomes 7; from 10 seconds on the result is 0. Other difficulties start from 0 and so
// have no wait.
std::int64_t BreakOverlayModel::skipRemaining() const {
    const AppConfig& c = settings_.config();
    const double base = c.skipDifficulty == SkipDifficulty::balanced
                            ? static_cast<double>(c.skipDelaySeconds)
                            : 0.0;
    const double left = std::ceil(base - (clock_.now() - startDate_));
    return left > 0 ? static_cast<std::int64_t>(left) : 0;
}

void BreakOverlayModel::refresh() {
    const AppConfig& c = settings_.config();
    const BreakKind kind = engine_.breakKind();

    assign(headline_,
           localized(kind == BreakKind::short_  ? "休息一下"
                     : kind == BreakKind::long_ ? "长休息"
                                                : "即兴休息"),
           &BreakOverlayModel::headlineChanged);

    QString message;
    if (c.showMessage && !c.messages.empty()) {
        const auto n = static_cast<int>(c.messages.size());
        // The list may have shrunk since the draw, and `setMessageIndex` takes any number, so the
        // index is wrapped into range. With three messages, 5 gives 2, and -1 also gives 2 because
        // n is added before the second remainder.
        message = localized(c.messages[static_cast<std::size_t>(((messageIndex_ % n) + n) % n)]);
    }
    assign(message_, message, &BreakOverlayModel::messageChanged);

    QString progressLine;
    // With a long break at every turn there is no progress to report, so the line stays empty.
    if (c.longBreakEnabled && c.longBreaksEvery > 1) {
        if (kind == BreakKind::long_) {
            progressLine = localized("长休息结束，节奏重新开始");
        } else {
            // With a long break every 4 and 1 short break since the last, 4 - 1 - 1 = 2 remain.
            // With 3 since the last the result is 0, and the text says that the next break is the
            // long one. Impromptu breaks take this path too.
            const std::int64_t left = c.longBreaksEvery - engine_.shortBreaksSinceLong() - 1;
            progressLine = left >= 1
                               ? localized("再 %@ 次短休息后进入长休息", {std::to_string(left)})
                               : localized("下一次休息就是长休息");
        }
    }
    assign(progressLine_, progressLine, &BreakOverlayModel::progressLineChanged);

    assign(footerHint_,
           localized(kind == BreakKind::long_ ? "站起来走动一下 · 接杯水 · 看看远处"
                                              : "站起来活动一下 · 看向 6 米外 · 深呼吸"),
           &BreakOverlayModel::footerHintChanged);

    assign(clockText_, qs(Format::clock(engine_.breakRemaining())),
           &BreakOverlayModel::clockTextChanged);
    assign(elapsedText_, localized("已休息 %@", {Format::elapsed(engine_.breakAccumulated())}),
           &BreakOverlayModel::elapsedTextChanged);
    // The ring moves with the clock, once a second: each step is one repaint of the view,
    // not an animation between ticks.
    const double total = engine_.currentBreakTotal();
    // Rounding up makes the ring move in whole seconds. For a break of 20 seconds with 14.3 left,
    // 15 is used and progress is 1 - 15 / 20 = 0.25. The clamp covers a remainder longer than the
    // total.
    const double shownRemaining = std::ceil(std::max(0.0, engine_.breakRemaining()));
    assign(progress_, total > 0 ? std::clamp(1 - shownRemaining / total, 0.0, 1.0) : 0.0,
           &BreakOverlayModel::progressChanged);
    assign(accent_, toQColor(theme(c).breakAccent), &BreakOverlayModel::accentChanged);

    // The picture needs all three: the image kind chosen, a path set and a file the cache can
    // show. Otherwise the URL stays empty, which tells the view to draw the gradient.
    QUrl image;
    if (c.backgroundKind == BreakBackgroundKind::image && c.customImagePath &&
        OverlayImageCache::canShow(*c.customImagePath)) {
        image = OverlayImageCache::url(*c.customImagePath);
    }
    assign(imageSource_, image, &BreakOverlayModel::imageSourceChanged);
    // The upper limit keeps some of the picture visible: a configured 1.0 becomes 0.85.
    assign(imageDimming_, std::clamp(c.imageDimming, 0.0, 0.85),
           &BreakOverlayModel::imageDimmingChanged);

    QVariantList colors;
    const std::vector<Color>& gradient = activeGradient(c).colors;
    for (const Color& color : gradient) colors.push_back(toQColor(color));
    assign(gradientColors_, colors, &BreakOverlayModel::gradientColorsChanged);
    // The scrim's search is worth doing only when what it depends on changes, not each tick.
    const Color accent = theme(c).breakAccent;
    // Uses the dimming just assigned above, after clamping. The stored inputs start with a dimming
    // of -1, which no clamped value equals, so the first refresh does work out the scrim.
    ScrimInputs inputs{!image.isEmpty(), imageDimming_, gradient, accent,
                       Appearance::instance().highContrast()};
    if (inputs != scrimInputs_) {
        scrimInputs_ = std::move(inputs);
        elapsedColor_ = toQColor(breakElapsedInk(accent));
        // Reads from `scrimInputs_` because `inputs` has been moved from.
        assign(textScrim_,
               breakTextScrim(brightestBehindBreakText(scrimInputs_.picture, scrimInputs_.dimming,
                                                       scrimInputs_.gradient),
                              breakViewTexts(accent, scrimInputs_.highContrast)),
               &BreakOverlayModel::textScrimChanged);
    }

    QVariantList postpone;
    if (c.allowPostpone) {
        // Offers the first three configured delays at most, and fewer when the list is shorter.
        const std::size_t n = std::min<std::size_t>(3, c.postponeMinutes.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t m = c.postponeMinutes[i];
            postpone.push_back(
                QVariantMap{{"minutes", static_cast<qlonglong>(m)},
                            {"title", localized("推迟 %@ 分", {std::to_string(m)})}});
        }
    }
    assign(postponeOptions_, postpone, &BreakOverlayModel::postponeOptionsChanged);

    const bool nearlyDone = engine_.isBreakNearlyDone();
    const std::int64_t remaining = skipRemaining();
    // Nearing the end of the break lifts the hold even if the delay has not run out.
    const bool heldBack = !nearlyDone && remaining > 0;
    const bool showSkip = c.skipDifficulty != SkipDifficulty::hardcore;
    assign(showSkip_, showSkip, &BreakOverlayModel::showSkipChanged);
    // The seconds while the skip is held back are written as the hint line writes them.
    const auto seconds = [](std::int64_t n) { return localized("%@ 秒", {std::to_string(n)}); };
    assign(skipTitle_,
           nearlyDone      ? localized("结束休息")
           : remaining > 0 ? seconds(remaining)
                           : localized("跳过休息"),
           &BreakOverlayModel::skipTitleChanged);
    // The full delay stands in for all the countdown texts, since no later count has more digits:
    // from 10 seconds the button goes down to 9 and below.
    const std::int64_t longestWait = c.skipDifficulty == SkipDifficulty::balanced
                                         ? std::max<std::int64_t>(c.skipDelaySeconds, 0)
                                         : 0;
    QStringList choices{localized("结束休息"), localized("跳过休息")};
    if (longestWait > 0) choices.append(seconds(longestWait));
    assign(skipTitleChoices_, choices, &BreakOverlayModel::skipTitleChoicesChanged);
    assign(skipSymbol_, QString::fromLatin1(nearlyDone ? "checkmark" : "forward.end.fill"),
           &BreakOverlayModel::skipSymbolChanged);
    assign(skipEnabled_, !heldBack, &BreakOverlayModel::skipEnabledChanged);
    assign(skipHint_,
           showSkip && heldBack ? localized("%@ 秒后可以跳过这次休息", {std::to_string(remaining)})
                                : QString(),
           &BreakOverlayModel::skipHintChanged);
    if (heldBack) scheduleSkipTick(remaining);
}

void BreakOverlayModel::scheduleSkipTick(std::int64_t remaining) {
    const AppConfig& c = settings_.config();
    const double base = static_cast<double>(c.skipDelaySeconds);
    // The moment the rounded-up count drops by one.
    const double delay =
        std::max(0.0, base - (clock_.now() - startDate_) - static_cast<double>(remaining - 1));
    // Engine updates can refresh at any time and schedule another step. Only the newest number
    // still matches when its callback runs, so earlier steps lapse and the chains do not multiply.
    const std::uint64_t generation = ++skipTickGeneration_;
    scheduler_.after(delay, lifetime_.guard([this, generation] {
        if (generation == skipTickGeneration_) refresh();
    }));
}

void BreakOverlayModel::postpone(int minutes) {
    engine_.postponeBreak(minutes);
}

void BreakOverlayModel::skip() {
    // The button is disabled while held back; a click racing the unlock is judged afresh.
    if (engine_.isBreakNearlyDone() || skipRemaining() == 0) engine_.skipBreak(false);
}

}  // namespace davezor
