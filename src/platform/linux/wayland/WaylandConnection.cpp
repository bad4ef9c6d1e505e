#include "platform/linux/wayland/WaylandConnection.h"

#include <wayland-client.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace davezor {

struct WaylandConnection::Output {
    std::uint32_t globalId = 0;
    wl_output* output = nullptr;
    std::string name;
};

namespace {

void ignoreGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void ignoreMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void ignoreDone(void*, wl_output*) {}
void ignoreScale(void*, wl_output*, int32_t) {}
void ignoreDescription(void*, wl_output*, const char*) {}

}  // namespace

std::shared_ptr<WaylandConnection> WaylandConnection::open(const std::string& displayName) {
    wl_display* display = wl_display_connect(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return nullptr;
    std::shared_ptr<WaylandConnection> c(new WaylandConnection(display));
    // Two round trips: one for the globals, one for what the bound ones tell at once
    // (output names), so that everything is known on return. Local and quick.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return nullptr;
    c->notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(c->notifier_.get(), &QSocketNotifier::activated, c->notifier_.get(),
                     [raw = c.get()] { raw->readEvents(); });
    return c;
}

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
    static const wl_registry_listener listener{
        [](void* data, wl_registry* registry, uint32_t id, const char* interface,
           uint32_t version) {
            static_cast<WaylandConnection*>(data)->bindGlobal(registry, id, interface, version);
        },
        [](void* data, wl_registry*, uint32_t id) {
            auto* self = static_cast<WaylandConnection*>(data);
            auto& outs = self->outputs_;
            outs.erase(std::remove_if(outs.begin(), outs.end(),
                                      [id](const auto& o) {
                                          if (o->globalId != id) return false;
                                          wl_output_destroy(o->output);
                                          return true;
                                      }),
                       outs.end());
        }};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
}

WaylandConnection::~WaylandConnection() {
    notifier_.reset();
    if (alive_) {
        for (auto& o : outputs_) wl_output_destroy(o->output);
        if (toplevels_) zwlr_foreign_toplevel_manager_v1_destroy(toplevels_);
        if (extIdle_) ext_idle_notifier_v1_destroy(extIdle_);
        if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
        if (seat_) wl_seat_destroy(seat_);
        if (registry_) wl_registry_destroy(registry_);
        wl_display_flush(display_);
    }
    wl_display_disconnect(display_);
}

void WaylandConnection::bindGlobal(wl_registry* registry, std::uint32_t id, const char* interface,
                                   std::uint32_t version) {
    interfaces_.emplace_back(interface);
    const auto is = [interface](const wl_interface& i) {
        return std::strcmp(interface, i.name) == 0;
    };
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
        toplevelsId_ = id;
        toplevelsVersion_ = version;
    } else if (is(wl_output_interface)) {
        static const wl_output_listener listener{ignoreGeometry,
                                                 ignoreMode,
                                                 ignoreDone,
                                                 ignoreScale,
                                                 [](void* data, wl_output*, const char* name) {
                                                     static_cast<Output*>(data)->name =
                                                         name ? name : "";
                                                 },
                                                 ignoreDescription};
        auto out = std::make_unique<Output>();
        out->globalId = id;
        // Version 4 names the output.
        out->output = static_cast<wl_output*>(bind(wl_output_interface, 4));
        wl_output_add_listener(out->output, &listener, out.get());
        outputs_.push_back(std::move(out));
    }
}

void WaylandConnection::readEvents() {
    if (!alive_) return;
    if (wl_display_dispatch(display_) < 0) {
        alive_ = false;
        notifier_->setEnabled(false);
        if (lost_) lost_();
    }
}

void WaylandConnection::flush() {
    if (alive_) wl_display_flush(display_);
}

zwlr_foreign_toplevel_manager_v1* WaylandConnection::toplevelManager() {
    if (!toplevels_ && toplevelsId_ != 0 && alive_) {
        // Version 2 brought the fullscreen state, 3 the parent event.
        toplevels_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry_, toplevelsId_, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min<std::uint32_t>(toplevelsVersion_, 3)));
    }
    return toplevels_;
}

WaylandConnection::IdleProtocol WaylandConnection::idleProtocol() const {
    if (!seat_) return IdleProtocol::none;
    if (extIdle_) return IdleProtocol::extIdleNotifier;
    if (kdeIdle_) return IdleProtocol::kdeIdle;
    return IdleProtocol::none;
}

std::string WaylandConnection::outputName(const wl_output* output) const {
    for (const auto& o : outputs_) {
        if (o->output == output) return o->name;
    }
    return {};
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
