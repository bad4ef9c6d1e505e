#pragma once

#include <QDBusConnection>
#include <QObject>
#include <chrono>

#include "platform/IdleTimeSource.h"

namespace davezor {

// Idle seconds from the desktop over the session bus, for Wayland sessions: GNOME's
// Mutter IdleMonitor, else org.freedesktop.ScreenSaver. Calls never wait: each answer is
// the last reply aged by the time since, and a new question goes out for the next one.
// With neither service: 0, and the services are asked again a minute later.
class DBusIdleTime final : public IdleTimeSource {
public:
    enum class Service { probing, mutter, screenSaver, none };

    explicit DBusIdleTime(QDBusConnection bus);
    ~DBusIdleTime() override;

    double secondsSinceLastInput() const override;
    Service service() const { return service_; }
    bool hasAnswer() const { return haveReply_; }
    // Seconds since the last answer came in.
    double answerAge() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - replyAt_).count();
    }

private:
    void ask() const;
    void answered(double idleSeconds);
    void failed();

    QDBusConnection bus_;
    mutable QObject context_;
    mutable bool asking_ = false;
    mutable Service service_ = Service::mutter;
    mutable std::chrono::steady_clock::time_point gaveUpAt_{};
    bool haveReply_ = false;
    double idleAtReply_ = 0;
    std::chrono::steady_clock::time_point replyAt_{};
};

}  // namespace davezor
