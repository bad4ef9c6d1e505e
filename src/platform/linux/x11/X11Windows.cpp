#include "platform/linux/x11/X11Windows.h"

#include <xcb/randr.h>
#include <xcb/res.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <utility>

namespace davezor {

namespace {

constexpr std::uint32_t clientEventMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

template <class T>
struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// WM_CLASS: two NUL-terminated strings, the instance and the class.
std::optional<WindowClass> parseWindowClass(xcb_get_property_reply_t* raw) {
    Reply<xcb_get_property_reply_t> r(raw);
    if (!r || r->format != 8 || xcb_get_property_value_length(r.p) <= 0) return std::nullopt;
    const char* data = static_cast<const char*>(xcb_get_property_value(r.p));
    const std::string value(data, static_cast<std::size_t>(xcb_get_property_value_length(r.p)));
    const auto nul = value.find('\0');
    WindowClass out;
    out.instance = value.substr(0, nul);
    if (nul != std::string::npos) {
        out.className = value.substr(nul + 1);
        if (const auto end = out.className.find('\0'); end != std::string::npos) {
            out.className.erase(end);
        }
    }
    return out;
}

// The pid the X server knows for the client that made a window; 0 when it knows none.
std::int32_t clientPid(xcb_connection_t* c, xcb_res_query_client_ids_cookie_t cookie) {
    Reply<xcb_res_query_client_ids_reply_t> r(xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!r) return 0;  // a remote client, or the window is gone
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.p); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0 ||
            xcb_res_client_id_value_value_length(it.data) < 1) {
            continue;
        }
        const std::uint32_t pid = xcb_res_client_id_value_value(it.data)[0];
        if (pid > 0 && pid <= static_cast<std::uint32_t>(INT32_MAX)) {
            return static_cast<std::int32_t>(pid);
        }
    }
    return 0;
}

}  // namespace

bool coversDisplay(const Rect& w, const std::vector<Rect>& displays) {
    return std::any_of(displays.begin(), displays.end(), [&](const Rect& d) {
        return std::abs(w.x - d.x) < 2.0 && std::abs(w.y - d.y) < 2.0 &&
               std::abs(w.width - d.width) < 2.0 && std::abs(w.height - d.height) < 2.0;
    });
}

X11Windows::X11Windows(std::shared_ptr<X11Connection> x, std::shared_ptr<DesktopCatalog> catalog,
                       std::shared_ptr<const IdentityResolver> resolver)
    : x_(std::move(x)), catalog_(std::move(catalog)), resolver_(std::move(resolver)) {
    wmStateFullScreen_ = x_->ewmh()._NET_WM_STATE_FULLSCREEN;
    wmStateHidden_ = x_->ewmh()._NET_WM_STATE_HIDDEN;
    typeNormal_ = x_->ewmh()._NET_WM_WINDOW_TYPE_NORMAL;

    const std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_->raw(), x_->root(), XCB_CW_EVENT_MASK, &rootMask);

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x_->raw(), &xcb_randr_id);
    if (ext != nullptr && ext->present != 0) {
        Reply<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(
            x_->raw(), xcb_randr_query_version(x_->raw(), 1, 5), nullptr));
        if (v && (v->major_version > 1 || v->minor_version >= 5)) {
            haveRandr_ = true;
            randrEvent_ = ext->first_event;
            xcb_randr_select_input(x_->raw(), x_->root(),
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }

    ext = xcb_get_extension_data(x_->raw(), &xcb_res_id);
    if (ext != nullptr && ext->present != 0) {
        Reply<xcb_res_query_version_reply_t> v(xcb_res_query_version_reply(
            x_->raw(), xcb_res_query_version(x_->raw(), 1, 2), nullptr));
        haveRes_ = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }

    handlerId_ = x_->addHandler([this](const xcb_generic_event_t& ev) { handle(ev); });
    hookId_ = x_->addHook([this] { flushPending(); });

    clientsPending_ = activePending_ = monitorsPending_ = true;
    flushPending();
    x_->dispatch();
}

X11Windows::~X11Windows() {
    x_->remove(handlerId_);
    x_->remove(hookId_);
}

