/*
 * Connects to the compositor, collects its globals from registry events and keeps the position,
 * size and name of its outputs. open() drives the order: the constructor registers the registry
 * listener, the round trips run bindGlobal() and the output listeners, and then a socket notifier
 * hands later events to readEvents(). The listeners stay in place, so outputs that come or go
 * later still update outputs_. When dispatching fails, alive_ turns false for good, which stops
 * further reads, flushes and bindings.
 */
#include "platform/linux/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace davezor {

// One bound output and what its events have told so far. Listeners hold its address, so it lives
// behind a unique_ptr: growing outputs_ moves the pointers, not the outputs.
struct WaylandConnection::Output {
    std::uint32_t globalId = 0;
    wl_output* output = nullptr;
    std::string name;
    std::int32_t x = 0, y = 0, transform = 0, width = 0, height = 0, scale = 1;
    // Where the compositor's logical space puts it (xdg-output), when it says.
    zxdg_output_v1* xdg = nullptr;
    // Empty until the first done event; outputArea() uses the wl_output values until then.
    std::optional<ScreenRect> logical;
    // Position and size come in separate events and are gathered here, so that `logical` never
    // shows a half-finished update.
    ScreenRect pendingLogical;
};

namespace {

void destroyOutput(WaylandConnection::Output& o) {
    if (o.xdg) zxdg_output_v1_destroy(o.xdg);
    wl_output_destroy(o.output);
}

// The manager and the outputs may be announced in either order, so bindGlobal() calls this both
// for a new output and, once the manager appears, for the outputs already there. An output without
// a manager yet, or with its xdg object already made, is left as it is.
void describe(zxdg_output_manager_v1* manager, WaylandConnection::Output& o) {
    if (!manager || o.xdg) return;
    // libwayland keeps the pointer to the listener rather than a copy, hence static. The lambdas
    // capture nothing, as they must convert to C function pointers; the output comes in through
    // `data`.
    static const zxdg_output_v1_listener listener{
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* out = static_cast<WaylandConnection::Output*>(data);
            out->pendingLogical.x = x;
            out->pendingLogical.y = y;
        },
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            auto* out = static_cast<WaylandConnection::Output*>(data);
            out->pendingLogical.width = width;
            out->pendingLogical.height = height;
        },
        [](void* data, zxdg_output_v1*) {
            auto* out = static_cast<WaylandConnection::Output*>(data);
            out->logical = out->pendingLogical;
        }};
    o.xdg = zxdg_output_manager_v1_get_xdg_output(manager, o.output);
    zxdg_output_v1_add_listener(o.xdg, &listener, &o);
}

}  // namespace

namespace {

void ignoreDone(void*, wl_output*) {}
void ignoreDescription(void*, wl_output*, const char*) {}

}  // namespace

// On a failed round trip the early return drops the last reference, and the destructor disconnects
// the display.
std::shared_ptr<WaylandConnection> WaylandConnection::open(const std::string& displayName) {
    wl_display* display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return nullptr;
    std::shared_ptr<WaylandConnection> c(new WaylandConnection(display));
    // Two round trips: one for the globals, one for what the bound ones tell at once
    // (output names), so that everything is known on return. Local and quick.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return nullptr;
    c->notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    // Captures a raw pointer because a shared one would let the connection own itself through its
    // notifier and never be destroyed. The notifier is a member, so the callback cannot outlive
    // the object.
    QObject::connect(c->notifier_.get(), &QSocketNotifier::activated, c->notifier_.get(),
                     [raw = c.get()] { raw->readEvents(); });
    return c;
}

// Only queues the registry request; no listener runs until open() makes its round trips.
WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    static const wl_registry_listener listener{
        [](void* data, wl_registry* registry, uint32_t id, const char* interface,
           uint32_t version) {
            static_cast<WaylandConnection*>(data)->bindGlobal(registry, id, interface, version);
        },
        [](void* data, wl_registry*, uint32_t id) {
            auto* self = static_cast<WaylandConnection*>(data);
            auto& outs = self->outputs_;
            // Destroying inside the predicate works because remove_if tests each element exactly
            // once. The proxies have to go before erase frees the Output their listeners point to.
            outs.erase(std::remove_if(outs.begin(), outs.end(),
                                      [id](const auto& o) {
                                          if (o->globalId != id) return false;
                                          destroyOutput(*o);
                                          return true;
                                      }),
                       outs.end());
        }};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
}

WaylandConnection::~WaylandConnection() {
    // The notifier watches the display's socket, so it goes before disconnecting closes that
    // descriptor.
    notifier_.reset();
    if (alive_) {
        for (auto& o : outputs_) destroyOutput(*o);
        if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
        if (toplevels_) zwlr_foreign_toplevel_manager_v1_destroy(toplevels_);
        if (extIdle_) ext_idle_notifier_v1_destroy(extIdle_);
        if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
        if (seat_) wl_seat_destroy(seat_);
        if (registry_) wl_registry_destroy(registry_);
        // Some of the destroy calls above only queue a request; this sends them before the
        // disconnect.
        wl_display_flush(display_);
    }
    wl_display_disconnect(display_);
}

