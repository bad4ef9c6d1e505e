#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

#include "platform/linux/WindowSource.h"

namespace davezor {

class BusNameFollower;
class DBusRelay;

// Wayland has no window list for clients. Plasma's notification server sets its
// Inhibited property while a full-screen window has the focus: while it does, a
// nameless application stands in front, and it is full screen.
class PlasmaFullScreen final : public WindowSource {
public:
    explicit PlasmaFullScreen(QDBusConnection bus);
    ~PlasmaFullScreen() override;

    std::optional<ApplicationInfo> frontmost() const override;
    bool isFullScreen(std::int32_t pid) const override;
    bool inhibited() const { return inhibited_; }

private:
    void fetch();

    QDBusConnection bus_;
    QObject context_;
    std::unique_ptr<DBusRelay> relay_;
    std::unique_ptr<BusNameFollower> owner_;
    bool inhibited_ = false;
};

}  // namespace davezor