void X11Windows::handle(const xcb_generic_event_t& ev) {
    const std::uint8_t type = ev.response_type & 0x7f;
    if (haveRandr_ && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                       type == randrEvent_ + XCB_RANDR_NOTIFY)) {
        monitorsPending_ = true;
        return;
    }
    switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
            auto& ewmh = x_->ewmh();
            if (e.window == x_->root()) {
                if (e.atom == ewmh._NET_ACTIVE_WINDOW) activePending_ = true;
                if (e.atom == ewmh._NET_CLIENT_LIST || e.atom == ewmh._NET_CLIENT_LIST_STACKING ||
                    e.atom == ewmh._NET_SUPPORTING_WM_CHECK) {
                    clientsPending_ = true;
                }
                return;
            }
            auto it = windows_.find(e.window);
            if (it == windows_.end()) return;
            if (e.atom == ewmh._NET_FRAME_EXTENTS) {
                it->second.dirty |= geometry;
            } else if (e.atom == ewmh._NET_WM_STATE || e.atom == ewmh._NET_WM_PID ||
                       e.atom == ewmh._NET_WM_WINDOW_TYPE || e.atom == XCB_ATOM_WM_CLASS) {
                it->second.dirty |= properties;
            }
            return;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(ev);
            if (e.window == x_->root()) {
                if (!haveRandr_) monitorsPending_ = true;
                return;
            }
            if (auto it = windows_.find(e.window); it != windows_.end()) {
                it->second.dirty |= geometry;
            }
            return;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            // Both events start with the same fields; `window` is the one mapped.
            const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(ev);
            if (auto it = windows_.find(e.window); it != windows_.end()) {
                it->second.dirty |= mapping | geometry;
            }
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev);
            if (auto it = windows_.find(e.window); it != windows_.end()) {
                it->second.gone = true;
                it->second.viewable = false;
                clientsPending_ = true;
            }
            return;
        }
        default:
            return;
    }
}

void X11Windows::flushPending() {
    const bool clientsChanged = clientsPending_;
    if (clientsPending_) {
        clientsPending_ = false;
        readClientList();
    }
    if (activePending_) {
        activePending_ = false;
        readActive();
    }
    if (monitorsPending_) {
        monitorsPending_ = false;
        readMonitors();
    }
    const bool classesChanged = refreshWindows();
    if (clientsChanged || classesChanged) this->clientsChanged();
}

void X11Windows::track(xcb_window_t w) {
    if (w == XCB_WINDOW_NONE || windows_.contains(w)) return;
    xcb_change_window_attributes(x_->raw(), w, XCB_CW_EVENT_MASK, &clientEventMask);
    Window& t = windows_[w];
    t.dirty = geometry | properties | mapping;
}

void X11Windows::readClientList() {
    auto& ewmh = x_->ewmh();
    xcb_ewmh_get_windows_reply_t list{};
    clients_.clear();
    if (xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &list, nullptr)) {
        clients_.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    stacking_.clear();
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, 0),
                                                &list, nullptr)) {
        stacking_.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    } else {
        stacking_ = clients_;  // no stacking order published: mapping order stands in
    }
    std::unordered_set<xcb_window_t> keep(clients_.begin(), clients_.end());
    keep.insert(stacking_.begin(), stacking_.end());
    keep.insert(active_);
    std::erase_if(windows_,
                  [&](const auto& kv) { return !keep.contains(kv.first) || kv.second.gone; });
    for (xcb_window_t w : keep) track(w);
}

void X11Windows::readActive() {
    auto& ewmh = x_->ewmh();
    xcb_window_t active = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, 0), &active,
                                          nullptr)) {
        active = XCB_WINDOW_NONE;
    }
    if (active == active_) return;
    const xcb_window_t previous = active_;
    active_ = active;
    // The active window is followed even when it is not a managed client.
    if (previous != XCB_WINDOW_NONE &&
        std::find(clients_.begin(), clients_.end(), previous) == clients_.end() &&
        std::find(stacking_.begin(), stacking_.end(), previous) == stacking_.end()) {
        windows_.erase(previous);
    }
    track(active_);
}

