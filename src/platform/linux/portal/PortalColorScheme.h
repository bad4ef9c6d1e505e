#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace davezor {

class DBusSignal;

// The desktop's light/dark preference from the settings portal
// (org.freedesktop.appearance color-scheme: 0 none, 1 dark, 2 light). Asked once without
// waiting, then followed through SettingChanged. Only signals from the portal's owner of
// `service` count; with no portal nothing is reported.
class PortalColorScheme final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(unsigned scheme)>;

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";

    PortalColorScheme(QDBusConnection bus, Handler handler,
                      const QString& service = QString::fromLatin1(portalService));
    ~PortalColorScheme() override;

    // The scheme in a Read reply or a SettingChanged value: variants are unwrapped (older
    // portals wrap the value twice); anything but an unsigned number gives 0.
    static unsigned schemeOf(const QVariant& value);

private:
    void report(unsigned scheme);

    QDBusConnection bus_;
    Handler handler_;
    std::unique_ptr<DBusSignal> changed_;
    // A change signal seen before the first answer wins over that answer.
    bool heard_ = false;
};

}  // namespace davezor
