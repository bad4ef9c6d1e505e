/*
 * Turns the compositor's idle events into a number of seconds since the last input.
 * WaylandIdleNotification owns one protocol object, whichever idle protocol the connection offers,
 * and its listener calls idled() and resumed(), which keep idle_ and idleSince_. Queries read only
 * that state, so they never wait for the compositor. WaylandIdleTime wraps a notification with a
 * fixed timeout, while WaylandTyping adjusts its timeout to the grace before each answer.
 */
#include "platform/linux/wayland/WaylandIdle.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace davezor {

namespace {

constexpr std::chrono::milliseconds idleTimeout{1000};

template <class Self>
Self* self(void* data) {
    return static_cast<Self*>(data);
}

}  // namespace

WaylandIdleNotification::WaylandIdleNotification(std::shared_ptr<WaylandConnection> connection,
                                                 std::chrono::milliseconds timeout)
    : connection_(std::move(connection)), timeout_(timeout) {
    create();
}

WaylandIdleNotification::~WaylandIdleNotification() {
    destroy();
}

void WaylandIdleNotification::setTimeout(std::chrono::milliseconds timeout) {
    // An unchanged timeout must keep the running object: WaylandTyping comes here on every query,
    // and a fresh notification would start again from active each time.
    if (timeout == timeout_) return;
    destroy();
    timeout_ = timeout;
    create();
}

void WaylandIdleNotification::create() {
    idle_ = false;
    if (!connection_ || !connection_->alive()) return;
    // At least 1 ms, because a negative count would wrap in the unsigned cast: -1 would become
    // 4294967295.
    const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(1, timeout_.count()));
    switch (connection_->idleProtocol()) {
        case WaylandConnection::IdleProtocol::extIdleNotifier: {
            // Static because libwayland keeps the pointer to the table and does not copy it. One
            // table serves all instances; the instance comes back as the user data.
            static const ext_idle_notification_v1_listener listener{
                [](void* d, ext_idle_notification_v1*) {
                    self<WaylandIdleNotification>(d)->idled();
                },
                [](void* d, ext_idle_notification_v1*) {
                    self<WaylandIdleNotification>(d)->resumed();
                }};
            ext_ = ext_idle_notifier_v1_get_idle_notification(connection_->extIdleNotifier(), ms,
                                                              connection_->seat());
            ext_idle_notification_v1_add_listener(ext_, &listener, this);
            break;
        }
        case WaylandConnection::IdleProtocol::kdeIdle: {
            static const org_kde_kwin_idle_timeout_listener listener{
                [](void* d, org_kde_kwin_idle_timeout*) {
                    self<WaylandIdleNotification>(d)->idled();
                },
                [](void* d, org_kde_kwin_idle_timeout*) {
                    self<WaylandIdleNotification>(d)->resumed();
                }};
            kde_ =
                org_kde_kwin_idle_get_idle_timeout(connection_->kdeIdle(), connection_->seat(), ms);
            org_kde_kwin_idle_timeout_add_listener(kde_, &listener, this);
            break;
        }
        case WaylandConnection::IdleProtocol::none:
            return;
    }
    connection_->flush();
}

void WaylandIdleNotification::destroy() {
    // With the compositor gone the objects are dead but still ours to free.
    if (ext_) ext_idle_notification_v1_destroy(ext_);
    if (kde_) org_kde_kwin_idle_timeout_release(kde_);
    // The pointers are only tested here, no longer followed, so they are cleared after this line.
    if ((ext_ || kde_) && connection_) connection_->flush();
    ext_ = nullptr;
    kde_ = nullptr;
}

void WaylandIdleNotification::idled() {
    idle_ = true;
    // This is when the word came, not when the input stopped: that was about timeout_ earlier,
    // which secondsSinceLastInput() adds back.
    idleSince_ = Clock::now();
    if (changed_) changed_(true);
}

void WaylandIdleNotification::resumed() {
    idle_ = false;
    if (changed_) changed_(false);
}

double WaylandIdleNotification::secondsSinceLastInput(Clock::time_point now) const {
    // With the compositor gone nothing more is known: never away.
    if (!idle_ || !connection_ || !connection_->alive()) return 0.0;
    const double since = std::chrono::duration<double>(now - idleSince_).count();
    // With a timeout of 1000 ms and the word 2.5 s ago the answer is 3.5. The max covers a
    // caller's `now` that lies before idleSince_.
    return std::max(0.0, since) + std::chrono::duration<double>(timeout_).count();
}

WaylandIdleTime::WaylandIdleTime(std::shared_ptr<WaylandConnection> connection)
    : notification_(std::move(connection), idleTimeout) {}

double WaylandIdleTime::secondsSinceLastInput() const {
    return notification_.secondsSinceLastInput();
}

// The timeout is computed from grace_, which works because grace_ is declared, and so initialised,
// before notification_.
WaylandTyping::WaylandTyping(std::shared_ptr<WaylandConnection> connection, Grace grace)
    : grace_(std::move(grace)),
      notification_(std::move(connection), timeoutFor(grace_ ? grace_() : 2.0)) {}

// A grace of 2.5 gives 2500 ms, 0.4 or NaN gives 500 ms, and 7200 is capped at 3600000 ms.
std::chrono::milliseconds WaylandTyping::timeoutFor(double seconds) {
    // The engine holds back while input is younger than the grace, and takes anything
    // below a second as half a second.
    const double s = std::isfinite(seconds) && seconds >= 1 ? std::min(seconds, 3600.0) : 0.5;
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(s * 1000)));
}

double WaylandTyping::seconds() const {
    // A changed grace makes the notification afresh, so this answer is 0 and stays so until the
    // new timeout has passed without input.
    if (grace_) notification_.setTimeout(timeoutFor(grace_()));
    return notification_.secondsSinceLastInput();
}

}  // namespace davezor
