/*
 * Declares the object through which QML reads the panel and triggers its actions. The properties
 * are read-only and share one signal, so a single emission makes the bindings read their values
 * again. The getters answer from the stored snapshot and do not query the engine, which keeps the
 * values of one refresh consistent with each other. Input takes the other way, through the
 * invokable methods, while opening the settings and quitting are left to callbacks set by the
 * owner.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "runtime/Scheduler.h"
#include "runtime/Signal.h"
#include "ui/MenuBarPanelState.h"

namespace davezor {

// Forward declarations are enough because the class holds only references to these; the panel
// state, Lifetime and SubscriptionSet are held by value and need their headers.
class AppSettings;
class BreakEngine;
class StatsStore;

// What the menu-bar panel shows, for QML: the core's panel state as properties, refreshed
// on a later pass after any change of the engine, the settings or the statistics (a burst
// of changes gives one refresh), and the panel's actions.
class MenuBarPanelModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(int hero READ hero NOTIFY changed)
    Q_PROPERTY(QColor heroStart READ heroStart NOTIFY changed)
    Q_PROPERTY(QColor heroEnd READ heroEnd NOTIFY changed)
    Q_PROPERTY(QColor calm READ calm NOTIFY changed)
    Q_PROPERTY(QColor hot READ hot NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString displayClock READ displayClock NOTIFY changed)
    Q_PROPERTY(QString dialSubtitle READ dialSubtitle NOTIFY changed)
    Q_PROPERTY(QString statusPill READ statusPill NOTIFY changed)
    Q_PROPERTY(QString rhythmSummary READ rhythmSummary NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool inBreak READ inBreak NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(QString primarySymbol READ primarySymbol NOTIFY changed)
    Q_PROPERTY(QString startBreakTitle READ startBreakTitle NOTIFY changed)
    Q_PROPERTY(QString secondaryTitle READ secondaryTitle NOTIFY changed)
    Q_PROPERTY(QString secondarySymbol READ secondarySymbol NOTIFY changed)
    Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY changed)
    Q_PROPERTY(bool secondaryIsAdvanceSkip READ secondaryIsAdvanceSkip NOTIFY changed)
    Q_PROPERTY(QString pauseForTitle READ pauseForTitle NOTIFY changed)
    Q_PROPERTY(QStringList pauseForTitles READ pauseForTitles NOTIFY changed)
    Q_PROPERTY(QVariantList chipMinutes READ chipMinutes NOTIFY changed)
    Q_PROPERTY(QStringList chipTitles READ chipTitles NOTIFY changed)
    Q_PROPERTY(QStringList rhythmNames READ rhythmNames NOTIFY changed)
    Q_PROPERTY(int activeRhythm READ activeRhythm NOTIFY changed)
    Q_PROPERTY(int scoreTint READ scoreTint NOTIFY changed)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY changed)
    Q_PROPERTY(QString focusText READ focusText NOTIFY changed)
    Q_PROPERTY(QString breaksText READ breaksText NOTIFY changed)

public:
    // Values of `hero` and `scoreTint`, in the order of the core's enumerations.
    enum Hero { HeroOff, HeroPaused, HeroBreak, HeroWaiting, HeroFocus };
    // hero() casts the core's value to int without a mapping, so the two enumerations must keep
    // the same order. A state with value 2 is HeroBreak in QML; an entry inserted in only one of
    // them would shift the rest.
    Q_ENUM(Hero)
    enum Tint { TintGreen, TintAccent, TintOrange, TintRed };
    // Bound to the core in the same way by scoreTint(): 0 is TintGreen and 3 is TintRed.
    Q_ENUM(Tint)

    MenuBarPanelModel(BreakEngine& engine, AppSettings& settings, StatsStore& stats,
                      Scheduler& scheduler, QObject* parent = nullptr);
    ~MenuBarPanelModel() override;

    // The reference stays valid as long as the model, but its content is replaced by a refresh;
    // copy it to compare before and after.
    const MenuBarPanelState& state() const { return state_; }

    bool isEnabled() const { return state_.isEnabled; }
    int hero() const { return static_cast<int>(state_.hero); }
    // The gradient colours are converted on every read, unlike calm and hot, which refresh stores
    // already converted.
    QColor heroStart() const;
    QColor heroEnd() const;
    QColor calm() const { return calm_; }
    QColor hot() const { return hot_; }
    double progress() const { return state_.progress; }
    QString displayClock() const { return q(state_.displayClock); }
    QString dialSubtitle() const { return q(state_.dialSubtitle); }
    QString statusPill() const { return q(state_.statusPillText); }
    QString rhythmSummary() const { return q(state_.rhythmSummary); }
    QString hint() const { return q(state_.hintText); }
    bool inBreak() const { return state_.inBreak; }
    QString primaryTitle() const { return q(state_.primary.title); }
    QString primarySymbol() const { return q(state_.primary.symbol); }
    QString startBreakTitle() const { return q(state_.startBreak.title); }
    QString secondaryTitle() const { return q(state_.secondary.title); }
    QString secondarySymbol() const { return q(state_.secondary.symbol); }
    bool secondaryEnabled() const { return state_.secondary.enabled; }
    bool secondaryIsAdvanceSkip() const { return state_.secondaryIsAdvanceSkip; }
    QString pauseForTitle() const { return q(state_.pauseForTitle); }
    QStringList pauseForTitles() const;
    QVariantList chipMinutes() const;
    QStringList chipTitles() const;
    QStringList rhythmNames() const { return rhythmNames_; }
    // Position in rhythmNames, or -1 when the configured rhythm is not among them.
    int activeRhythm() const { return activeRhythm_; }
    int scoreTint() const { return static_cast<int>(state_.scoreTint); }
    QString scoreText() const { return q(state_.scoreText); }
    QString focusText() const { return q(state_.focusText); }
    QString breaksText() const { return q(state_.breaksText); }

    // The panel's controls.
    Q_INVOKABLE void setSwitch(bool on);
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void startBreak();
    Q_INVOKABLE void secondaryAction();
    // Whole minutes; values too large to be turned into seconds are limited, not rejected.
    Q_INVOKABLE void customBreak(qint64 minutes);
    // The `index`th of the pauses that end by themselves.
    Q_INVOKABLE void pauseFor(int index);
    // Takes a position in rhythmNames. An index outside the list, including the -1 of
    // activeRhythm, is ignored.
    Q_INVOKABLE void chooseRhythm(int index);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();

    // Reads everything now (tests, and before the panel first shows).
    void refresh();
    // While no view shows the model it stops following the engine (which changes twice a
    // second); following again brings it up to date at once.
    void setFollowing(bool following);

    // Either callback may stay unset; openSettings or quit then does nothing.
    std::function<void()> onOpenSettings;
    std::function<void()> onQuit;

Q_SIGNALS:
    // Emitted at the end of a refresh that found a difference, and so also for properties whose
    // own value stayed the same.
    void changed();

private:
    // The core's strings are read as UTF-8, as QString::fromStdString does.
    static QString q(const std::string& s) { return QString::fromStdString(s); }
    void scheduleRefresh();

    BreakEngine& engine_;
    AppSettings& settings_;
    StatsStore& stats_;
    Scheduler& scheduler_;
    MenuBarPanelState state_;
    QColor calm_;
    QColor hot_;
    // Filled in step with rhythmNames_, so an index chosen by name in the view finds its id here.
    // The ids are not exposed to QML.
    QStringList rhythmIds_;
    QStringList rhythmNames_;
    int activeRhythm_ = -1;
    // True from the posting of a refresh until it starts; further changes in between are covered
    // by that refresh.
    bool refreshPending_ = false;
    // Starts as true, so the model follows its sources from construction until the owner says
    // otherwise.
    bool following_ = true;
    bool everRefreshed_ = false;
    // Declared last together with subscriptions_, so both are destroyed before the fields that the
    // guarded callbacks use.
    Lifetime lifetime_;
    SubscriptionSet subscriptions_;
};

}  // namespace davezor
