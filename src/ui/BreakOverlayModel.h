#pragma once

#include "config/Color.h"

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <cstdint>

#include "ui/ModelBase.h"

namespace davezor {

// What one break window shows: the break engine's presentation values and the
// configuration turned into texts, colours and buttons. One model per screen; it keeps
// that window's own state (when it came on screen, which message it shows).
class BreakOverlayModel final : public ModelBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the overlay controller")

    Q_PROPERTY(bool isPrimary READ isPrimary NOTIFY isPrimaryChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY headlineChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY progressLineChanged)
    Q_PROPERTY(QString footerHint READ footerHint NOTIFY footerHintChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY imageSourceChanged)
    Q_PROPERTY(double imageDimming READ imageDimming NOTIFY imageDimmingChanged)
    Q_PROPERTY(QVariantList gradientColors READ gradientColors NOTIFY gradientColorsChanged)
    // The opacity of the black scrim behind the texts, so that they read on the background.
    Q_PROPERTY(double textScrim READ textScrim NOTIFY textScrimChanged)
    Q_PROPERTY(QColor elapsedColor READ elapsedColor NOTIFY accentChanged)
    Q_PROPERTY(QVariantList postponeOptions READ postponeOptions NOTIFY postponeOptionsChanged)
    Q_PROPERTY(bool showSkip READ showSkip NOTIFY showSkipChanged)
    Q_PROPERTY(QString skipTitle READ skipTitle NOTIFY skipTitleChanged)
    Q_PROPERTY(QStringList skipTitleChoices READ skipTitleChoices NOTIFY skipTitleChoicesChanged)
    Q_PROPERTY(QString skipSymbol READ skipSymbol NOTIFY skipSymbolChanged)
    Q_PROPERTY(bool skipEnabled READ skipEnabled NOTIFY skipEnabledChanged)
    Q_PROPERTY(QString skipHint READ skipHint NOTIFY skipHintChanged)

public:
    BreakOverlayModel(BreakEngine& engine, AppSettings& settings, const Clock& clock,
                      Scheduler& scheduler, bool isPrimary, QObject* parent = nullptr);

    bool isPrimary() const { return isPrimary_; }
    QString headline() const { return headline_; }
    QString message() const { return message_; }
    QString progressLine() const { return progressLine_; }
    QString footerHint() const { return footerHint_; }
    QString clockText() const { return clockText_; }
    QString elapsedText() const { return elapsedText_; }
    double progress() const { return progress_; }
    QColor accent() const { return accent_; }
    // Empty when the gradient is drawn.
    QUrl imageSource() const { return imageSource_; }
    double imageDimming() const { return imageDimming_; }
    QVariantList gradientColors() const { return gradientColors_; }
    double textScrim() const { return textScrim_; }
    QColor elapsedColor() const { return elapsedColor_; }
    // {minutes, title} for each postpone button; empty when postponing is off.
    QVariantList postponeOptions() const { return postponeOptions_; }
    bool showSkip() const { return showSkip_; }
    QString skipTitle() const { return skipTitle_; }
    // Every title the skip button can show in this break, so that it can keep one size.
    QStringList skipTitleChoices() const { return skipTitleChoices_; }
    QString skipSymbol() const { return skipSymbol_; }
    bool skipEnabled() const { return skipEnabled_; }
    // The countdown line under the buttons while the skip is held back; else empty.
    QString skipHint() const { return skipHint_; }

    // Whole seconds until the skip button unlocks (0 when it is not held back by time).
    std::int64_t skipRemaining() const;
    int messageIndex() const { return messageIndex_; }
    void setMessageIndex(int index);

    // A kept window stands aside between breaks: the model stops following the engine and
    // its skip countdown. restart() makes it a new break's: it came on screen now, with a
    // message drawn afresh, and the buttons when its screen is the one in use.
    void standAside();
    void restart(bool isPrimary);

    Q_INVOKABLE void postpone(int minutes);
    Q_INVOKABLE void skip();

Q_SIGNALS:
    void isPrimaryChanged();
    void headlineChanged();
    void messageChanged();
    void progressLineChanged();
    void footerHintChanged();
    void clockTextChanged();
    void elapsedTextChanged();
    void progressChanged();
    void accentChanged();
    void imageSourceChanged();
    void imageDimmingChanged();
    void gradientColorsChanged();
    void textScrimChanged();
    void postponeOptionsChanged();
    void showSkipChanged();
    void skipTitleChanged();
    void skipTitleChoicesChanged();
    void skipSymbolChanged();
    void skipEnabledChanged();
    void skipHintChanged();

protected:
    void refresh() override;

private:
    // Refreshes again when the skip countdown next moves, even if the engine is quiet.
    void scheduleSkipTick(std::int64_t remaining);

    void drawMessage();

    bool isPrimary_;
    TimePoint startDate_;
    int messageIndex_ = 0;
    std::uint64_t skipTickGeneration_ = 0;

    QString headline_, message_, progressLine_, footerHint_, clockText_, elapsedText_;
    double progress_ = 0;
    QColor accent_;
    QUrl imageSource_;
    double imageDimming_ = 0;
    double textScrim_ = 0;
    QColor elapsedColor_;
    // What the text scrim was last worked out from.
    struct ScrimInputs {
        bool picture = false;
        double dimming = -1;
        std::vector<Color> gradient;
        Color accent;
        bool highContrast = false;
        bool operator==(const ScrimInputs&) const = default;
    };
    ScrimInputs scrimInputs_;
    QVariantList gradientColors_, postponeOptions_;
    bool showSkip_ = false;
    QString skipTitle_, skipSymbol_;
    QStringList skipTitleChoices_;
    bool skipEnabled_ = false;
    QString skipHint_;
};

}  // namespace davezor
