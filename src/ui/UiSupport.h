#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace davezor {

// What every view shares: the icon glyphs, the colour helpers of the core and the desktop's
// semantic colours (light or dark after the application palette).
class UiSupport final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Ui)
    QML_SINGLETON

    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor material READ material CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)

public:
    explicit UiSupport(QObject* parent = nullptr);

    QString iconFamily() const;
    bool dark() const { return dark_; }
    QColor primary() const;
    QColor secondary() const;
    // The translucent fill that stands in for the blurred material of cards.
    QColor material() const;
    QColor accent() const;

    // The glyph of a symbol name; empty for an unknown name.
    Q_INVOKABLE static QString glyph(const QString& name);
    // `from` blended towards `to` by `amount` (clamped to 0...1), all four channels.
    Q_INVOKABLE static QColor mix(const QColor& from, const QColor& to, double amount);
    // A source text through the translation table.
    Q_INVOKABLE static QString t(const QString& key);

private:
    bool dark_ = false;
};

}  // namespace davezor
