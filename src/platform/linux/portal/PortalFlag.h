#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace davezor {

class DBusSignal;

// A yes/no wish of the desktop that several settings of the settings portal can express
// (the portal's own and each desktop's); the flag is on when any of them says so. Each
// setting is asked once without waiting, then followed through SettingChanged; the handler
// hears the flag whenever it changes. A desktop file can stand in for one of the settings
// until the portal answers for it, so a desktop without a portal is still heard.
class PortalFlag : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(bool on)>;
    // What one setting's value says: on, off, or nothing (a value of another type).
    using Reading = std::function<std::optional<bool>(const QVariant& value)>;
    struct Setting {
        QString nameSpace;
        QString key;
        Reading reading;
    };
    struct FileStandIn {
        QString path;
        // The setting the file stands in for, an index into the settings.
        std::size_t setting = 0;
        std::function<std::optional<bool>(const QString& text)> reading;
    };

    PortalFlag(QDBusConnection bus, std::vector<Setting> settings, Handler handler,
               std::optional<FileStandIn> file, const QString& service);
    ~PortalFlag() override;

    // The value of a Read reply or a SettingChanged signal, its variants unwrapped.
    static QVariant unwrapped(const QVariant& value);
    // What a settings file in the desktop's INI form says under [group] key=, if anything.
    static std::optional<QString> iniValue(const QString& text, const QString& group,
                                           const QString& key);

private:
    void take(std::size_t setting, std::optional<bool> on);

    QDBusConnection bus_;
    std::vector<Setting> settings_;
    Handler handler_;
    std::unique_ptr<DBusSignal> changed_;
    std::vector<std::optional<bool>> said_;
    // A change signal seen before the first answer wins over that answer.
    std::vector<bool> heard_;
    std::optional<bool> reported_;
};

}  // namespace davezor
