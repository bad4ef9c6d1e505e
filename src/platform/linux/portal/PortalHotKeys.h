#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/HotKeys.h"
#include "platform/linux/dbus/DBusSignal.h"

namespace davezor {

// One shortcut as the GlobalShortcuts portal carries it: (s a{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s);
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s);

// Hot keys through the desktop's org.freedesktop.portal.GlobalShortcuts (Wayland). The
// portal answers asynchronously and the desktop may ask the user first: registrations made
// in one pass of the main loop are bound together in a fresh session on the next pass; the
// shortcuts the portal reports as bound are the registered ones, the rest have none.
class PortalHotKeys final : public HotKeys {
public:
    struct Setup {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QString service = QStringLiteral("org.freedesktop.portal.Desktop");
        QString path = QStringLiteral("/org/freedesktop/portal/desktop");
        // Announced to the portal's registry, which a program outside a sandbox needs
        // for the desktop to know who asks.
        QString appId = QStringLiteral("com.davezor.menubar");
    };

    PortalHotKeys();
    explicit PortalHotKeys(Setup setup);
    ~PortalHotKeys() override;

    void registerAction(Action action, Handler handler) override;
    void unregisterAll() override;
    bool isRegistered(Action action) const { return bound_.count(action) != 0; }
    State state() const override { return state_; }
    // The trigger the desktop reports for a bound action (its own words), else the
    // combination asked for; "not bound" for an action the desktop did not bind.
    std::string keysText(Action action) const override;

    // The shortcut ids and triggers handed to the portal.
    static QString shortcutId(Action a);
    static QString preferredTrigger(Action a);

private:
    using Results = std::function<void(uint response, const QVariantMap& results)>;
    using Failed = std::function<void()>;

    void scheduleBind();
    void bind();
    void createSession(std::uint64_t generation);
    void bindShortcuts(std::uint64_t generation);
    void closeSession();
    // Calls a portal method that answers through a Request object's Response signal.
    void request(const QString& interface, const QString& method, QList<QVariant> arguments,
                 const QString& token, Results onResponse, Failed onError);
    void setState(State state);
    void portalMissing(std::uint64_t generation);
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);

    Setup setup_;
    QObject context_;
    std::unique_ptr<DBusSignal> responses_;
    std::unique_ptr<DBusSignal> activated_;
    std::map<QString, Results> pending_;  // by request object path
    State state_;

    std::map<Action, Handler> wanted_;
    std::set<Action> bound_;
    HotKeyHandlerTable handlers_;
    QString session_;
    bool registered_ = false;
    bool bindScheduled_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t tokens_ = 0;
};

}  // namespace davezor

Q_DECLARE_METATYPE(davezor::PortalShortcut)
