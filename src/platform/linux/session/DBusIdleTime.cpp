/*
 * Keeps a running estimate of when the user last gave input, fed by asynchronous D-Bus replies and
 * signals. Name changes on the bus choose the service and start or reset the Mutter watches;
 * replies and fired watches then update the last input time. Reading the idle time answers from
 * that stored state and, on the way, sends whatever call is due, so repeated reads are what drive
 * polling and retries. Each call remembers the generation it was sent under, and a reply from an
 * older generation is dropped.
 */
#include "platform/linux/session/DBusIdleTime.h"

#include <QDBusPendingCallWatcher>
#include <limits>

#include "platform/linux/control/DBusRelay.h"
#include "platform/linux/dbus/BusNameFollower.h"

namespace davezor {

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString mutterInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

// A loaded desktop may take many seconds to answer; the answer still counts when it comes.
constexpr int replyTimeoutMs = 60000;
// After a call that got no answer at all, the watch is asked for again this much later.
constexpr Duration retryAfter = 5;
// Ids that fired before their reply came: only a few can be outstanding.
constexpr std::size_t firedEarlyLimit = 16;

// Accepts a reply with exactly one unsigned 32-bit argument. Errors and other shapes both come
// back empty, so a caller that needs to tell them apart must look at the reply itself.
std::optional<quint32> watchId(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return std::nullopt;
    }
    const QVariant v = reply.arguments().first();
    if (v.metaType().id() != QMetaType::UInt) return std::nullopt;
    return v.toUInt();
}

constexpr Duration watchSeconds =
    std::chrono::duration<double>(DBusIdleTime::watchInterval).count();

}  // namespace

DBusIdleTime::DBusIdleTime(QDBusConnection bus, std::function<bool()> watchesHeld,
                           const Clock& clock)
    : bus_(std::move(bus)), watchesHeld_(std::move(watchesHeld)), clock_(clock) {
    if (!bus_.isConnected()) {
        // Marking both names as unowned makes service() report none; left unset, they would read
        // as probing for good.
        names_ = {false, false};
        return;
    }
    fired_ = std::make_unique<DBusRelay>([this](const QDBusMessage& m) {
        const auto args = m.arguments();
        if (args.size() == 1) watchFired(args[0].toUInt());
    });
    // Listening starts before the name followers exist, because their callback is what adds
    // watches and a watch may fire soon after.
    fired_->listen(bus_, mutterService, mutterPath, mutterInterface, QStringLiteral("WatchFired"));
    const auto follow = [this](const QString& name, const QString& owner) {
        nameChanged(name, !owner.isEmpty());
    };
    mutterOwner_ = std::make_unique<BusNameFollower>(bus_, mutterService, follow);
    screenSaverOwner_ = std::make_unique<BusNameFollower>(bus_, screenSaverService, follow);
}

DBusIdleTime::~DBusIdleTime() = default;

// An unset name means its owner is not known yet. While Mutter is unknown the result is probing
// even if the screen saver's owner is known, so the second choice is not used before the first is
// ruled out.
DBusIdleTime::Service DBusIdleTime::service() const {
    if (names_.mutter.value_or(false)) return Service::mutter;
    if (!names_.mutter) return Service::probing;
    if (names_.screenSaver.value_or(false)) return Service::screenSaver;
    if (!names_.screenSaver) return Service::probing;
    return Service::none;
}

void DBusIdleTime::nameChanged(const QString& name, bool owned) {
    const Service before = service();
    if (name == mutterService) {
        // Set before startMutter(), whose poll() asks service() where to send the question.
        names_.mutter = owned;
        // A new owner knows nothing of the old one's watches.
        stopMutter();
        if (owned) startMutter();
    } else {
        names_.screenSaver = owned;
    }
    // Mutter is excluded because startMutter() has just sent calls under the current generation;
    // raising it again would throw their replies away.
    if (service() != before && service() != Service::mutter) {
        // What the other service said does not carry over.
        ++generation_;
        asking_ = false;
        lastInput_.reset();
        activeNow_ = false;
    }
}