void X11Windows::readMonitors() {
    std::vector<Rect> found;
    bool listed = false;  // with RandR, no active monitor means no display at all
    if (haveRandr_) {
        Reply<xcb_randr_get_monitors_reply_t> r(xcb_randr_get_monitors_reply(
            x_->raw(), xcb_randr_get_monitors(x_->raw(), x_->root(), 1), nullptr));
        if (r) {
            listed = true;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.p); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const auto& m = *it.data;
                if (m.width > 0 && m.height > 0) {
                    found.push_back({double(m.x), double(m.y), double(m.width), double(m.height)});
                }
            }
        }
    }
    if (!listed) {
        Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(x_->raw(), xcb_get_geometry(x_->raw(), x_->root()), nullptr));
        if (g && g->width > 0 && g->height > 0) {
            found.push_back({0, 0, double(g->width), double(g->height)});
        }
    }
    if (found == displays_) return;
    displays_ = std::move(found);
    if (displaysChanged_) displaysChanged_();
}

bool X11Windows::refreshWindows() {
    // All requests first, then all replies: one wait for the whole batch.
    struct Pending {
        xcb_window_t w;
        unsigned dirty;
        xcb_get_property_cookie_t pid, wmClass, type, state, extents;
        xcb_res_query_client_ids_cookie_t clientIds;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Pending> pending;
    bool classesChanged = false;
    auto& ewmh = x_->ewmh();
    xcb_connection_t* c = x_->raw();
    for (auto& [w, t] : windows_) {
        if (t.dirty == 0 || t.gone) continue;
        Pending p{};
        p.w = w;
        p.dirty = std::exchange(t.dirty, 0);
        if (p.dirty & properties) {
            p.pid = xcb_ewmh_get_wm_pid(&ewmh, w);
            if (haveRes_) {
                const xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                p.clientIds = xcb_res_query_client_ids(c, 1, &spec);
            }
            p.wmClass =
                xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
            p.type = xcb_ewmh_get_wm_window_type(&ewmh, w);
            p.state = xcb_ewmh_get_wm_state(&ewmh, w);
        }
        if (p.dirty & mapping) p.attributes = xcb_get_window_attributes(c, w);
        if (p.dirty & geometry) {
            p.extents = xcb_ewmh_get_frame_extents(&ewmh, w);
            p.geometry = xcb_get_geometry(c, w);
            p.origin = xcb_translate_coordinates(c, w, x_->root(), 0, 0);
        }
        pending.push_back(p);
    }
    for (const Pending& p : pending) {
        Window& t = windows_[p.w];
        if (p.dirty & properties) {
            std::uint32_t pid = 0;
            t.pid = xcb_ewmh_get_wm_pid_reply(&ewmh, p.pid, &pid, nullptr)
                        ? static_cast<std::int32_t>(pid)
                        : 0;
            // The server's word beats the window's: a sandbox's pid is not ours to look up.
            if (haveRes_) {
                if (const std::int32_t real = clientPid(c, p.clientIds); real > 0) t.pid = real;
            }
            const auto oldClass = t.wmClass;
            t.wmClass = parseWindowClass(xcb_get_property_reply(c, p.wmClass, nullptr));
            xcb_ewmh_get_atoms_reply_t atoms{};
            if (xcb_ewmh_get_wm_window_type_reply(&ewmh, p.type, &atoms, nullptr)) {
                t.normal = atoms.atoms_len == 0 ||
                           std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, typeNormal_) !=
                               atoms.atoms + atoms.atoms_len;
                xcb_ewmh_get_atoms_reply_wipe(&atoms);
            } else {
                t.normal = true;  // no type: a normal window
            }
            t.hidden = t.fullScreenState = false;
            if (xcb_ewmh_get_wm_state_reply(&ewmh, p.state, &atoms, nullptr)) {
                for (std::uint32_t i = 0; i < atoms.atoms_len; ++i) {
                    if (atoms.atoms[i] == wmStateHidden_) t.hidden = true;
                    if (atoms.atoms[i] == wmStateFullScreen_) t.fullScreenState = true;
                }
                xcb_ewmh_get_atoms_reply_wipe(&atoms);
            }
            t.identity.reset();
            t.identityGeneration = UINT64_MAX;
            if (oldClass != t.wmClass) classesChanged = true;
        }
        if (p.dirty & mapping) {
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, p.attributes, nullptr));
            if (a) {
                t.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            } else {
                t.gone = true;
                t.viewable = false;
            }
        }
        if (p.dirty & geometry) {
            xcb_ewmh_get_extents_reply_t ex{};
            if (xcb_ewmh_get_frame_extents_reply(&ewmh, p.extents, &ex, nullptr)) {
                t.extents[0] = ex.left;
                t.extents[1] = ex.right;
                t.extents[2] = ex.top;
                t.extents[3] = ex.bottom;
            } else {
                std::fill(std::begin(t.extents), std::end(t.extents), 0u);
            }
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, p.geometry, nullptr));
            Reply<xcb_translate_coordinates_reply_t> o(
                xcb_translate_coordinates_reply(c, p.origin, nullptr));
            if (g && o) {
                t.client = {double(o->dst_x), double(o->dst_y), double(g->width),
                            double(g->height)};
            } else {
                t.gone = true;
                t.viewable = false;
            }
        }
    }
    return classesChanged;
}

