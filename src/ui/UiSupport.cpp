#include "ui/UiSupport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "config/Color.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/ModelBase.h"
#include "ui/Symbols.h"

namespace davezor {

UiSupport::UiSupport(QObject* parent) : QObject(parent) {
    Appearance& appearance = Appearance::instance();
    dark_ = appearance.dark();
    connect(&appearance, &Appearance::darkChanged, this, [this](bool dark) {
        if (dark == dark_) return;
        dark_ = dark;
        Q_EMIT darkChanged();
        Q_EMIT paletteChanged();
    });
    highContrast_ = appearance.highContrast();
    connect(&appearance, &Appearance::highContrastChanged, this, [this](bool high) {
        if (high == highContrast_) return;
        highContrast_ = high;
        Q_EMIT paletteChanged();
    });
    reducedMotion_ = appearance.reducedMotion();
    connect(&appearance, &Appearance::reducedMotionChanged, this, [this](bool reduced) {
        if (reduced == reducedMotion_) return;
        reducedMotion_ = reduced;
        Q_EMIT reducedMotionChanged();
    });
}

namespace {

// The open pop-up of a drop-down under `item` (a control whose "popup" is visible).
QObject* openPopupUnder(QQuickItem* item) {
    if (item == nullptr || !item->isVisible()) return nullptr;
    if (auto* popup = item->property("popup").value<QObject*>();
        popup != nullptr && popup->property("visible").toBool()) {
        return popup;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QObject* found = openPopupUnder(child)) return found;
    }
    return nullptr;
}

}  // namespace

bool closeTopPopup(QQuickWindow& window) {
    QObject* popup = openPopupUnder(window.contentItem());
    if (popup == nullptr) return false;
    QMetaObject::invokeMethod(popup, "close");
    return true;
}

QString UiSupport::iconFamily() const {
    return QString::fromUtf8(symbols::fontFamily.data(),
                             static_cast<qsizetype>(symbols::fontFamily.size()));
}

// Every text colour reads at 4.5:1 or more on the window, control and card fills; with high
// contrast at 7:1 or more (the accent and placeholders at 4.5:1), the fills opaque.
QColor UiSupport::primary() const {
    if (highContrast_) return dark_ ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return dark_ ? QColor(255, 255, 255, 242) : QColor(0, 0, 0, 217);
}

QColor UiSupport::secondary() const {
    if (highContrast_) return dark_ ? QColor(0xE5, 0xE5, 0xEA) : QColor(0x2C, 0x2C, 0x30);
    return dark_ ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 199);
}

QColor UiSupport::material() const {
    if (highContrast_) return dark_ ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(40, 40, 44, 235) : QColor(246, 246, 248, 240);
}

QColor UiSupport::accent() const {
    if (highContrast_) return dark_ ? QColor(0x40, 0x9C, 0xFF) : QColor(0x00, 0x40, 0xDD);
    return dark_ ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

QColor UiSupport::accentText() const {
    if (highContrast_) return dark_ ? QColor(0x8C, 0xC6, 0xFF) : QColor(0x00, 0x36, 0xB8);
    return dark_ ? QColor(0x64, 0xB0, 0xFF) : QColor(0x00, 0x55, 0xC4);
}

QColor UiSupport::warningText() const {
    if (highContrast_) return dark_ ? QColor(0xFF, 0xC2, 0x66) : QColor(0x8A, 0x3C, 0x00);
    return dark_ ? QColor(0xFF, 0xB3, 0x40) : QColor(0xA0, 0x48, 0x00);
}

QColor UiSupport::tertiary() const {
    if (highContrast_) return dark_ ? QColor(0xAE, 0xAE, 0xB2) : QColor(0x48, 0x48, 0x4A);
    return dark_ ? QColor(235, 235, 245, 76) : QColor(60, 60, 67, 76);
}

QColor UiSupport::windowBackground() const {
    if (highContrast_) return dark_ ? QColor(0x00, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(0x1F, 0x20, 0x26) : QColor(0xF2, 0xF2, 0xF5);
}

QColor UiSupport::controlBackground() const {
    if (highContrast_) return dark_ ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(0x2C, 0x2D, 0x34) : QColor(0xFF, 0xFF, 0xFF);
}

QString UiSupport::tc(const QString& key, const QString& context) {
    const std::string c = context.toStdString();
    return QString::fromStdString(L10n::t(key.toStdString(), std::string_view(c)));
}

QString UiSupport::tf(const QString& key, const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    return QString::fromStdString(L10n::t(key.toStdString(), args));
}

QColor UiSupport::alpha(const QColor& color, double alpha) {
    QColor c = color.toRgb();
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QString UiSupport::glyph(const QString& name) {
    const char32_t g = symbols::glyph(name.toStdString());
    return g == 0 ? QString() : QString::fromUcs4(&g, 1);
}

QColor UiSupport::mix(const QColor& from, const QColor& to, double amount) {
    const auto convert = [](const QColor& c) {
        const QColor rgb = c.toRgb();
        return Color{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    };
    return toQColor(convert(from).mixed(convert(to), amount));
}

QString UiSupport::t(const QString& key) {
    return QString::fromStdString(L10n::t(key.toStdString()));
}

}  // namespace davezor
