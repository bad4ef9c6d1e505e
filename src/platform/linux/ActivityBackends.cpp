#include "platform/linux/ActivityBackends.h"

#include <unistd.h>

#include <algorithm>

#include "platform/linux/session/DBusIdleTime.h"
#include "platform/linux/gnome/GnomeSessionInhibitors.h"
#include "platform/linux/session/IdleStandsInForTyping.h"
#include "platform/linux/kde/KWinActiveWindow.h"
#include "platform/linux/LinuxSystemActivity.h"
#include "platform/linux/session/LogindPowerEvents.h"
#include "platform/linux/kde/PlasmaFullScreen.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WaylandIdle.h"
#include "platform/linux/wayland/WaylandToplevels.h"
#include "platform/linux/x11/X11Input.h"
#include "platform/linux/x11/X11Windows.h"

namespace davezor {

namespace {

// Stands in when no idle source could be made. Zero reads as input at this very moment, so no
// absence can build up from it.
class NoIdleTime final : public IdleTimeSource {
public:
    double secondsSinceLastInput() const override { return 0.0; }
};

template <class Idle>
IdleStandsInForTyping::Source standIn(std::shared_ptr<Idle> idle) {
    if (!idle) return {};
    // No reading is kept apart from a reading of zero: before the first answer this gives nullopt,
    // whereas an answered 0 seconds would count as fresh input.
    return [idle]() -> std::optional<IdleStandsInForTyping::Reading> {
        const double s = idle->secondsSinceLastInput();  // also asks again
        if (!idle->hasAnswer()) return std::nullopt;
        return IdleStandsInForTyping::Reading{s, idle->answerAge()};
    };
}

// Passes the X11 window source's display changes on as screensChanged.
class X11DisplayEvents final : public DisplayEvents {
public:
    explicit X11DisplayEvents(std::shared_ptr<X11Windows> windows) : windows_(std::move(windows)) {
        windows_->setDisplaysChanged([this] { screensChanged.emit(); });
    }
    // The callback holds a bare `this`, and the window source is shared with the system activity,
    // which may outlive this object. Without clearing it, a later display change would call into a
    // destroyed object.
    ~X11DisplayEvents() override { windows_->setDisplaysChanged({}); }

private:
    std::shared_ptr<X11Windows> windows_;
};

// Wayland desktops without a window list: Plasma's notification inhibition and GNOME's
// idle inhibitors each stand for a full-screen application; whichever the desktop has.
class DesktopFullScreen final : public WindowSource {
public:
    // Both pointers are dereferenced unchecked, so neither may be null.
    DesktopFullScreen(std::shared_ptr<PlasmaFullScreen> plasma,
                      std::shared_ptr<GnomeSessionInhibitors> gnome)
        : plasma_(std::move(plasma)), gnome_(std::move(gnome)) {}
    std::optional<ApplicationInfo> frontmost() const override {
        // GNOME's inhibitors are asked first; Plasma's answer counts when they name no
        // application.
        if (auto front = gnome_->frontmost()) return front;
        return plasma_->frontmost();
    }
    // Either desktop's word is enough, whichever of the two frontmost() took the pid from.
    bool isFullScreen(std::int32_t pid) const override {
        return gnome_->isFullScreen(pid) || plasma_->isFullScreen(pid);
    }

private:
    std::shared_ptr<PlasmaFullScreen> plasma_;
    std::shared_ptr<GnomeSessionInhibitors> gnome_;
};

const char* const gnomeInhibitorsSource = "org.gnome.SessionManager idle inhibitors";
const char* const plasmaInhibitedSource = "org.freedesktop.Notifications Inhibited";
// Shown when GNOME's inhibitors are the window source: rules about the front application do not
// work there, and an application that keeps the screen on counts as full screen.
const char* const gnomeLimits =
    "这个桌面不让应用看到其他窗口：Davezor "
    "不知道哪个应用在前台、哪个在全屏，「在前台时」类的暂停规则不起作用。"
    "视频播放器、演示工具等阻止屏幕关闭时，Davezor 按「全屏」暂停；离开检测照常工作。";

// For Qt on Wayland without a layer shell: cards, countdown, dimming and toasts stay away, while
// the break screen still appears.
const char* const smallWindowsLeftOut =
    "这个桌面无法让 Davezor 的窗口停在全屏应用之上而不抢走键盘：休息前的提示卡片、倒计时、"
    "暗屏提醒和小提示都不会出现，以免打断你的输入；休息画面照常出现，但你切换到别的窗口后，"
    "它拿不回键盘。";

// For X11 windows under Weston: the small windows are hidden beneath full-screen applications, and
// the break screen is not.
const char* const smallWindowsUnderFullScreen =
    "这个桌面会把 Davezor 的小窗口压在全屏应用之下：全屏时休息前的提示卡片、倒计时、"
    "暗屏提醒和小提示都看不到；休息画面以全屏窗口照常出现。";

// Idle time from the desktop's D-Bus services, named as it stands.
std::string dbusIdleName(const DBusIdleTime& idle) {
    // The exact text "none" matters: the description compares against it to decide whether typing
    // has a source too. "probing" still counts as one.
    switch (idle.service()) {
        case DBusIdleTime::Service::mutter:
            if (!idle.hasAnswer()) return "probing";
            return idle.watching() ? "org.gnome.Mutter.IdleMonitor (watches)"
                                   : "org.gnome.Mutter.IdleMonitor (asked)";
        case DBusIdleTime::Service::screenSaver:
            return idle.hasAnswer() ? "org.freedesktop.ScreenSaver" : "probing";
        case DBusIdleTime::Service::probing:
            return "probing";
        case DBusIdleTime::Service::none:
            break;
    }
    return "none";
}

// A non-empty DAVEZOR_ACTIVITY_BACKEND wins over the detected server and is returned unchecked;
// makeActivityBackends turns unknown values into "none".
std::string backendKind(const DesktopSession& session, const Environment& env) {
    if (auto forced = env("DAVEZOR_ACTIVITY_BACKEND"); forced && !forced->empty()) return *forced;
    return DesktopSession::name(session.server);
}

// The protocols of the compositor that the program uses, as `status` names them.
std::vector<std::string> capabilitiesOf(const WaylandConnection& wl) {
    std::vector<std::string> out;
    // desktopLimits looks for the layer shell in the resulting list, so dropping that name here
    // would make each compositor seem to lack it. The order is this list's, not the compositor's.
    for (const char* used :
         {"zwlr_layer_shell_v1", "zwlr_foreign_toplevel_manager_v1", "ext_idle_notifier_v1",
          "org_kde_kwin_idle", "zxdg_output_manager_v1"}) {
        const auto& all = wl.interfaces();
        if (std::find(all.begin(), all.end(), used) != all.end()) out.emplace_back(used);
    }
    return out;
}

// KWin lists its windows to no other program, but runs scripts that report them.
std::shared_ptr<KWinActiveWindow> kwinActiveWindow(const QDBusConnection& bus,
                                                   std::shared_ptr<DesktopCatalog> catalog,
                                                   std::shared_ptr<const IdentityResolver> resolver,
                                                   const Environment& env, SystemLog* log) {
    const auto runtime = env("XDG_RUNTIME_DIR");
    // The script needs a folder to be written to and a KWin on the bus to run it. Null sends the
    // caller on to the desktop's inhibitions.
    if (!runtime || runtime->empty() || !KWinActiveWindow::present(bus, QStringLiteral("org.kde.KWin"))) {
        return nullptr;
    }
    KWinActiveWindow::Setup setup;
    setup.bus = bus;
    setup.scriptFolder = *runtime;
    setup.resolver = std::move(resolver);
    setup.log = log;
    return std::make_shared<KWinActiveWindow>(setup, std::move(catalog));
}

}  // namespace

// Returns at most one text, and limits on window placement come before those on watching. Pass the
// session held by ActivityBackends, since its capabilities and family are completed while the
// backends are made.
std::string desktopLimits(const ActivitySources& sources, const DesktopSession& session,
                          bool qtOnWayland) {
    const auto& offered = session.capabilities;
    const bool layerShell =
        std::find(offered.begin(), offered.end(), "zwlr_layer_shell_v1") != offered.end();
    if (qtOnWayland && !layerShell) return smallWindowsLeftOut;
    if (!qtOnWayland && session.xwayland() && session.family == DesktopSession::Family::weston) {
        return smallWindowsUnderFullScreen;
    }
    return sources.limits;
}

ActivityBackends makeActivityBackends(const ActivityOptions& options) {
    // Captures the log pointer alone, and a null log makes it do nothing.
    const auto fallback = [log = options.log](const std::string& what) {
        if (log != nullptr) log->write(LogLevel::debug, "activity", what);
    };
    ActivityBackends out;
    out.session = options.session ? *options.session : DesktopSession::fromEnvironment(options.env);
    out.kind = backendKind(out.session, options.env);
    // "wayland-dbus" is Wayland with the compositor connection left out: `wl` stays null below, so
    // windows and idle time must come from D-Bus.
    const bool dbusOnly = out.kind == "wayland-dbus";
    if (dbusOnly) out.kind = "wayland";
    // "off" and "none" both skip the branches below, but "none" still scans processes and follows
    // the microphone, players and power events. A mistyped "x12" ends up as "none".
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

    ActivitySources named{"none", "none", "none", "none", ""};
    std::function<ActivitySources()> describe;
    if (out.kind == "x11") {
        auto x = X11Connection::open(out.session.x11Display);
        if (x) {
            auto windows = std::make_shared<X11Windows>(x, catalog, resolver);
            out.displayEvents = std::make_shared<X11DisplayEvents>(windows);
            parts.windows = windows;
            std::shared_ptr<X11InputActivity> input = X11InputActivity::create(x);
            std::shared_ptr<X11IdleTime> idle = X11IdleTime::create(x, input);
            out.idleTime = idle;
            named = {idle && idle->usesAlarms() ? "XSync IDLETIME alarms" : "XScreenSaver",
                     "idle time", "EWMH _NET_ACTIVE_WINDOW", "EWMH window list", ""};
            if (input) {
                out.inputActivity = input;
                named.typing = "XInput2 raw events";
            } else {
                out.inputActivity = std::make_shared<IdleStandsInForTyping>(standIn(idle));
                fallback("no XInput2 raw events: typing is read from the idle time");
            }
        } else {
            out.kind = "none";
            fallback("cannot open the X display: nothing is watched");
        }
    } else if (out.kind == "wayland") {
        // What the compositor offers decides, once; the desktop's D-Bus services fill in.
        std::shared_ptr<WaylandConnection> wl;
        if (!dbusOnly) wl = WaylandConnection::open(out.session.waylandDisplay);
        if (wl) {
            out.session.capabilities = capabilitiesOf(*wl);
            // Searched in the full interface list because capabilitiesOf leaves this name out. A
            // family already recognised is kept.
            const auto& all = wl->interfaces();
            if (out.session.family == DesktopSession::Family::other &&
                std::find(all.begin(), all.end(), "weston_desktop_shell") != all.end()) {
                out.session.family = DesktopSession::Family::weston;
            }
        }
        // gnome-session's inhibitors: a full-screen stand-in where no window list exists,
        // and the moments Mutter's idle watches are held back.
        auto inhibitors = std::make_shared<GnomeSessionInhibitors>(session);
        std::shared_ptr<PlasmaFullScreen> plasma;
        std::shared_ptr<KWinActiveWindow> kwinScript;
        // From best to weakest: the compositor's own window list, then KWin's script, then
        // inhibitions, which only hint at a full-screen application.
        if (wl && wl->offersToplevels()) {
            parts.windows = std::make_shared<WaylandToplevels>(wl, catalog, own.identifier);
            named.frontApplication = named.fullScreen = "zwlr_foreign_toplevel_manager_v1";
        } else if ((kwinScript = kwinActiveWindow(session, catalog, resolver, options.env,
                                                  options.log))) {
            parts.windows = kwinScript;
            named.frontApplication = named.fullScreen = "KWin script (org.kde.KWin /Scripting)";
            fallback("no zwlr_foreign_toplevel_manager_v1: windows from a KWin script");
        } else {
            fallback(
                "no zwlr_foreign_toplevel_manager_v1 and no KWin: full screen from the desktop's "
                "inhibitions");
            plasma = std::make_shared<PlasmaFullScreen>(session);
            parts.windows = std::make_shared<DesktopFullScreen>(plasma, inhibitors);
            named.frontApplication = named.fullScreen = plasmaInhibitedSource;
        }
        std::shared_ptr<DBusIdleTime> dbusIdle;
        if (wl && wl->idleProtocol() != WaylandConnection::IdleProtocol::none) {
            const std::string protocol = WaylandConnection::name(wl->idleProtocol());
            out.idleTime = std::make_shared<WaylandIdleTime>(wl);
            out.inputActivity = std::make_shared<WaylandTyping>(wl, options.typingGrace);
            named.idle = protocol;
            named.typing = protocol + " (grace timeout)";
        } else {
            fallback("no Wayland idle protocol: idle time from the desktop's D-Bus services");
            // Held weakly, so the idle source does not keep the inhibitors alive; once they are
            // gone the answer is false.
            dbusIdle = std::make_shared<DBusIdleTime>(
                session,
                [weak = std::weak_ptr<GnomeSessionInhibitors>(inhibitors)] {
                    auto held = weak.lock();
                    return held && held->idleInhibited();
                },
                options.steadyClock ? *options.steadyClock : SteadyClock::instance());
            out.idleTime = dbusIdle;
            out.inputActivity = std::make_shared<IdleStandsInForTyping>(standIn(dbusIdle));
        }
        // `named` is copied here, so every change to it must come earlier. The script is weak, so
        // that describing it does not prolong its life; the state suffix is left out when there is
        // none.
        describe = [dbusIdle, inhibitors, plasma, weakScript = std::weak_ptr(kwinScript), named] {
            ActivitySources s = named;
            if (const auto script = weakScript.lock()) {
                const char* state = script->reporting() ? " (reporting)" : " (loaded, no report yet)";
                s.frontApplication += state;
                s.fullScreen += state;
            }
            // `plasma` is set just in the inhibition branch, so a real window list keeps its
            // names. Presence is asked at each call.
            if (plasma && inhibitors->present()) {
                s.frontApplication = "none";
                s.fullScreen = gnomeInhibitorsSource;
                s.limits = gnomeLimits;
            }
            if (dbusIdle) {
                s.idle = dbusIdleName(*dbusIdle);
                s.typing = s.idle == "none" ? "none" : "idle time";
            }
            return s;
        };
    }
    // X11, "none" and "off" have nothing that changes later, so a fixed copy serves.
    if (!describe) describe = [named] { return named; };
    out.sources = std::move(describe);
    // Has to follow the branches, since each of these fills only what they left null.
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
    // `parts` is consumed here. Its window source is null for "none" and "off", and with "off" so
    // are the processes, microphone and players, so LinuxSystemActivity has to cope with missing
    // parts.
    out.systemActivity = std::make_shared<LinuxSystemActivity>(std::move(parts));
    return out;
}

}  // namespace davezor
