#include "platform/linux/kde/KWinActiveWindow.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>

#include "platform/SystemLog.h"
#include "platform/linux/dbus/BusNameFollower.h"
#include "platform/linux/wayland/WaylandToplevels.h"

namespace davezor {

namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Window names longer than this are nobody's desktop entry.
constexpr qsizetype longestAppId = 255;
// More windows than anyone keeps open; a longer list is cut.
constexpr qsizetype mostWindows = 512;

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
        const bool update = m.member() == QLatin1String("update");
        const bool windows = m.member() == QLatin1String("windows");
        if (m.interface() != QLatin1String(interfaceName) || (!update && !windows)) return false;
        // Only KWin itself speaks for its windows.
        if (owner_.kwinOwner_.isEmpty() || m.service() != owner_.kwinOwner_) {
            c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                      QStringLiteral("only the window manager reports windows")));
            return true;
        }
        const auto args = m.arguments();
        if (windows) {
            if (args.size() != 1) {
                c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                          QStringLiteral("expected a list of windows")));
                return true;
            }
            owner_.updateWindows(parseWindowList(args.at(0).toString()));
        } else {
            if (args.size() != 2 && args.size() != 3 && args.size() != 5) {
                c.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                          QStringLiteral("expected an app id, a flag and a pid")));
                return true;
            }
            const auto pid = args.size() >= 3 ? args.at(2).toLongLong() : 0;
            WindowPlace place;
            if (args.size() == 5) place = parsePlace(args.at(3).toString(), args.at(4).toString());
            owner_.update(args.at(0).toString().left(longestAppId), args.at(1).toBool(),
                          pid > 0 && pid <= INT32_MAX ? static_cast<std::int32_t>(pid) : 0,
                          std::move(place));
        }
        c.send(m.createReply());
        return true;
    }

private:
    KWinActiveWindow& owner_;
};

std::vector<KWinActiveWindow::Listed> KWinActiveWindow::parseWindowList(const QString& text) {
    std::vector<Listed> out;
    const auto lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    for (const auto line : lines) {
        if (static_cast<qsizetype>(out.size()) >= mostWindows) break;
        const auto tab = line.indexOf(u'\t');
        if (tab <= 0) continue;
        bool ok = false;
        const qint64 pid = line.left(tab).toLongLong(&ok);
        const auto app = line.mid(tab + 1).left(longestAppId);
        if (!ok || pid < 0 || pid > INT32_MAX || app.isEmpty()) continue;
        out.push_back({static_cast<std::int32_t>(pid), app.toString().toStdString()});
    }
    return out;
}

WindowPlace KWinActiveWindow::parsePlace(const QString& output, const QString& frame) {
    WindowPlace place;
    if (!output.isEmpty()) place.outputs.push_back(output.left(longestAppId).toStdString());
    const auto parts = QStringView(frame).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() == 4) {
        int v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) v[i] = parts[i].toInt(&ok);
        if (ok && v[2] > 0 && v[3] > 0) place.frame = ScreenRect{v[0], v[1], v[2], v[3]};
    }
    return place;
}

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
    pid_ = 0;
    place_ = {};
    identity_.reset();
    fullScreen_ = false;
    reported_ = false;
    if (!windows_.empty()) {
        windows_.clear();
        clientsChanged();
    }
    if (!owner.isEmpty()) load();
}

std::string KWinActiveWindow::script(const std::string& busName) {
    // clang-format off
    std::string text = R"JS(// Davezor: reports the active window's application, full-screen state and place, and
// which applications have windows.
function text(v) {
    if (v === undefined || v === null) return "";
    if (typeof v === "string") return v;
    if (v instanceof ArrayBuffer)
        return String.fromCharCode.apply(null, new Uint8Array(v));
    return String(v);
}
// KWin 6 renamed the active window, the window list and their signals; KWin 5 has the old
// names.
var v6 = workspace.activeWindow !== undefined;
function active() { return v6 ? workspace.activeWindow : workspace.activeClient; }
function appOf(c) { return text(c.desktopFileName) || text(c.resourceClass); }
function pidOf(c) { return c && typeof c.pid === "number" && c.pid > 0 ? c.pid : 0; }
// The output it is on (KWin 5 may not say) and its frame.
function outputOf(c) { return c && c.output && c.output.name ? text(c.output.name) : ""; }
function frameOf(c) {
    var g = c ? c.frameGeometry : null;
    return g ? [g.x, g.y, g.width, g.height].map(Math.round).join(" ") : "";
}
function moved(c) { return c ? (c.outputChanged || c.screenChanged || null) : null; }
var watched = null;
function report() {
    var c = active();
    callDBus(@TARGET@, "update", c ? appOf(c) : "", c ? c.fullScreen === true : false,
             pidOf(c), outputOf(c), frameOf(c));
}
// One line per application window: its pid, a tab, its application.
function reportWindows(gone) {
    var all;
    try { all = v6 ? workspace.windowList() : workspace.clientList(); } catch (e) { return; }
    var lines = [];
    for (var i = 0; i < all.length; ++i) {
        var w = all[i];
        if (!w || w === gone || w.normalWindow === false) continue;
        var app = appOf(w).replace(/[\t\n]/g, " ");
        if (app) lines.push(pidOf(w) + "\t" + app);
    }
    callDBus(@TARGET@, "windows", lines.join("\n"));
}
function follow(c) {
    if (watched) {
        try { watched.fullScreenChanged.disconnect(report); } catch (e) {}
        try { moved(watched).disconnect(report); } catch (e) {}
    }
    watched = c;
    if (c) c.fullScreenChanged.connect(report);
    if (moved(c)) moved(c).connect(report);
    report();
}
(v6 ? workspace.windowActivated : workspace.clientActivated).connect(follow);
(v6 ? workspace.windowAdded : workspace.clientAdded).connect(function () { reportWindows(null); });
(v6 ? workspace.windowRemoved : workspace.clientRemoved).connect(reportWindows);
follow(active());
reportWindows(null);
)JS";
    // clang-format on
    const std::string target =
        "\"" + busName + "\", \"" + objectPath + "\", \"" + interfaceName + "\"";
    for (auto at = text.find("@TARGET@"); at != std::string::npos; at = text.find("@TARGET@")) {
        text.replace(at, 8, target);
    }
    return text;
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

