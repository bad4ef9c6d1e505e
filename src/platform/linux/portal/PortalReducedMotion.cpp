/*
 * Turns desktop settings into a yes, a no or no answer for two questions: reduced motion and high
 * contrast. Each constructor hands PortalFlag a list of settings, where an entry pairs a namespace
 * and key with a function that reads the value, plus an optional file that stands in for the
 * Plasma entry. The static functions put a single value or a file's text through the same reading
 * functions, so both routes judge a value alike. An empty optional means the value says nothing,
 * which is different from a no.
 */
#include "platform/linux/portal/PortalReducedMotion.h"

#include <QDBusVariant>
#include <QMetaType>
#include <utility>
#include <vector>

namespace davezor {

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeGeneral = QStringLiteral("org.kde.kdeglobals.General");
const QString animationFactor = QStringLiteral("AnimationDurationFactor");
const QString colorScheme = QStringLiteral("ColorScheme");

// The type must match exactly: a signed 1 gives no answer, while an unsigned 0 or 2 is a plain no.
std::optional<bool> uintIsOne(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<uint>()) return std::nullopt;
    return v.toUInt() == 1;
}

// `onWhen` is the value that turns the flag on. With enable-animations it is false, so a stored
// false gives true (less motion) and a stored true gives false.
std::optional<bool> boolean(const QVariant& v, bool onWhen) {
    if (v.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
    return v.toBool() == onWhen;
}

// A duration factor: Plasma's portal hands kdeglobals entries over as text.
std::optional<bool> factorIsZero(const QVariant& v) {
    bool ok = false;
    const double factor = v.metaType() == QMetaType::fromType<QString>()
                              ? v.toString().trimmed().toDouble(&ok)
                              : v.toDouble(&ok);
    if (!ok || !v.canConvert<double>()) return std::nullopt;
    // Text "0" or " 0 " gives true and "0.5" gives false; "fast" fails to parse and has already
    // returned no answer. A negative factor counts as zero.
    return factor <= 0;
}

// Plasma's high-contrast schemes carry it in their name ("BreezeHighContrast").
std::optional<bool> schemeIsHighContrast(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    QString name = v.toString();
    // Spaces go first so that "Breeze High Contrast" matches as well as "BreezeHighContrast".
    name.remove(QLatin1Char(' '));
    return name.contains(QStringLiteral("HighContrast"), Qt::CaseInsensitive);
}

std::vector<PortalFlag::Setting> motionSettings() {
    // In this order: the portal's own, GNOME's, Plasma's (the file stands in for the last).
    return {{appearance, QStringLiteral("reduced-motion"), uintIsOne},
            {gnomeInterface, QStringLiteral("enable-animations"),
             [](const QVariant& v) { return boolean(v, false); }},
            {kdeGroup, animationFactor, factorIsZero}};
}

// Plasma's entry has to stay third here as in motionSettings(), because standIn() names position 2
// for both lists.
std::vector<PortalFlag::Setting> contrastSettings() {
    return {{appearance, QStringLiteral("contrast"), uintIsOne},
            {gnomeA11y, QStringLiteral("high-contrast"),
             [](const QVariant& v) { return boolean(v, true); }},
            {kdeGeneral, colorScheme, schemeIsHighContrast}};
}

// The namespace and key must both match, and the first such entry decides. The value is unwrapped
// before it is read, since the readings compare exact types and would reject a value still inside
// its D-Bus wrapper.
std::optional<bool> readBy(const std::vector<PortalFlag::Setting>& list, const QString& nameSpace,
                           const QString& key, const QVariant& value) {
    for (const auto& s : list) {
        if (s.nameSpace == nameSpace && s.key == key)
            return s.reading(PortalFlag::unwrapped(value));
    }
    return std::nullopt;
}

std::optional<PortalFlag::FileStandIn> standIn(
    const QString& file, std::function<std::optional<bool>(const QString&)> reading) {
    if (file.isEmpty()) return std::nullopt;
    return PortalFlag::FileStandIn{file, 2, std::move(reading)};
}

}  // namespace

PortalReducedMotion::PortalReducedMotion(QDBusConnection bus, Handler handler,
                                         const QString& kdeGlobals, const QString& service)
    : PortalFlag(std::move(bus), motionSettings(), std::move(handler),
                 standIn(kdeGlobals, reducedByKdeGlobals), service) {}

std::optional<bool> PortalReducedMotion::reducedBy(const QString& nameSpace, const QString& key,
                                                   const QVariant& value) {
    return readBy(motionSettings(), nameSpace, key, value);
}

std::optional<bool> PortalReducedMotion::reducedByKdeGlobals(const QString& text) {
    const std::optional<QString> said = iniValue(text, QStringLiteral("KDE"), animationFactor);
    if (!said) return std::nullopt;
    // The text is wrapped as a string variant, so it takes the same parsing branch as a portal
    // entry delivered as text.
    return factorIsZero(QVariant(*said));
}

PortalHighContrast::PortalHighContrast(QDBusConnection bus, Handler handler,
                                       const QString& kdeGlobals, const QString& service)
    : PortalFlag(std::move(bus), contrastSettings(), std::move(handler),
                 standIn(kdeGlobals, highByKdeGlobals), service) {}

std::optional<bool> PortalHighContrast::highBy(const QString& nameSpace, const QString& key,
                                               const QVariant& value) {
    return readBy(contrastSettings(), nameSpace, key, value);
}

// A file without a ColorScheme entry under [General] gives no answer; one that names another
// scheme gives false.
std::optional<bool> PortalHighContrast::highByKdeGlobals(const QString& text) {
    const std::optional<QString> said = iniValue(text, QStringLiteral("General"), colorScheme);
    if (!said) return std::nullopt;
    return schemeIsHighContrast(QVariant(*said));
}

}  // namespace davezor
