#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScreenRect.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_output;
struct ext_idle_notifier_v1;
struct org_kde_kwin_idle;
struct zxdg_output_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;

class QSocketNotifier;

namespace davezor {

// Davezor's own connection to the Wayland compositor, for what the desktop tells no
// window: when the user went idle, and which toplevels exist in which state. Events are
// read on the main thread, from the Qt event loop, when the socket has something.
// The globals are collected once when connecting; what the compositor does not offer is
// null for good.
class WaylandConnection {
public:
    // Which of the idle protocols the compositor offers, most capable first.
    enum class IdleProtocol { extIdleNotifier, kdeIdle, none };

    // Connects to `displayName` (a socket name or path; empty: wayland-0). Null when no
    // compositor answers.
    static std::shared_ptr<WaylandConnection> open(const std::string& displayName);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* display() const { return display_; }
    wl_seat* seat() const { return seat_; }
    IdleProtocol idleProtocol() const;
    ext_idle_notifier_v1* extIdleNotifier() const { return extIdle_; }
    org_kde_kwin_idle* kdeIdle() const { return kdeIdle_; }
    bool offersToplevels() const { return toplevelsId_ != 0; }
    // Binds the toplevel list on first use: once bound, the compositor announces every
    // toplevel, and each announcement is an object someone must own.
    zwlr_foreign_toplevel_manager_v1* toplevelManager();
    // The name the compositor gives an output ("HEADLESS-1", "DP-2"); empty when it does
    // not say.
    std::string outputName(const wl_output* output) const;
    // Where an output lies in the compositor's logical space: as xdg-output tells, else from
    // wl_output (whose position wlroots leaves at 0,0); none before either is known.
    std::optional<ScreenRect> outputArea(const wl_output* output) const;
    // Interfaces the compositor advertised, for diagnostics.
    const std::vector<std::string>& interfaces() const { return interfaces_; }

    // Sends what was queued; call after making requests.
    void flush();
    // False once the compositor went away; every object of it is then dead.
    bool alive() const { return alive_; }
    // Called once when the connection breaks.
    void setLost(std::function<void()> f) { lost_ = std::move(f); }

    static const char* name(IdleProtocol p);

    struct Output;

private:
    explicit WaylandConnection(wl_display* display);
    void readEvents();
    void bindGlobal(wl_registry* registry, std::uint32_t id, const char* interface,
                    std::uint32_t version);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* extIdle_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
    std::uint32_t toplevelsId_ = 0;
    std::uint32_t toplevelsVersion_ = 0;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::string> interfaces_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool alive_ = true;
    std::function<void()> lost_;
};

}  // namespace davezor
