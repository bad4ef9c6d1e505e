#include "platform/linux/kde/KWinActiveWindow.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSaveFile>
#include <filesystem>

#include "platform/SystemLog.h"
#include "platform/linux/dbus/BusNameFollower.h"
#include "platform/linux/wayland/WaylandToplevels.h"

namespace davezor {

namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Window names longer than this are nobody's desktop entry.
constexpr qsizetype longestAppId = 255;

bool uniqueBusName(const std::string& name) {
    if (name.size() < 2 || name.size() > 255 || name[0] != ':') return false;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    }
    return true;
}

}  // namespace

// Takes the script's calls; anything else on the path is not ours to answer.
class KWinActiveWindow::Receiver final : public QDBusVirtualObject {
public:
    explicit Receiver(KWinActiveWindow& owner) : owner_(owner) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.interface() != QLatin1String(interfaceName) ||
            m.member() != QLatin1String("update")) {
            return false;
        }
        // Only KWin itself speaks for its windows.
        if (owner_.kwinOwner_.isEmpty() || m.service() != owner_.kwinOwner_) {
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                      QStringLiteral("only the window manager reports windows")));
            return true;
        }
        const auto args = m.arguments();
        if (args.size() != 2) {
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                      QStringLiteral("expected an app id and a flag")));
            return true;
        }
        owner_.update(args.at(0).toString().left(longestAppId), args.at(1).toBool());
        c.send(m.createReply());
        return true;
    }

private:
    KWinActiveWindow& owner_;
};

