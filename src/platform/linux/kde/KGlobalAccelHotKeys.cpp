#include "platform/linux/kde/KGlobalAccelHotKeys.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QTimer>
#include <utility>

#include "text/L10n.h"

namespace davezor {

namespace {

const QString path = QStringLiteral("/kglobalaccel");
const QString interface = QStringLiteral("org.kde.KGlobalAccel");

// Qt's modifier bits and key values, which the service stores as they are.
constexpr int shiftBit = 0x02000000;
constexpr int controlBit = 0x04000000;
constexpr int altBit = 0x08000000;
constexpr int metaBit = 0x10000000;
constexpr int keyMask = 0x01ffffff;

// setShortcut's flags.
constexpr uint isDefault = 1;
constexpr uint setPresent = 2;

QString friendlyName(HotKeys::Action a) {
    return QString::fromStdString(HotKeys::description(a));
}

}  // namespace

KGlobalAccelHotKeys::KGlobalAccelHotKeys() : KGlobalAccelHotKeys(Setup{}) {}

KGlobalAccelHotKeys::KGlobalAccelHotKeys(Setup setup) : setup_(std::move(setup)) {
    qDBusRegisterMetaType<QList<int>>();
    state_.facility = "org.kde.kglobalaccel";
    state_.binding = Binding::waiting;
    if (!setup_.bus.isConnected()) {
        state_.binding = Binding::unsupported;
        return;
    }
    // Presses come from the service only (its owner at the time); the component is
    // checked again in the handler.
    pressed_ = DBusSignal::connect(
        setup_.bus, setup_.service, QStringLiteral("/component/%1").arg(QLatin1String(component)),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("globalShortcutPressed"),
        [this](const QDBusMessage& m) { onPressed(m); });
}

KGlobalAccelHotKeys::~KGlobalAccelHotKeys() {
    unregisterAll();
}

int KGlobalAccelHotKeys::keyCode(Action a) {
    return controlBit | altBit | static_cast<int>(letter(a));
}

std::string KGlobalAccelHotKeys::keyText(int code) {
    const int key = code & keyMask;
    std::string name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        name = std::string(1, static_cast<char>(key));
    } else if (key >= 0x01000030 && key <= 0x01000052) {  // F1 ... F35
        name = std::to_string(key - 0x01000030 + 1);
        name.insert(name.begin(), 'F');
    } else {
        return {};
    }
    std::string text;
    if (code & metaBit) text += "Meta+";
    if (code & controlBit) text += "Ctrl+";
    if (code & altBit) text += "Alt+";
    if (code & shiftBit) text += "Shift+";
    return text + name;
}

QStringList KGlobalAccelHotKeys::actionId(Action a) const {
    // Component and action: unique name, then the names System Settings shows.
    return {QLatin1String(component), QString::fromLatin1(commandArgument(a).data(),
                                                          static_cast<qsizetype>(commandArgument(a).size())),
            QStringLiteral("Davezor"), friendlyName(a)};
}

void KGlobalAccelHotKeys::probe(std::function<void(bool)> answer) {
    if (!setup_.bus.isConnected()) {
        answer(false);
        return;
    }
    // Running now, not merely activatable: Plasma runs it inside KWin, while one started
    // on another desktop would see only the keys typed into X11 windows.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << setup_.service;
    auto* watcher = new QDBusPendingCallWatcher(setup_.bus.asyncCall(ask), &context_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                     [answer = std::move(answer)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         QDBusPendingReply<bool> reply = *w;
                         answer(!reply.isError() && reply.value());
                     });
}

void KGlobalAccelHotKeys::registerAction(Action action, Handler handler) {
    if (!setup_.bus.isConnected()) return;
    wanted_[action] = std::move(handler);
    scheduleBind();
}

void KGlobalAccelHotKeys::unregisterAll() {
    ++generation_;
    if (setup_.bus.isConnected()) {
        // Inactive, not removed: the keys are free while Davezor is not running and stay
        // listed, with the user's choice, in System Settings.
        for (const Action a : present_) {
            QDBusMessage call = QDBusMessage::createMethodCall(setup_.service, path, interface,
                                                               QStringLiteral("setInactive"));
            call << actionId(a);
            setup_.bus.call(call, QDBus::NoBlock);
        }
    }
    present_.clear();
    wanted_.clear();
    bound_.clear();
    handlers_.clear();
}

void KGlobalAccelHotKeys::scheduleBind() {
    if (bindScheduled_) return;
    bindScheduled_ = true;
    QTimer::singleShot(0, &context_, [this] {
        bindScheduled_ = false;
        bind();
    });
}

void KGlobalAccelHotKeys::setState(State state) {
    if (state == state_) return;
    state_ = std::move(state);
    stateChanged.emit();
}

