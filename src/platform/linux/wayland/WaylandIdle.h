#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/IdleTimeSource.h"
#include "platform/InputActivity.h"
#include "platform/linux/wayland/WaylandConnection.h"

struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;

namespace davezor {

// One idle notification: the compositor says when the user has not touched anything for
// `timeout` and again when they come back. Until the first word, the user counts as
// active (the compositor starts counting when the notification is made).
class WaylandIdleNotification {
public:
    using Clock = std::chrono::steady_clock;

    WaylandIdleNotification(std::shared_ptr<WaylandConnection> connection,
                            std::chrono::milliseconds timeout);
    ~WaylandIdleNotification();
    WaylandIdleNotification(const WaylandIdleNotification&) = delete;
    WaylandIdleNotification& operator=(const WaylandIdleNotification&) = delete;

    std::chrono::milliseconds timeout() const { return timeout_; }
    // Starts over with another timeout.
    void setTimeout(std::chrono::milliseconds timeout);
    bool idle() const { return idle_; }
    // Seconds since the last input as far as this notification can tell: 0 while the
    // user is active, else the time since the "idled" word plus the timeout.
    double secondsSinceLastInput(Clock::time_point now = Clock::now()) const;
    // Called on every change, after the state is updated.
    void setChanged(std::function<void(bool idle)> f) { changed_ = std::move(f); }

private:
    void create();
    void destroy();
    void idled();
    void resumed();

    std::shared_ptr<WaylandConnection> connection_;
    std::chrono::milliseconds timeout_;
    ext_idle_notification_v1* ext_ = nullptr;
    org_kde_kwin_idle_timeout* kde_ = nullptr;
    bool idle_ = false;
    Clock::time_point idleSince_{};
    std::function<void(bool)> changed_;
};

// Idle seconds for a Wayland session from the compositor's idle protocol. The short
// timeout makes the answer exact to a second while it costs a wake-up only when the user
// pauses and comes back.
class WaylandIdleTime final : public IdleTimeSource {
public:
    explicit WaylandIdleTime(std::shared_ptr<WaylandConnection> connection);
    double secondsSinceLastInput() const override;

private:
    WaylandIdleNotification notification_;
};

// "Still typing" on Wayland: a second notification whose timeout is the typing grace, so
// the end of typing arrives as an event. No protocol tells keys from other input, so any
// input holds the break back. The grace is read on every question and the notification
// made afresh when it changed.
class WaylandTyping final : public InputActivity {
public:
    using Grace = std::function<double()>;
    WaylandTyping(std::shared_ptr<WaylandConnection> connection, Grace grace);
    double secondsSinceLastKeyDown() const override { return seconds(); }
    double secondsSinceLastLeftDrag() const override { return seconds(); }

    // The timeout used for a grace of `seconds`, as the engine rounds it.
    static std::chrono::milliseconds timeoutFor(double seconds);

private:
    double seconds() const;

    Grace grace_;
    mutable WaylandIdleNotification notification_;
};

}  // namespace davezor
