#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/linux/portal/PortalFlag.h"

namespace davezor {

// Whether the desktop asks for no animations. Three settings say so, all through the
// settings portal: org.freedesktop.appearance "reduced-motion" (1), GNOME's
// org.gnome.desktop.interface "enable-animations" (false) and Plasma's kdeglobals
// [KDE] AnimationDurationFactor (0). Plasma's kdeglobals file (`kdeGlobals`) stands in for
// its portal entry until the portal answers.
class PortalReducedMotion final : public PortalFlag {
    Q_OBJECT
public:
    PortalReducedMotion(QDBusConnection bus, Handler handler, const QString& kdeGlobals = {},
                        const QString& service = QStringLiteral("org.freedesktop.portal.Desktop"));

    // What one portal setting says: less motion, full motion, or nothing (another setting,
    // or a value of another type). Variants are unwrapped as in Read replies.
    static std::optional<bool> reducedBy(const QString& nameSpace, const QString& key,
                                         const QVariant& value);
    // What a kdeglobals file's text says ([KDE] AnimationDurationFactor).
    static std::optional<bool> reducedByKdeGlobals(const QString& text);
};

// Whether the desktop asks for high contrast: org.freedesktop.appearance "contrast" (1),
// GNOME's org.gnome.desktop.a11y.interface "high-contrast" (true), or a Plasma colour
// scheme made for it (kdeglobals [General] ColorScheme naming high contrast, read from the
// file until the portal answers).
class PortalHighContrast final : public PortalFlag {
    Q_OBJECT
public:
    PortalHighContrast(QDBusConnection bus, Handler handler, const QString& kdeGlobals = {},
                       const QString& service = QStringLiteral("org.freedesktop.portal.Desktop"));

    static std::optional<bool> highBy(const QString& nameSpace, const QString& key,
                                      const QVariant& value);
    static std::optional<bool> highByKdeGlobals(const QString& text);
};

}  // namespace davezor