void DBusIdleTime::startMutter() {
    addIdleWatch();
    poll();  // where the user stands now
}

// Raising the generation makes outstanding replies return before they touch any state. Their
// handlers will therefore not clear the pending flags or counts, so these must be reset here or
// new calls would stay blocked.
void DBusIdleTime::stopMutter() {
    ++generation_;
    idleWatch_.reset();
    addingIdleWatch_ = false;
    idleWatchFailed_ = false;
    activeWatches_.clear();
    activeWatchesPending_ = 0;
    firedEarly_.clear();
    lastInput_.reset();
    activeNow_ = false;
    watchedAt_.reset();
    asking_ = false;
}

void DBusIdleTime::addIdleWatch() {
    // One idle watch per owner: nothing is sent while one exists, is being added, or has been
    // refused.
    if (idleWatch_ || addingIdleWatch_ || idleWatchFailed_) return;
    addingIdleWatch_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(mutterService, mutterPath, mutterInterface,
                                                       QStringLiteral("AddIdleWatch"));
    call << static_cast<qulonglong>(watchInterval.count());
    const quint64 generation = generation_;
    // The watcher is a child of context_, so it goes away with this object and its callback cannot
    // run on a destroyed one.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, replyTimeoutMs), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != generation_) return;
            addingIdleWatch_ = false;
            const QDBusMessage reply = w->reply();
            if (auto id = watchId(reply)) {
                idleWatch_ = *id;
                // The signal can overtake the reply that names its id. Such an id was parked in
                // firedEarly_ and is handled now.
                if (firedEarly_.erase(*id) != 0) watchFired(*id);
                return;
            }
            // These two errors mean no answer came. Another error, or a reply without a usable id,
            // sets idleWatchFailed_, which lasts until Mutter's owner changes.
            if (reply.type() == QDBusMessage::ErrorMessage &&
                (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                 reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))) {
                // Still there, only busy: ask again a little later.
                idleWatchRetryAt_ = clock_.now() + retryAfter;
                return;
            }
            // This Mutter cannot watch: its idle time is asked for instead.
            idleWatchFailed_ = true;
        });
}

// Asks to be told when the user returns. A watch already armed or on its way is enough, so
// repeated calls are harmless.
void DBusIdleTime::armActiveWatch() {
    if (!activeWatches_.empty() || activeWatchesPending_ > 0) return;
    ++activeWatchesPending_;
    QDBusMessage call = QDBusMessage::createMethodCall(mutterService, mutterPath, mutterInterface,
                                                       QStringLiteral("AddUserActiveWatch"));
    const quint64 generation = generation_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, replyTimeoutMs), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [this, generation](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         if (generation != generation_) return;
                         // Counted down before the reply is examined, so a failed call does not
                         // stop secondsSinceLastInput() from arming another.
                         --activeWatchesPending_;
                         if (auto id = watchId(w->reply())) {
                             activeWatches_.insert(*id);
                             if (firedEarly_.erase(*id) != 0) watchFired(*id);
                         }
                     });
}

// Sorts a fired id into idle, active or unknown. The idle watch's id is kept because it fires
// again for later pauses, while an active watch's id is removed.
void DBusIdleTime::watchFired(quint32 id) {
    const TimePoint now = clock_.now();
    watchedAt_ = now;
    if (idleWatch_ && id == *idleWatch_) {
        // The idle watch fires once the pause has reached one second, so firing at 50 s puts the
        // last input at 49 s.
        userIdleFor(watchSeconds, now);
        armActiveWatch();
    } else if (activeWatches_.erase(id) != 0) {
        userActive(now);  // a user-active watch fires once and is gone
    } else if (addingIdleWatch_ || activeWatchesPending_ > 0) {
        // Unknown ids are kept just while a reply that could name them is due. When 16 are held,
        // the set is emptied before the next goes in, which bounds its size.
        if (firedEarly_.size() >= firedEarlyLimit) firedEarly_.clear();
        firedEarly_.insert(id);
    }
}

