#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/ModelBase.h"

namespace davezor {

// How close the break is within the heads-up lead: 0 at the start of the lead (or earlier),
// 1 when the focus countdown runs out. A lead under 5 s counts as 5 s. Not clamped.
double rawUrgency(double focusRemaining, std::int64_t leadSeconds);
double urgency(double focusRemaining, std::int64_t leadSeconds);

// The heads-up card: the time left, a dial from the theme's calm to its hot colour, a
// sentence about the coming break and the start-now and extend buttons.
class HeadsUpModel final : public ModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the heads-up controller")

    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(double urgency READ urgency NOTIFY urgencyChanged)
    Q_PROPERTY(QColor urgencyColor READ urgencyColor NOTIFY urgencyColorChanged)
    Q_PROPERTY(QColor calm READ calm NOTIFY paletteChanged)
    Q_PROPERTY(QColor hot READ hot NOTIFY paletteChanged)
    Q_PROPERTY(bool isLongBreak READ isLongBreak NOTIFY isLongBreakChanged)
    Q_PROPERTY(QString longBadge READ longBadge CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString startTitle READ startTitle CONSTANT)
    Q_PROPERTY(QVariantList extendOptions READ extendOptions NOTIFY extendOptionsChanged)

public:
    // The card's actions, for the usage events: "start_now" (no minutes) or "extend".
    using ActionObserver =
        std::function<void(const std::string& action, std::optional<std::int64_t> minutes)>;
    // The card's extension choices, whatever the configured postpone choices are.
    static constexpr std::int64_t extendChoices[] = {1, 5, 15};

    HeadsUpModel(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                 Scheduler& scheduler, ActionObserver observer = {}, QObject* parent = nullptr);

    QString clockText() const { return clockText_; }
    double urgency() const { return urgency_; }
    QColor urgencyColor() const { return urgencyColor_; }
    QColor calm() const { return calm_; }
    QColor hot() const { return hot_; }
    bool isLongBreak() const { return isLongBreak_; }
    QString longBadge() const;
    QString subtitle() const { return subtitle_; }
    QString startTitle() const;
    // {minutes, title} per extend button; empty when postponing is off.
    QVariantList extendOptions() const { return extendOptions_; }

    Q_INVOKABLE void startNow();
    Q_INVOKABLE void extend(int minutes);

Q_SIGNALS:
    void clockTextChanged();
    void urgencyChanged();
    void urgencyColorChanged();
    void paletteChanged();
    void isLongBreakChanged();
    void subtitleChanged();
    void extendOptionsChanged();

protected:
    void refresh() override;

private:
    ActionObserver observer_;
    QString clockText_;
    double urgency_ = 0;
    QColor urgencyColor_, calm_, hot_;
    bool isLongBreak_ = false;
    QString subtitle_;
    QVariantList extendOptions_;
};

// The countdown capsule: the time of the running countdown and an eye or walking figure.
class FloatingCountdownModel final : public ModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the floating countdown controller")

    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor symbolColor READ symbolColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor urgencyColor READ urgencyColor NOTIFY colorsChanged)

public:
    FloatingCountdownModel(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                           Scheduler& scheduler, QObject* parent = nullptr);

    QString clockText() const { return clockText_; }
    QString symbol() const { return symbol_; }
    QColor symbolColor() const { return symbolColor_; }
    QColor urgencyColor() const { return urgencyColor_; }

Q_SIGNALS:
    void clockTextChanged();
    void symbolChanged();
    void colorsChanged();

protected:
    void refresh() override;

private:
    QString clockText_, symbol_;
    QColor symbolColor_, urgencyColor_;
};

}  // namespace davezor
