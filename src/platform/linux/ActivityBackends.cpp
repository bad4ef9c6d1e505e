#include "platform/linux/ActivityBackends.h"

#include <unistd.h>

#include "platform/linux/DBusIdleTime.h"
#include "platform/linux/IdleStandsInForTyping.h"
#include "platform/linux/KWinActiveWindow.h"
#include "platform/linux/LinuxSystemActivity.h"
#include "platform/linux/LogindPowerEvents.h"
#include "platform/linux/PlasmaFullScreen.h"
#include "platform/linux/WaylandConnection.h"
#include "platform/linux/WaylandIdle.h"
#include "platform/linux/WaylandToplevels.h"
#include "platform/linux/X11Input.h"
#include "platform/linux/X11Windows.h"

namespace davezor {

namespace {

class NoIdleTime final : public IdleTimeSource {
public:
    double secondsSinceLastInput() const override { return 0.0; }
};

template <class Idle>
IdleStandsInForTyping::Source standIn(std::shared_ptr<Idle> idle) {
    if (!idle) return {};
    return [idle]() -> std::optional<IdleStandsInForTyping::Reading> {
        const double s = idle->secondsSinceLastInput();  // also asks again
        if (!idle->hasAnswer()) return std::nullopt;
        return IdleStandsInForTyping::Reading{s, idle->answerAge()};
    };
}

class X11DisplayEvents final : public DisplayEvents {
public:
    explicit X11DisplayEvents(std::shared_ptr<X11Windows> windows) : windows_(std::move(windows)) {
        windows_->setDisplaysChanged([this] { screensChanged.emit(); });
    }
    ~X11DisplayEvents() override { windows_->setDisplaysChanged({}); }

private:
    std::shared_ptr<X11Windows> windows_;
};

std::string backendKind(const Environment& env) {
    if (auto forced = env("DAVEZOR_ACTIVITY_BACKEND"); forced && !forced->empty()) return *forced;
    const auto set = [&](const char* name) {
        auto v = env(name);
        return v && !v->empty();
    };
    // A Wayland session usually has an X display too (Xwayland), which only sees X clients.
    if (set("WAYLAND_DISPLAY") || env("XDG_SESSION_TYPE").value_or("") == "wayland") {
        return "wayland";
    }
    return set("DISPLAY") ? "x11" : "none";
}

// KWin lists its windows to no other program, but runs scripts that report them.
std::shared_ptr<WindowSource> kwinActiveWindow(const QDBusConnection& bus,
                                               std::shared_ptr<DesktopCatalog> catalog,
                                               const Environment& env) {
    const auto runtime = env("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty() || !KWinActiveWindow::present(bus, QStringLiteral("org.kde.KWin"))) {
        return nullptr;
    }
    KWinActiveWindow::Setup setup;
    setup.bus = bus;
    setup.scriptFolder = *runtime;
    return std::make_shared<KWinActiveWindow>(setup, std::move(catalog));
}

}  // namespace

ActivityBackends makeActivityBackends(const ActivityOptions& options) {
    ActivityBackends out;
    out.kind = backendKind(options.env);
    const bool dbusOnly = out.kind == "wayland-dbus";
    if (dbusOnly) out.kind = "wayland";
    if (out.kind != "x11" && out.kind != "wayland" && out.kind != "off") out.kind = "none";
    const bool silent = out.kind == "off";

    QDBusConnection session = options.sessionBus.value_or(QDBusConnection::sessionBus());
    QDBusConnection system = options.systemBus.value_or(QDBusConnection::systemBus());

    IdentityResolver::Own own{static_cast<std::int32_t>(::getpid()), ownBundleIdentifier,
                              "Davezor"};
    auto catalog =
        std::make_shared<DesktopCatalog>(applicationDirs(options.env), localeKeys(options.env));
    auto resolver = std::make_shared<const IdentityResolver>(options.procRoot, own);

    LinuxSystemActivity::Parts parts;
    parts.ownIdentifier = own.identifier;

    ActivitySources named{"none", "none", "none", "none"};
    std::function<ActivitySources()> describe;
    if (out.kind == "x11") {
        auto x = X11Connection::open(options.env("DISPLAY").value_or(""));
        if (x) {
            auto windows = std::make_shared<X11Windows>(x, catalog, resolver);
            out.displayEvents = std::make_shared<X11DisplayEvents>(windows);
            parts.windows = windows;
            std::shared_ptr<X11InputActivity> input = X11InputActivity::create(x);
            std::shared_ptr<X11IdleTime> idle = X11IdleTime::create(x, input);
            out.idleTime = idle;
            named = {"XScreenSaver", "idle time", "EWMH _NET_ACTIVE_WINDOW", "EWMH window list"};
            if (input) {
                out.inputActivity = input;
                named.typing = "XInput2 raw events";
            } else {
                out.inputActivity = std::make_shared<IdleStandsInForTyping>(standIn(idle));
            }
        } else {
            out.kind = "none";
        }
    } else if (out.kind == "wayland") {
        // What the compositor offers decides, once; the desktop's D-Bus services fill in.
        std::shared_ptr<WaylandConnection> wl;
        if (!dbusOnly) wl = WaylandConnection::open(options.env("WAYLAND_DISPLAY").value_or(""));
        if (wl && wl->offersToplevels()) {
            parts.windows = std::make_shared<WaylandToplevels>(wl, catalog, own.identifier);
            named.frontApplication = named.fullScreen = "zwlr_foreign_toplevel_manager_v1";
        } else if (auto kwin = kwinActiveWindow(session, catalog, options.env)) {
            parts.windows = std::move(kwin);
            named.frontApplication = named.fullScreen = "KWin script (org.kde.KWin /Scripting)";
        } else {
            parts.windows = std::make_shared<PlasmaFullScreen>(session);
            named.frontApplication = named.fullScreen = "org.freedesktop.Notifications Inhibited";
        }
        if (wl && wl->idleProtocol() != WaylandConnection::IdleProtocol::none) {
            const std::string protocol = WaylandConnection::name(wl->idleProtocol());
            out.idleTime = std::make_shared<WaylandIdleTime>(wl);
            out.inputActivity = std::make_shared<WaylandTyping>(wl, options.typingGrace);
            named.idle = protocol;
            named.typing = protocol + " (grace timeout)";
        } else {
            auto idle = std::make_shared<DBusIdleTime>(session);
            out.idleTime = idle;
            out.inputActivity = std::make_shared<IdleStandsInForTyping>(standIn(idle));
            describe = [idle, named] {
                ActivitySources s = named;
                switch (idle->service()) {
                    case DBusIdleTime::Service::mutter:
                    case DBusIdleTime::Service::probing:
                        s.idle = idle->hasAnswer() ? "org.gnome.Mutter.IdleMonitor" : "probing";
                        break;
                    case DBusIdleTime::Service::screenSaver:
                        s.idle = idle->hasAnswer() ? "org.freedesktop.ScreenSaver" : "probing";
                        break;
                    case DBusIdleTime::Service::none:
                        s.idle = "none";
                        break;
                }
                s.typing = s.idle == "none" ? "none" : "idle time";
                return s;
            };
        }
    }
    if (!describe) describe = [named] { return named; };
    out.sources = std::move(describe);
    if (!out.idleTime) out.idleTime = std::make_shared<NoIdleTime>();
    if (!out.displayEvents) out.displayEvents = std::make_shared<DisplayEvents>();
    if (!out.inputActivity) {
        out.inputActivity =
            std::make_shared<IdleStandsInForTyping>(IdleStandsInForTyping::Source{});
    }

    if (!silent) {
        ProcessScanner::Options scan;
        scan.procRoot = options.procRoot;
        scan.uid = ::getuid();
        parts.processes = std::make_shared<ProcessScanner>(scan, catalog, resolver);
        parts.microphone = std::make_shared<PulseMicrophone>();
        parts.players = std::make_shared<MprisPlayers>(session);
        out.powerEvents = std::make_shared<LogindPowerEvents>(system);
    } else {
        out.powerEvents = std::make_shared<PowerEvents>();
    }
    out.systemActivity = std::make_shared<LinuxSystemActivity>(std::move(parts));
    return out;
}

}  // namespace davezor
