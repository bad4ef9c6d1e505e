#include "ui/UiSupport.h"

#include <QGuiApplication>
#include <QPalette>

#include "config/Color.h"
#include "text/L10n.h"
#include "ui/ModelBase.h"
#include "ui/Symbols.h"

namespace davezor {

UiSupport::UiSupport(QObject* parent) : QObject(parent) {
    dark_ = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

QString UiSupport::iconFamily() const {
    return QString::fromUtf8(symbols::fontFamily.data(),
                             static_cast<qsizetype>(symbols::fontFamily.size()));
}

QColor UiSupport::primary() const {
    return dark_ ? QColor(255, 255, 255, 242) : QColor(0, 0, 0, 217);
}

QColor UiSupport::secondary() const {
    return dark_ ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
}

QColor UiSupport::material() const {
    return dark_ ? QColor(40, 40, 44, 235) : QColor(246, 246, 248, 240);
}

QColor UiSupport::accent() const {
    return dark_ ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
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