bool KWinActiveWindow::present(QDBusConnection bus, const QString& service) {
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

KWinActiveWindow::KWinActiveWindow(Setup setup, std::shared_ptr<DesktopCatalog> catalog)
    : setup_(std::move(setup)), catalog_(std::move(catalog)) {
    if (!setup_.bus.isConnected()) return;
    receiver_ = std::make_unique<Receiver>(*this);
    if (!setup_.bus.registerVirtualObject(QLatin1String(objectPath), receiver_.get())) {
        receiver_.reset();
        note("cannot register its object on the session bus: no script is loaded");
        return;
    }
    // KWin restarting takes its windows' state with it; the new one gets the script again.
    owner_ = std::make_unique<BusNameFollower>(
        setup_.bus, setup_.kwinService,
        [this](const QString&, const QString& owner) { ownerChanged(owner); });
}

KWinActiveWindow::~KWinActiveWindow() {
    if (!kwinOwner_.isEmpty()) {
        QDBusMessage unload = QDBusMessage::createMethodCall(
            setup_.kwinService, scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
        unload << QString::fromLatin1(pluginName);
        setup_.bus.call(unload, QDBus::NoBlock);
    }
    if (receiver_) setup_.bus.unregisterObject(QLatin1String(objectPath));
    if (!scriptPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(scriptPath_, ec);
    }
}

void KWinActiveWindow::ownerChanged(const QString& owner) {
    kwinOwner_ = owner;
    appId_.clear();
    identity_.reset();
    fullScreen_ = false;
    reported_ = false;
    if (!owner.isEmpty()) load();
}

std::string KWinActiveWindow::script(const std::string& busName) {
    return "// Davezor: reports the active window's application and full-screen state.\n"
           "function text(v) {\n"
           "    if (v === undefined || v === null) return \"\";\n"
           "    if (typeof v === \"string\") return v;\n"
           "    if (v instanceof ArrayBuffer)\n"
           "        return String.fromCharCode.apply(null, new Uint8Array(v));\n"
           "    return String(v);\n"
           "}\n"
           "// KWin 6 renamed the active window and its signal; KWin 5 has the old names.\n"
           "var v6 = workspace.activeWindow !== undefined;\n"
           "function active() { return v6 ? workspace.activeWindow : workspace.activeClient; }\n"
           "var watched = null;\n"
           "function report() {\n"
           "    var c = active();\n"
           "    var app = c ? (text(c.desktopFileName) || text(c.resourceClass)) : \"\";\n"
           "    callDBus(\"" +
           busName + "\", \"" + objectPath + "\", \"" + interfaceName +
           "\", \"update\",\n"
           "             app, c ? c.fullScreen === true : false);\n"
           "}\n"
           "function follow(c) {\n"
           "    if (watched) {\n"
           "        try { watched.fullScreenChanged.disconnect(report); } catch (e) {}\n"
           "    }\n"
           "    watched = c;\n"
           "    if (c) c.fullScreenChanged.connect(report);\n"
           "    report();\n"
           "}\n"
           "(v6 ? workspace.windowActivated : workspace.clientActivated).connect(follow);\n"
           "follow(active());\n";
}

void KWinActiveWindow::load() {
    const std::string busName = setup_.bus.baseService().toStdString();
    // Only a unique bus name goes into the script's text.
    if (!uniqueBusName(busName) || setup_.scriptFolder.empty()) {
        note("no unique bus name or no folder for the script: none is loaded");
        return;
    }
    scriptPath_ = setup_.scriptFolder + "/davezor-active-window.js";
    QSaveFile file(QString::fromStdString(scriptPath_));
    if (!file.open(QIODevice::WriteOnly)) {
        note("cannot write the script in its folder: none is loaded");
        return;
    }
    file.write(QByteArray::fromStdString(script(busName)));
    if (!file.commit()) {
        note("cannot write the script in its folder: none is loaded");
        return;
    }

    const QString owner = kwinOwner_;
    const auto loadCall = [this] {
        QDBusMessage call = QDBusMessage::createMethodCall(
            setup_.kwinService, scriptingPath, scriptingInterface, QStringLiteral("loadScript"));
        call << QString::fromStdString(scriptPath_) << QString::fromLatin1(pluginName);
        return call;
    };
    // A script of an earlier run that ended without unloading it goes first.
    QDBusMessage unload = QDBusMessage::createMethodCall(
        setup_.kwinService, scriptingPath, scriptingInterface, QStringLiteral("unloadScript"));
    unload << QString::fromLatin1(pluginName);
    setup_.bus.call(unload, QDBus::NoBlock);
    auto* watcher = new QDBusPendingCallWatcher(setup_.bus.asyncCall(loadCall()), &context_);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &context_,
        [this, owner](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<int> reply = *w;
            if (owner != kwinOwner_) return;
            if (reply.isError() || reply.value() < 0) {
                note("KWin did not load the script (" +
                     (reply.isError() ? reply.error().name().toStdString()
                                      : std::to_string(reply.value())) +
                     ")");
                return;
            }
            // KWin 5.27 puts each loaded script at the root, named by its number.
            QDBusMessage run = QDBusMessage::createMethodCall(
                setup_.kwinService, QStringLiteral("/%1").arg(reply.value()),
                QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
            auto* running = new QDBusPendingCallWatcher(setup_.bus.asyncCall(run), &context_);
            QObject::connect(running, &QDBusPendingCallWatcher::finished, &context_,
                             [this](QDBusPendingCallWatcher* r) {
                                 r->deleteLater();
                                 if (!r->isError()) return;
                                 // Elsewhere: start every loaded script.
                                 note(
                                     "the loaded script has no run method; starting every "
                                     "loaded script instead");
                                 QDBusMessage start = QDBusMessage::createMethodCall(
                                     setup_.kwinService, scriptingPath, scriptingInterface,
                                     QStringLiteral("start"));
                                 setup_.bus.call(start, QDBus::NoBlock);
                             });
        });
}

void KWinActiveWindow::note(const std::string& what) const {
    if (setup_.log != nullptr)
        setup_.log->write(LogLevel::debug, "activity", "KWin script: " + what);
}

void KWinActiveWindow::update(const QString& appId, bool fullScreen) {
    reported_ = true;
    fullScreen_ = fullScreen;
    const std::string id = appId.toStdString();
    if (id != appId_ || !identity_) {
        appId_ = id;
        identity_.reset();
        if (!id.empty()) identity_ = identityFromAppId(id, *catalog_->current());
    }
}

std::optional<ApplicationInfo> KWinActiveWindow::frontmost() const {
    if (!identity_) return std::nullopt;
    ApplicationInfo info;
    if (!identity_->identifier.empty()) info.bundleIdentifier = identity_->identifier;
    info.localizedName = identity_->name;
    return info;
}

bool KWinActiveWindow::isFullScreen(std::int32_t) const {
    return fullScreen_;
}

}  // namespace davezor
