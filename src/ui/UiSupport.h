#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class QQuickWindow;

namespace davezor {

// What every view shares: the icon glyphs, the colour helpers of the core and the desktop's
// semantic colours, light or dark as Appearance says; they change with it while shown.
class UiSupport final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ui)
    QML_SINGLETON

    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // The desktop asks for no animations: Behaviors and animations check it.
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged)
    // The desktop asks for high contrast: the colours below are the stronger set.
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY paletteChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY paletteChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor material READ material NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    // The accent as text, on window and control fills or the accent's own light tint.
    Q_PROPERTY(QColor accentText READ accentText NOTIFY paletteChanged)
    // Warnings' symbols and texts: an orange that reads on window and control fills.
    Q_PROPERTY(QColor warningText READ warningText NOTIFY paletteChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor controlBackground READ controlBackground NOTIFY paletteChanged)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor blue READ blue NOTIFY paletteChanged)
    Q_PROPERTY(QColor teal READ teal CONSTANT)

public:
    explicit UiSupport(QObject* parent = nullptr);

    QString iconFamily() const;
    bool dark() const { return dark_; }
    bool reducedMotion() const { return reducedMotion_; }
    bool highContrast() const { return highContrast_; }
    QColor primary() const;
    QColor secondary() const;
    // The translucent fill that stands in for the blurred material of cards.
    QColor material() const;
    QColor accent() const;
    QColor accentText() const;
    QColor warningText() const;
    QColor tertiary() const;
    // The fills of windows and of controls on them (the panel's and the settings window's).
    QColor windowBackground() const;
    QColor controlBackground() const;
    QColor green() const { return QColor(0x34, 0xC7, 0x59); }
    QColor orange() const { return QColor(0xFF, 0x95, 0x00); }
    QColor red() const { return QColor(0xFF, 0x3B, 0x30); }
    QColor blue() const { return accent(); }
    QColor teal() const { return QColor(0x30, 0xB0, 0xC7); }

    // The glyph of a symbol name; empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString& name);
    // `from` blended towards `to` by `amount` (clamped to 0...1), all four channels.
    Q_INVOKABLE static QColor mix(const QColor& from, const QColor& to, double amount);
    // A source text through the translation table.
    Q_INVOKABLE static QString t(const QString& key);
    // A source text asked for in a context ("score" for the score's unit).
    Q_INVOKABLE static QString tc(const QString& key, const QString& context);
    // A format through the translation table, each "%@" filled with the next argument.
    Q_INVOKABLE static QString tf(const QString& key, const QStringList& arguments);
    // The same colour at opacity `alpha`.
    Q_INVOKABLE static QColor alpha(const QColor& color, double alpha);
    // The width at which `text` in `font` takes as few lines as it does in `room`, with the
    // lines as even as they go (no word left alone on the last); never narrower than its
    // longest word, so nothing breaks inside a word. `room` when one line holds it.
    Q_INVOKABLE static double balancedWidth(const QString& text, const QFont& font, double room);
    // Text for a wrapping label: in Japanese, lines may break only between phrases (after
    // punctuation, and where kana of one phrase meet the kanji or katakana of the next), so
    // no word is split and no syllable left alone on a line. Other languages unchanged.
    Q_INVOKABLE static QString phrases(const QString& text);
    // The same for a given language (true: Japanese).
    static QString phrases(const QString& text, bool japanese);

Q_SIGNALS:
    void darkChanged();
    // Any colour changed: light/dark or high contrast.
    void paletteChanged();
    void reducedMotionChanged();

private:
    bool dark_ = false;
    bool reducedMotion_ = false;
    bool highContrast_ = false;
};

// Closes the open list of a drop-down in `window`; false when none is open. Esc goes to an
// open list before it closes the window.
bool closeTopPopup(QQuickWindow& window);

}  // namespace davezor
