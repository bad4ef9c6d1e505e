/*
 * Ties one bus signal to the life of an object: connect() builds the object and registers its
 * deliver() slot, and the destructor takes the registration back. The object keeps its own copies
 * of the connection and the four match strings because disconnecting needs the same values as
 * connecting.
 */
#include "platform/linux/dbus/DBusSignal.h"

#include <utility>

namespace davezor {

DBusSignal::DBusSignal(QDBusConnection bus, QString service, QString path, QString interface,
                       QString name, Handler handler)
    : bus_(std::move(bus)),
      service_(std::move(service)),
      path_(std::move(path)),
      interface_(std::move(interface)),
      name_(std::move(name)),
      handler_(std::move(handler)) {}

std::unique_ptr<DBusSignal> DBusSignal::connect(QDBusConnection bus, const QString& service,
                                                const QString& path, const QString& interface,
                                                const QString& name, Handler handler) {
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<DBusSignal> s(
        new DBusSignal(bus, service, path, interface, name, std::move(handler)));
    if (!bus.connect(service, path, interface, name, s.get(), SLOT(deliver(QDBusMessage)))) {
        return nullptr;
    }
    return s;
}

DBusSignal::~DBusSignal() {
    bus_.disconnect(service_, path_, interface_, name_, this, SLOT(deliver(QDBusMessage)));
}

void DBusSignal::deliver(const QDBusMessage& message) {
    if (handler_) {
        // A copy is called, so the function and what it captured last until the call returns,
        // whatever happens to handler_ meanwhile.
        auto handler = handler_;
        handler(message);
    }
}

}  // namespace davezor
