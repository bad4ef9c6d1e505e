#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace davezor {

// A subscription to one D-Bus signal that calls a function (QtDBus only calls slots).
// Delivered on the thread that created it; disconnects when destroyed (not from inside its
// own handler: hand it to a later pass of the loop instead).
class DBusSignal final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QDBusMessage&)>;

    // Empty `service`/`path` match any sender/object. Nothing when the bus refuses the match.
    static std::unique_ptr<DBusSignal> connect(QDBusConnection bus, const QString& service,
                                               const QString& path, const QString& interface,
                                               const QString& name, Handler handler);
    ~DBusSignal() override;

private Q_SLOTS:
    void deliver(const QDBusMessage& message);

private:
    DBusSignal(QDBusConnection bus, QString service, QString path, QString interface, QString name,
               Handler handler);

    QDBusConnection bus_;
    QString service_, path_, interface_, name_;
    Handler handler_;
};

}  // namespace davezor
