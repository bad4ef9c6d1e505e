#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>

namespace davezor {

// Hands D-Bus signals to a function: QtDBus delivers signals only to slots.
class DBusRelay final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QDBusMessage&)>;
    explicit DBusRelay(Handler handler) : handler_(std::move(handler)) {}

    // Subscribes to one signal; false when the bus refused the match.
    bool listen(QDBusConnection& bus, const QString& service, const QString& path,
                const QString& interface, const QString& name) {
        return bus.connect(service, path, interface, name, this, SLOT(deliver(QDBusMessage)));
    }

public Q_SLOTS:
    void deliver(const QDBusMessage& message) { handler_(message); }

private:
    Handler handler_;
};

}  // namespace davezor
