#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <optional>

#include "platform/ControlTarget.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/Signal.h"

namespace davezor {

// Where the running instance answers on the session bus.
struct ControlAddress {
    QString service = QStringLiteral("com.davezor.menubar");
    QString path = QStringLiteral("/com/davezor/menubar");
    static constexpr const char* interface = "com.davezor.Control1";
};

// The running instance's com.davezor.Control1 object: methods ToggleBreak, TogglePause,
// Reset, OpenPanel, PauseFor(u seconds) and PauseUntilTomorrow; read-only properties
// MenuBarText, Phase, Remaining, Paused, PauseReason, Running and PausedUntil, with
// PropertiesChanged at most once a second. Owning the bus
// name is also what keeps a second instance from running.
class ControlService final : public QDBusVirtualObject {
public:
    enum class Claim { claimed, otherInstance, noBus };

    ControlService(QDBusConnection bus, const Clock& clock, Scheduler& scheduler,
                   ControlAddress address = {});
    ~ControlService() override;

    // Exports the object and takes the bus name (not queueing for it). `otherInstance` when
    // another process holds the name; `noBus` without a session bus (then nothing is
    // exported and the program runs on its own).
    Claim claim();

    // What the methods drive and the properties show; null: none yet (the methods then
    // answer an error, except that an OpenPanel is kept for the target to come). The target
    // must outlive the service or be unset first.
    void setTarget(ControlTarget* target);

    // Which facility answers each question (idle, typing, front application, full
    // screen, windows, hot keys): the read-only property Sources, a{ss}, asked for on
    // demand and not signalled.
    using Sources = std::function<std::map<std::string, std::string>()>;
    void setSources(Sources sources) { sources_ = std::move(sources); }

    // The property values as they are sent.
    static QVariantMap properties(const ControlStatus& status);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void statusChanged();
    void emitChanges();

    QDBusConnection bus_;
    const Clock& clock_;
    Scheduler& scheduler_;
    ControlAddress address_;
    bool exported_ = false;
    bool nameOwned_ = false;

    ControlTarget* target_ = nullptr;
    Sources sources_;
    bool openPanelPending_ = false;
    Subscription statusSubscription_;
    std::optional<ControlStatus> lastSent_;
    TimePoint lastSentAt_ = 0;
    std::unique_ptr<Timer> pendingEmit_;  // the held-back change, until sent
    Lifetime lifetime_;
};

}  // namespace davezor