void KGlobalAccelHotKeys::bind() {
    if (wanted_.empty()) return;
    const std::uint64_t generation = ++generation_;
    bound_.clear();
    handlers_.clear();
    State waiting = state_;
    waiting.binding = Binding::waiting;
    waiting.triggers.clear();
    setState(std::move(waiting));

    // The service handles one caller's messages in order: register, give the default,
    // then ask for the keys in effect (the user's own choice, if any, wins).
    auto pending = std::make_shared<std::size_t>(wanted_.size());
    auto failed = std::make_shared<bool>(false);
    auto result = std::make_shared<State>(state_);
    for (const auto& entry : wanted_) {
        const Action action = entry.first;
        const QStringList id = actionId(action);
        const QList<int> keys{keyCode(action)};
        const auto call = [&](const char* method) {
            return QDBusMessage::createMethodCall(setup_.service, path, interface,
                                                  QLatin1String(method));
        };
        QDBusMessage doRegister = call("doRegister");
        doRegister << id;
        setup_.bus.call(doRegister, QDBus::NoBlock);
        QDBusMessage byDefault = call("setShortcut");
        byDefault << id << QVariant::fromValue(keys) << isDefault;
        setup_.bus.call(byDefault, QDBus::NoBlock);
        QDBusMessage present = call("setShortcut");
        present << id << QVariant::fromValue(keys) << setPresent;
        auto* watcher = new QDBusPendingCallWatcher(setup_.bus.asyncCall(present), &context_);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, &context_,
            [this, generation, action, pending, failed, result](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation != generation_) return;
                QDBusPendingReply<QList<int>> reply = *w;
                if (reply.isError()) {
                    *failed = true;
                } else {
                    present_.insert(action);
                    int active = 0;
                    for (const int k : reply.value()) {
                        if (k != 0) {
                            active = k;
                            break;
                        }
                    }
                    // No keys: another component holds the combination.
                    if (active != 0) {
                        bound_.insert(action);
                        handlers_.set(action, wanted_[action]);
                        result->triggers[action] =
                            active == keyCode(action) ? "" : keyText(active);
                    }
                }
                if (--*pending > 0) return;
                if (*failed && bound_.empty()) {
                    result->binding = Binding::unsupported;
                } else if (bound_.empty()) {
                    result->binding = Binding::none;
                } else {
                    result->binding =
                        bound_.size() == wanted_.size() ? Binding::bound : Binding::partly;
                }
                setState(*result);
            });
    }
}

std::string KGlobalAccelHotKeys::keysText(Action action) const {
    if (bound_.count(action) == 0) return L10n::t("未绑定");
    if (const auto it = state_.triggers.find(action);
        it != state_.triggers.end() && !it->second.empty()) {
        return it->second;
    }
    return keyCombinationDisplayText(action);
}

void KGlobalAccelHotKeys::onPressed(const QDBusMessage& message) {
    const auto args = message.arguments();
    if (args.size() < 2 || args.at(0).toString() != QLatin1String(component)) return;
    const QString name = args.at(1).toString();
    for (const auto action : allActions) {
        if (name == QLatin1String(commandArgument(action).data(),
                                  static_cast<qsizetype>(commandArgument(action).size())) &&
            bound_.count(action) != 0) {
            handlers_.fire(id(action));
            return;
        }
    }
}

// --- the portal, else KDE's service ---

PortalOrKdeHotKeys::PortalOrKdeHotKeys(std::unique_ptr<HotKeys> portal,
                                       std::unique_ptr<KGlobalAccelHotKeys> kde)
    : portal_(std::move(portal)), kde_(std::move(kde)) {
    portalState_ = portal_->stateChanged.connect([this] { portalChanged(); });
    kdeState_ = kde_->stateChanged.connect([this] {
        if (usingKde_) stateChanged.emit();
    });
}

PortalOrKdeHotKeys::~PortalOrKdeHotKeys() {
    *alive_ = false;
}

void PortalOrKdeHotKeys::registerAction(Action action, Handler handler) {
    wanted_[action] = handler;
    (usingKde_ ? static_cast<HotKeys&>(*kde_) : *portal_).registerAction(action, std::move(handler));
}

void PortalOrKdeHotKeys::unregisterAll() {
    wanted_.clear();
    portal_->unregisterAll();
    kde_->unregisterAll();
}

HotKeys::State PortalOrKdeHotKeys::state() const {
    return usingKde_ ? kde_->state() : portal_->state();
}

std::string PortalOrKdeHotKeys::keysText(Action action) const {
    return usingKde_ ? kde_->keysText(action) : portal_->keysText(action);
}

void PortalOrKdeHotKeys::portalChanged() {
    if (usingKde_) return;
    const Binding b = portal_->state().binding;
    if ((b == Binding::none || b == Binding::unsupported) && !probing_ && !wanted_.empty()) {
        // The portal left everything unbound: KDE's service, if it runs, takes over.
        probing_ = true;
        kde_->probe([this, alive = std::weak_ptr<bool>(alive_)](bool answers) {
            if (alive.expired()) return;
            probing_ = false;
            if (!answers || usingKde_) return;
            usingKde_ = true;
            portal_->unregisterAll();
            for (const auto& [action, handler] : wanted_) kde_->registerAction(action, handler);
            stateChanged.emit();
        });
    }
    stateChanged.emit();
}

}  // namespace davezor
