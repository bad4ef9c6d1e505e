#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <memory>

#include "platform/PowerEvents.h"

namespace davezor {

class DBusRelay;

// Sleep and wake from logind's PrepareForSleep signal. A delay lock is held while awake,
// so the will-sleep handlers run before the machine goes down; it is released right
// after them and taken again on wake.
class LogindPowerEvents final : public PowerEvents {
public:
    // `bus` is the system bus in the program; tests pass a private one.
    explicit LogindPowerEvents(QDBusConnection bus);
    ~LogindPowerEvents() override;

    bool listening() const { return listening_; }
    bool holdsDelayLock() const { return lock_.isValid(); }

private:
    void prepareForSleep(bool sleeping);
    void takeDelayLock();

    QDBusConnection bus_;
    std::unique_ptr<DBusRelay> relay_;
    QObject context_;  // owns the pending calls' watchers
    QDBusUnixFileDescriptor lock_;
    bool listening_ = false;
    bool asleep_ = false;
    bool locking_ = false;
};

}  // namespace davezor