void KWinActiveWindow::update(const QString& appId, bool fullScreen, std::int32_t pid,
                              WindowPlace place) {
    reported_ = true;
    fullScreen_ = fullScreen;
    place_ = std::move(place);
    const std::string id = appId.toStdString();
    if (id != appId_ || pid != pid_ || !identity_) {
        appId_ = id;
        pid_ = pid;
        identity_.reset();
        if (!id.empty()) identity_ = identityOf(pid, id);
    }
}

void KWinActiveWindow::updateWindows(std::vector<Listed> windows) {
    reported_ = true;
    const auto same = [](const Listed& a, const Listed& b) {
        return a.pid == b.pid && a.appId == b.appId;
    };
    if (std::equal(windows.begin(), windows.end(), windows_.begin(), windows_.end(), same)) return;
    windows_ = std::move(windows);
    clientsChanged();
}

AppIdentity KWinActiveWindow::identityOf(std::int32_t pid, const std::string& appId) const {
    const auto index = catalog_->current();
    if (catalog_->generation() != identityGeneration_) {
        identities_.clear();
        identityGeneration_ = catalog_->generation();
    }
    const auto key = std::make_pair(pid, appId);
    if (const auto it = identities_.find(key); it != identities_.end()) return it->second;
    // With its process known, a window is named as its process is in the running list,
    // so that "in front" and "running" agree; else by its app id alone.
    std::optional<AppIdentity> found;
    if (pid > 0 && setup_.resolver) {
        found = setup_.resolver->resolve(pid, WindowClass{appId, appId}, *index);
    }
    if (!found) found = identityFromAppId(appId, *index);
    if (identities_.size() > 256) identities_.clear();
    return identities_.emplace(key, *found).first->second;
}

std::optional<ApplicationInfo> KWinActiveWindow::frontmost() const {
    if (!identity_) return std::nullopt;
    ApplicationInfo info;
    if (!identity_->identifier.empty()) info.bundleIdentifier = identity_->identifier;
    info.localizedName = identity_->name;
    info.processIdentifier = pid_;
    return info;
}

std::vector<ApplicationInfo> KWinActiveWindow::applicationsWithWindows() const {
    std::vector<ApplicationInfo> out;
    std::set<std::string> seen;
    const std::string own = setup_.resolver ? setup_.resolver->own().identifier : std::string();
    for (const Listed& w : windows_) {
        const AppIdentity id = identityOf(w.pid, w.appId);
        if (id.identifier.empty() || id.identifier == own) continue;
        if (!seen.insert(id.identifier).second) continue;
        ApplicationInfo info;
        info.bundleIdentifier = id.identifier;
        info.localizedName = id.name;
        info.processIdentifier = w.pid;
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<ApplicationInfo> KWinActiveWindow::applicationsWithoutProcess() const {
    auto out = applicationsWithWindows();
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const ApplicationInfo& a) { return a.processIdentifier > 0; }),
              out.end());
    return out;
}

std::unordered_map<std::int32_t, WindowClass> KWinActiveWindow::windowClasses() const {
    std::unordered_map<std::int32_t, WindowClass> out;
    for (const Listed& w : windows_) {
        if (w.pid > 0) out.emplace(w.pid, WindowClass{w.appId, w.appId});
    }
    return out;
}

bool KWinActiveWindow::isFullScreen(std::int32_t) const {
    return fullScreen_;
}

}  // namespace davezor
