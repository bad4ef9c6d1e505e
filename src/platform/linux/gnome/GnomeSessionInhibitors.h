#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

#include "platform/linux/WindowSource.h"

namespace davezor {

class BusNameFollower;
class DBusRelay;

// GNOME lets no client see another's windows, so nothing tells when an application is full
// screen. The closest honest signal is gnome-session's idle inhibitors: video players,
// presentation tools and browsers playing video take one so the screen stays on. While one
// is held, a nameless application stands in front, and it is full screen. The same state
// tells the idle source when Mutter's idle watches stop firing.
class GnomeSessionInhibitors final : public WindowSource {
public:
    static constexpr const char* service = "org.gnome.SessionManager";
    // gnome-session's flag for "the session may not go idle".
    static constexpr unsigned idleFlag = 8;

    explicit GnomeSessionInhibitors(QDBusConnection bus);
    ~GnomeSessionInhibitors() override;

    std::optional<ApplicationInfo> frontmost() const override;
    bool isFullScreen(std::int32_t pid) const override;

    // Whether gnome-session runs on this bus (as far as known).
    bool present() const { return present_; }
    bool idleInhibited() const { return inhibited_; }
    // Called after idleInhibited() changed.
    void setChanged(std::function<void()> f) { changed_ = std::move(f); }

private:
    void ask();
    void set(bool inhibited);

    QDBusConnection bus_;
    QObject context_;
    std::unique_ptr<DBusRelay> added_;
    std::unique_ptr<DBusRelay> removed_;
    std::unique_ptr<BusNameFollower> owner_;
    std::function<void()> changed_;
    bool present_ = false;
    bool inhibited_ = false;
    bool asking_ = false;
    bool askAgain_ = false;
    quint64 generation_ = 0;
};

}  // namespace davezor
