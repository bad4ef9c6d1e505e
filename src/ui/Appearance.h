#pragma once

#include <QObject>
#include <QPointer>

namespace davezor {

// Light or dark, for every view of the process. The desktop's stated preference wins (the
// settings portal reports it, see PortalColorScheme); without one the application palette
// decides. Both are followed while the program runs, so open views change with the desktop.
class Appearance final : public QObject {
    Q_OBJECT
public:
    enum class Preference { none, dark, light };

    // The one instance, made on first use and owned by the application object.
    static Appearance& instance();

    bool dark() const { return dark_; }
    Preference desktopPreference() const { return desktop_; }
    void setDesktopPreference(Preference preference);
    // The portal's "color-scheme" value: 1 dark, 2 light, anything else no preference.
    static Preference fromPortalValue(unsigned value);

    // Whether the desktop asks for no animations; views then change state without motion.
    bool reducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool reduced);

    // Whether the desktop asks for high contrast; views then use their stronger palette.
    bool highContrast() const { return highContrast_; }
    void setHighContrast(bool high);

Q_SIGNALS:
    void darkChanged(bool dark);
    void reducedMotionChanged(bool reduced);
    void highContrastChanged(bool high);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Appearance(QObject* parent);
    static bool paletteIsDark();
    void update();

    Preference desktop_ = Preference::none;
    bool dark_ = false;
    bool reducedMotion_ = false;
    bool highContrast_ = false;
};

}  // namespace davezor
