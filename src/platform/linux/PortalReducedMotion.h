#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace davezor {

class DBusSignal;

// Whether the desktop asks for no animations. Three settings say so, all through the
// settings portal: org.freedesktop.appearance "reduced-motion" (1), GNOME's
// org.gnome.desktop.interface "enable-animations" (false) and Plasma's kdeglobals
// [KDE] AnimationDurationFactor (0). Each is asked once without waiting, then followed
// through SettingChanged; the handler hears whether any of them asks for less motion,
// whenever that changes. Plasma's kdeglobals file (`kdeGlobals`) stands in for its portal
// entry until the portal answers, so a desktop without a portal is still heard.
class PortalReducedMotion final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(bool reduced)>;

    PortalReducedMotion(QDBusConnection bus, Handler handler, const QString& kdeGlobals = {},
                        const QString& service = QStringLiteral("org.freedesktop.portal.Desktop"));
    ~PortalReducedMotion() override;

    // What one portal setting says: less motion, full motion, or nothing (another setting,
    // or a value of another type). Variants are unwrapped as in Read replies.
    static std::optional<bool> reducedBy(const QString& nameSpace, const QString& key,
                                         const QVariant& value);
    // What a kdeglobals file's text says ([KDE] AnimationDurationFactor).
    static std::optional<bool> reducedByKdeGlobals(const QString& text);

private:
    void take(std::size_t setting, std::optional<bool> reduced);

    QDBusConnection bus_;
    Handler handler_;
    std::unique_ptr<DBusSignal> changed_;
    std::array<std::optional<bool>, 3> said_{};
    // A change signal seen before the first answer wins over that answer.
    std::array<bool, 3> heard_{};
    std::optional<bool> reported_;
};

}  // namespace davezor
