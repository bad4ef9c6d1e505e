/*
 * Keeps the process-wide answer to light or dark, and announces it only when it flips. Desktop
 * preference, application events and Qt's colour scheme signal all lead into `update`, which
 * weighs them afresh and compares the result with `dark_`. Reduced motion and high contrast are
 * plain stored flags with the same rule. Values are stored before their signal goes out, so a slot
 * that reads the object sees the new state.
 */
#include "ui/Appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace davezor {

// The application object deletes the instance with its other children. The QPointer then turns
// null, so a later call makes a new one instead of using a dangling pointer.
Appearance& Appearance::instance() {
    static QPointer<Appearance> shared;
    if (!shared) shared = new Appearance(QCoreApplication::instance());
    return *shared;
}

Appearance::Appearance(QObject* parent) : QObject(parent) {
    dark_ = paletteIsDark();
    // Palette and theme changes are sent to the application object.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Style hints belong to a GUI application; under a plain QCoreApplication this connection is
    // left out.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
                &Appearance::update);
    }
#endif
}

Appearance::Preference Appearance::fromPortalValue(unsigned value) {
    switch (value) {
        case 1:
            return Preference::dark;
        case 2:
            return Preference::light;
        default:
            return Preference::none;
    }
}

void Appearance::setDesktopPreference(Preference preference) {
    desktop_ = preference;
    update();
}

void Appearance::setReducedMotion(bool reduced) {
    if (reduced == reducedMotion_) return;
    reducedMotion_ = reduced;
    Q_EMIT reducedMotionChanged(reducedMotion_);
}

void Appearance::setHighContrast(bool high) {
    if (high == highContrast_) return;
    highContrast_ = high;
    Q_EMIT highContrastChanged(highContrast_);
}

// Only observes: the event is passed on to the base class, so the application still handles it.
bool Appearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        (event->type() == QEvent::ApplicationPaletteChange ||
         event->type() == QEvent::ThemeChange)) {
        update();
    }
    return QObject::eventFilter(watched, event);
}

// Without a GUI application there is no palette to ask, and the answer is light. Where Qt reports
// no definite scheme, the window colour decides: a grey of 32 out of 255 has lightness 0.13 and
// counts as dark.
bool Appearance::paletteIsDark() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return true;
        case Qt::ColorScheme::Light:
            return false;
        default:
            break;
    }
#endif
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

// While the desktop states a preference the palette is not consulted, so a palette change then
// emits nothing.
void Appearance::update() {
    bool dark = false;
    switch (desktop_) {
        case Preference::dark:
            dark = true;
            break;
        case Preference::light:
            dark = false;
            break;
        case Preference::none:
            dark = paletteIsDark();
            break;
    }
    if (dark == dark_) return;
    dark_ = dark;
    Q_EMIT darkChanged(dark_);
}

}  // namespace davezor
