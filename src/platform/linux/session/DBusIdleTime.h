#pragma once

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "platform/IdleTimeSource.h"
#include "runtime/Clock.h"

namespace davezor {

class BusNameFollower;
class DBusRelay;

// Idle seconds from the desktop over the session bus, for Wayland sessions without an idle
// protocol: GNOME's Mutter IdleMonitor, else org.freedesktop.ScreenSaver.
//
// Which service answers follows the bus names: the one whose name has an owner, looked at
// again whenever a name appears or vanishes. A slow or failed reply never sets a service
// aside; the question is simply put again.
//
// Mutter is told to watch: an idle watch of one second says when the user stopped, a
// user-active watch when they come back, so the idle time is exact without a question
// every sample. Mutter holds its idle watches back while an idle inhibitor is held; then
// (and where watches cannot be made) the idle time is asked for instead, each answer the
// last reply aged by the time since. Calls never wait.
// With neither service: 0.
class DBusIdleTime final : public IdleTimeSource {
public:
    enum class Service { probing, mutter, screenSaver, none };
    static constexpr std::chrono::milliseconds watchInterval{1000};

    // `watchesHeld`, when given, answers whether Mutter's idle watches are held back now.
    // `clock` measures how long ago things happened; it must never jump.
    explicit DBusIdleTime(QDBusConnection bus, std::function<bool()> watchesHeld = {},
                          const Clock& clock = SteadyClock::instance());
    ~DBusIdleTime() override;

    double secondsSinceLastInput() const override;
    Service service() const;
    bool hasAnswer() const { return lastInput_.has_value(); }
    // Seconds since the last answer came in; 0 while the watches report as things happen.
    double answerAge() const;
    // Whether the idle time comes from Mutter's watches rather than from questions.
    bool watching() const;

private:
    struct Names {
        std::optional<bool> mutter;
        std::optional<bool> screenSaver;
    };

    void nameChanged(const QString& name, bool owned);
    void startMutter();
    void stopMutter();
    void addIdleWatch();
    void armActiveWatch();
    void watchFired(quint32 id);
    void poll() const;
    void userIdleFor(double seconds, TimePoint at);
    void userActive(TimePoint at);

    QDBusConnection bus_;
    std::function<bool()> watchesHeld_;
    const Clock& clock_;
    mutable QObject context_;
    std::unique_ptr<DBusRelay> fired_;
    std::unique_ptr<BusNameFollower> mutterOwner_;
    std::unique_ptr<BusNameFollower> screenSaverOwner_;
    Names names_;

    // Mutter's watches, for the current owner of its name.
    quint64 generation_ = 0;
    std::optional<quint32> idleWatch_;
    bool addingIdleWatch_ = false;
    bool idleWatchFailed_ = false;
    TimePoint idleWatchRetryAt_ = 0;
    std::set<quint32> activeWatches_;
    int activeWatchesPending_ = 0;
    // Ids that fired before the reply that names them came in.
    std::set<quint32> firedEarly_;

    // What is known of the user: the moment of the last input, unless active right now.
    std::optional<TimePoint> lastInput_;
    bool activeNow_ = false;
    TimePoint answeredAt_ = 0;
    // When a watch last fired.
    std::optional<TimePoint> watchedAt_;
    mutable bool asking_ = false;
};

}  // namespace davezor
