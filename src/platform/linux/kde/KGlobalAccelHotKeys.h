#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/HotKeys.h"
#include "platform/linux/dbus/DBusSignal.h"

namespace davezor {

// Hot keys through KDE's global-shortcut service (org.kde.kglobalaccel), which Plasma 5.27
// runs while its GlobalShortcuts portal binds nothing. The three actions are registered
// under the component "davezor" with Ctrl+Alt+B/P/R as their defaults, so they appear in
// System Settings' shortcut page, where the user may change them; the service answers with
// the keys in effect, and reports presses as globalShortcutPressed on the component.
class KGlobalAccelHotKeys final : public HotKeys {
public:
    struct Setup {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString service = QStringLiteral("org.kde.kglobalaccel");
    };
    static constexpr const char* component = "davezor";

    KGlobalAccelHotKeys();
    explicit KGlobalAccelHotKeys(Setup setup);
    ~KGlobalAccelHotKeys() override;

    // Asks whether the service runs on the bus now.
    void probe(std::function<void(bool)> answer);

    void registerAction(Action action, Handler handler) override;
    void unregisterAll() override;
    bool isRegistered(Action action) const { return bound_.count(action) != 0; }
    State state() const override { return state_; }
    std::string keysText(Action action) const override;

    // The key code the service takes for Ctrl+Alt+letter (Qt's modifier and key values).
    static int keyCode(Action a);
    // A key code as System Settings writes it ("Meta+Shift+K"); empty for one without a
    // plain name.
    static std::string keyText(int code);

private:
    QStringList actionId(Action a) const;
    void scheduleBind();
    void bind();
    void setState(State state);
    void onPressed(const QDBusMessage& message);

    Setup setup_;
    QObject context_;
    std::unique_ptr<DBusSignal> pressed_;
    State state_;
    std::map<Action, Handler> wanted_;
    std::set<Action> bound_;
    std::set<Action> present_;  // marked active with the service
    HotKeyHandlerTable handlers_;
    bool bindScheduled_ = false;
    std::uint64_t generation_ = 0;
};

// Hot keys from the desktop's portal, and from KDE's own service where the portal binds
// nothing or is missing and that service runs: the state and key texts are those of the
// facility in use.
class PortalOrKdeHotKeys final : public HotKeys {
public:
    PortalOrKdeHotKeys(std::unique_ptr<HotKeys> portal,
                       std::unique_ptr<KGlobalAccelHotKeys> kde);
    ~PortalOrKdeHotKeys() override;

    void registerAction(Action action, Handler handler) override;
    void unregisterAll() override;
    State state() const override;
    std::string keysText(Action action) const override;
    bool usesKde() const { return usingKde_; }

private:
    void portalChanged();

    std::unique_ptr<HotKeys> portal_;
    std::unique_ptr<KGlobalAccelHotKeys> kde_;
    std::map<Action, Handler> wanted_;
    Subscription portalState_;
    Subscription kdeState_;
    bool probing_ = false;
    bool usingKde_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace davezor