Rect X11Windows::frameOf(const Window& w) const {
    return {w.client.x - w.extents[0], w.client.y - w.extents[2],
            w.client.width + w.extents[0] + w.extents[1],
            w.client.height + w.extents[2] + w.extents[3]};
}

const std::optional<AppIdentity>& X11Windows::identityOf(const Window& w) const {
    const std::uint64_t generation = catalog_->generation();
    if (w.identityGeneration != generation) {
        w.identity = resolver_->resolve(w.pid, w.wmClass, *catalog_->current());
        w.identityGeneration = generation;
    }
    return w.identity;
}

std::optional<ApplicationInfo> X11Windows::frontmost() const {
    if (active_ == XCB_WINDOW_NONE) return std::nullopt;
    const auto it = windows_.find(active_);
    if (it == windows_.end() || it->second.gone) return std::nullopt;
    const auto& id = identityOf(it->second);
    if (!id && it->second.pid <= 0) return std::nullopt;
    ApplicationInfo info;
    info.processIdentifier = it->second.pid;
    if (id) {
        info.bundleIdentifier = id->identifier;
        info.localizedName = id->name;
    }
    return info;
}

bool X11Windows::isFullScreen(std::int32_t pid) const {
    if (pid <= 0 || displays_.empty()) return false;
    if (auto it = windows_.find(active_); it != windows_.end() && it->second.pid == pid &&
                                          it->second.fullScreenState && it->second.viewable) {
        return true;
    }
    for (auto w = stacking_.rbegin(); w != stacking_.rend(); ++w) {
        const auto it = windows_.find(*w);
        if (it == windows_.end()) continue;
        const Window& t = it->second;
        if (t.pid != pid || t.gone || !t.viewable || t.hidden || !t.normal) continue;
        const Rect frame = frameOf(t);
        if (frame.width <= 0 || frame.height <= 0) continue;
        return coversDisplay(frame, displays_);  // the front-most such window decides
    }
    return false;
}

WindowPlace X11Windows::frontPlace() const {
    const auto it = windows_.find(active_);
    if (it == windows_.end() || it->second.gone || !it->second.viewable) return {};
    const Rect f = frameOf(it->second);
    if (f.width <= 0 || f.height <= 0) return {};
    WindowPlace place;
    place.frame = ScreenRect{static_cast<int>(f.x), static_cast<int>(f.y),
                             static_cast<int>(f.width), static_cast<int>(f.height)};
    return place;
}

std::vector<ApplicationInfo> X11Windows::applicationsWithWindows() const {
    std::vector<ApplicationInfo> out;
    std::unordered_set<std::string> seen;
    for (xcb_window_t w : clients_) {
        const auto it = windows_.find(w);
        if (it == windows_.end() || it->second.gone || !it->second.normal) continue;
        if (it->second.pid == resolver_->own().pid) continue;
        const auto& id = identityOf(it->second);
        if (!id || !seen.insert(id->identifier).second) continue;
        out.push_back({id->identifier, id->name, it->second.pid, false});
    }
    return out;
}

std::unordered_map<std::int32_t, WindowClass> X11Windows::windowClasses() const {
    std::unordered_map<std::int32_t, WindowClass> out;
    for (xcb_window_t w : clients_) {
        const auto it = windows_.find(w);
        if (it == windows_.end() || it->second.pid <= 0 || !it->second.wmClass) continue;
        out.emplace(it->second.pid, *it->second.wmClass);
    }
    return out;
}

}  // namespace davezor