// Storing a moment instead of a duration lets the answer age by itself: 30 s idle reported at 200
// s stores 170 s, and a read at 205 s gives 35 s.
void DBusIdleTime::userIdleFor(double idleSeconds, TimePoint at) {
    lastInput_ = at - idleSeconds;
    activeNow_ = false;
    answeredAt_ = at;
}

void DBusIdleTime::userActive(TimePoint at) {
    lastInput_ = at;
    activeNow_ = true;
    answeredAt_ = at;
}

// False sends secondsSinceLastInput() back to polling. An empty `watchesHeld_` counts as not held.
bool DBusIdleTime::watching() const {
    if (service() != Service::mutter || !idleWatch_) return false;
    if (watchesHeld_ && watchesHeld_()) return false;
    // Away with nothing yet to say when the user is back: not to be trusted alone.
    return activeNow_ || !activeWatches_.empty();
}

void DBusIdleTime::poll() const {
    const Service asked = service();
    // One question at a time, so a slow service does not gather a queue of them.
    if (asking_ || (asked != Service::mutter && asked != Service::screenSaver)) return;
    QDBusMessage call =
        asked == Service::mutter
            ? QDBusMessage::createMethodCall(mutterService, mutterPath, mutterInterface,
                                             QStringLiteral("GetIdletime"))
            : QDBusMessage::createMethodCall(
                  screenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                  screenSaverService, QStringLiteral("GetSessionIdleTime"));
    asking_ = true;
    const quint64 generation = generation_;
    const TimePoint askedAt = clock_.now();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, replyTimeoutMs), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, generation, asked, askedAt](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != generation_) return;
            // Cleared ahead of the early returns below, so an unusable reply does not block the
            // next question.
            asking_ = false;
            // A watch that fired after the question was put knows better than a slow answer.
            if (watchedAt_ && *watchedAt_ >= askedAt) return;
            const QDBusMessage reply = w->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
            bool ok = false;
            const qulonglong value = reply.arguments().first().toULongLong(&ok);
            if (!ok) return;
            auto* self = const_cast<DBusIdleTime*>(this);
            // Mutter counts milliseconds, the screen saver interface seconds.
            const double idle =
                asked == Service::mutter ? value / 1000.0 : static_cast<double>(value);
            // Must come before the branch below, because it clears activeNow_. A Mutter reply of
            // 400 becomes 0.4 s, under the one-second interval, and the user is then marked
            // active.
            self->userIdleFor(idle, clock_.now());
            if (asked != Service::mutter || !idleWatch_) return;
            if (idle < watchSeconds) {
                // Busy: the idle watch will say when this ends.
                self->activeNow_ = true;
            } else {
                // Away already: the return should be heard at once, not at the next question.
                self->armActiveWatch();
            }
        });
}

// Returns what is known now; a question sent here affects later reads. Until a first answer
// arrives the result is 0, which hasAnswer() tells apart from a user who is active.
double DBusIdleTime::secondsSinceLastInput() const {
    const Service s = service();
    if (s != Service::mutter && s != Service::screenSaver) return 0.0;
    auto* self = const_cast<DBusIdleTime*>(this);
    if (s == Service::mutter && !idleWatch_ && !addingIdleWatch_ && !idleWatchFailed_ &&
        clock_.now() >= idleWatchRetryAt_) {
        self->addIdleWatch();
    }
    // Covers an active watch that could not be made earlier: without one, the return of an idle
    // user would go unannounced.
    if (s == Service::mutter && idleWatch_ && !activeNow_ && activeWatches_.empty()) {
        self->armActiveWatch();
    }
    if (!watching()) poll();
    if (!lastInput_) return 0.0;
    if (activeNow_) return 0.0;
    return clock_.now() - *lastInput_;
}

// Infinity stands for no answer yet. Otherwise an answer that came at 100 s has age 3 at 103 s,
// whatever idle time it reported.
double DBusIdleTime::answerAge() const {
    if (watching()) return 0.0;
    if (!lastInput_) return std::numeric_limits<double>::infinity();
    return clock_.now() - answeredAt_;
}

}  // namespace davezor