void WaylandConnection::bindGlobal(wl_registry* registry, std::uint32_t id, const char* interface,
                                   std::uint32_t version) {
    // Recorded before any matching, so the list also holds interfaces that nothing here binds.
    interfaces_.emplace_back(interface);
    const auto is = [interface](const wl_interface& i) {
        return std::strcmp(interface, i.name) == 0;
    };
    // Binding above the advertised version is a protocol error, and binding above `highest` could
    // bring events the listener has no entry for. With a highest of 4, an advertised 3 binds 3 and
    // an advertised 6 binds 4.
    const auto bind = [&](const wl_interface& i, std::uint32_t highest) {
        return wl_registry_bind(registry, id, &i, std::min(version, highest));
    };
    if (is(wl_seat_interface) && !seat_) {
        // The first seat is the user's; nothing of it is read beyond its identity.
        seat_ = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
    } else if (is(ext_idle_notifier_v1_interface) && !extIdle_) {
        extIdle_ = static_cast<ext_idle_notifier_v1*>(bind(ext_idle_notifier_v1_interface, 1));
    } else if (is(org_kde_kwin_idle_interface) && !kdeIdle_) {
        kdeIdle_ = static_cast<org_kde_kwin_idle*>(bind(org_kde_kwin_idle_interface, 1));
    } else if (is(zwlr_foreign_toplevel_manager_v1_interface) && toplevelsId_ == 0) {
        // Only noted here, for toplevelManager() to bind later; an id of 0 stands for not offered.
        toplevelsId_ = id;
        toplevelsVersion_ = version;
    } else if (is(wl_output_interface)) {
        static const wl_output_listener listener{
            [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
               const char*, int32_t transform) {
                auto* o = static_cast<Output*>(data);
                o->x = x;
                o->y = y;
                o->transform = transform;
            },
            [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
                // An output may announce several modes; only the current one gives its size.
                if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
                auto* o = static_cast<Output*>(data);
                o->width = width;
                o->height = height;
            },
            ignoreDone,
            [](void* data, wl_output*, int32_t scale) {
                // outputArea() divides by the scale, so it is kept at 1 or more.
                static_cast<Output*>(data)->scale = scale > 0 ? scale : 1;
            },
            [](void* data, wl_output*, const char* name) {
                static_cast<Output*>(data)->name = name ? name : "";
            },
            ignoreDescription};
        auto out = std::make_unique<Output>();
        out->globalId = id;
        // Version 4 names the output.
        out->output = static_cast<wl_output*>(bind(wl_output_interface, 4));
        wl_output_add_listener(out->output, &listener, out.get());
        describe(xdgOutputs_, *out);
        outputs_.push_back(std::move(out));
    } else if (is(zxdg_output_manager_v1_interface) && !xdgOutputs_) {
        xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 1));
        for (auto& o : outputs_) describe(xdgOutputs_, *o);
    }
}

void WaylandConnection::readEvents() {
    if (!alive_) return;
    // Reads the socket and runs the listeners, so outputs_ may change during this call.
    if (wl_display_dispatch(display_) < 0) {
        alive_ = false;
        // A closed socket stays readable, and an enabled notifier would keep firing. Both steps
        // come before the callback, which therefore already sees alive() as false.
        notifier_->setEnabled(false);
        if (lost_) lost_();
    }
}

void WaylandConnection::flush() {
    if (alive_) wl_display_flush(display_);
}

// Null when the compositor does not offer the list, or when the connection broke before the first
// use. Later calls return the same object.
zwlr_foreign_toplevel_manager_v1* WaylandConnection::toplevelManager() {
    if (!toplevels_ && toplevelsId_ != 0 && alive_) {
        // Version 2 brought the fullscreen state, 3 the parent event.
        toplevels_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry_, toplevelsId_, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min<std::uint32_t>(toplevelsVersion_, 3)));
    }
    return toplevels_;
}

// Both protocols ask for idle times per seat, so without a seat neither is usable.
WaylandConnection::IdleProtocol WaylandConnection::idleProtocol() const {
    if (!seat_) return IdleProtocol::none;
    if (extIdle_) return IdleProtocol::extIdleNotifier;
    if (kdeIdle_) return IdleProtocol::kdeIdle;
    return IdleProtocol::none;
}

// Empty for an unknown output as well as for one whose name has not arrived.
std::string WaylandConnection::outputName(const wl_output* output) const {
    for (const auto& o : outputs_) {
        if (o->output == output) return o->name;
    }
    return {};
}

std::optional<ScreenRect> WaylandConnection::outputArea(const wl_output* output) const {
    for (const auto& o : outputs_) {
        if (o->output != output) continue;
        // A logical area without a positive width and height is passed over in favour of the
        // wl_output values.
        if (o->logical && o->logical->width > 0 && o->logical->height > 0) return o->logical;
        if (o->width <= 0 || o->height <= 0) return std::nullopt;
        // A quarter turn swaps the sides (transforms 1, 3, 5 and 7).
        const bool turned = (o->transform & 1) != 0;
        // A 3840x2160 mode with transform 1 and scale 2 gives 2160 / 2 = 1080 wide and 3840 / 2 =
        // 1920 high. The position is used as it came, without scaling.
        const int w = (turned ? o->height : o->width) / o->scale;
        const int h = (turned ? o->width : o->height) / o->scale;
        return ScreenRect{o->x, o->y, w, h};
    }
    return std::nullopt;
}

const char* WaylandConnection::name(IdleProtocol p) {
    switch (p) {
        case IdleProtocol::extIdleNotifier:
            return "ext_idle_notifier_v1";
        case IdleProtocol::kdeIdle:
            return "org_kde_kwin_idle";
        case IdleProtocol::none:
            break;
    }
    return "none";
}

}  // namespace davezor
