/*
 * Follows the compositor's toplevel list and answers questions about the front window, full screen
 * and running applications from it. The manager's listener makes one Toplevel per announced
 * handle; the handle's events fill its pending fields, and "done" turns them into the current ones
 * that queries read. activations_ numbers each activation, so activeToplevel() can choose the
 * latest. info() turns an app id into an application through the desktop catalog and caches the
 * result.
 */
#include "platform/linux/wayland/WaylandToplevels.h"

#include <wayland-client.h>

#include <algorithm>
#include <string_view>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace davezor {

// Tries the index by id, then by window class, then by executable, and the first hit wins. Without
// a hit the app id serves as both identifier and name.
AppIdentity identityFromAppId(const std::string& appId, const DesktopIndex& index) {
    std::string_view id = appId;
    constexpr std::string_view suffix = ".desktop";
    // "foo.desktop" is looked up as "foo". The strict comparison leaves an id that is just
    // ".desktop" alone, as it would otherwise become empty.
    if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix) {
        id.remove_suffix(suffix.size());
    }
    const DesktopEntry* entry = index.find(id);
    if (!entry) entry = index.matchClass(id);
    if (!entry) entry = index.matchExec(id);
    if (entry) return {entry->id, entry->name.empty() ? std::optional<std::string>{} : entry->name};
    // An empty app id gives an empty identifier, which info() reports as no identifier at all.
    return {std::string(id), id.empty() ? std::optional<std::string>{} : std::string(id)};
}

// One window of the compositor's list. Its address is the user data of the handle's listener, so
// it must stay put while the handle lives; toplevels_ holds it by unique_ptr and may grow freely.
struct WaylandToplevels::Toplevel {
    WaylandToplevels* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    // What the compositor sent since its last "done", and what holds as of that.
    std::string pendingAppId;
    std::vector<std::uint32_t> pendingStates;
    std::set<wl_output*> pendingOutputs;
    bool statesSent = false;

    std::string appId;
    bool activated = false;
    bool fullScreen = false;
    std::set<wl_output*> outputs;
    // The owner's activations_ count when this toplevel last became activated; 0 if it never was.
    std::uint64_t activatedOrder = 0;
    bool ready = false;  // a first "done" came
};

namespace {

using Toplevel = WaylandToplevels::Toplevel;

Toplevel* of(void* data) {
    return static_cast<Toplevel*>(data);
}

// The title is not used, but the slot needs a function: libwayland aborts when an event meets a
// null one.
void onTitle(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}

void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    of(data)->pendingAppId = appId ? appId : "";
}

// Outputs come as single enter and leave events, so this set carries over from one "done" to the
// next.
void onOutputEnter(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
    of(data)->pendingOutputs.insert(output);
}

void onOutputLeave(void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
    of(data)->pendingOutputs.erase(output);
}

void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
    auto* t = of(data);
    // Each state event brings the whole list, so the former one is dropped. An empty list means
    // that no state holds any more.
    t->pendingStates.clear();
    const auto* values = static_cast<const std::uint32_t*>(state->data);
    // The array's size is in bytes: 8 bytes hold two states.
    for (std::size_t i = 0; i < state->size / sizeof(std::uint32_t); ++i) {
        t->pendingStates.push_back(values[i]);
    }
    t->statesSent = true;
}

void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

}  // namespace

WaylandToplevels::WaylandToplevels(std::shared_ptr<WaylandConnection> connection,
                                   std::shared_ptr<DesktopCatalog> catalog,
                                   std::string ownIdentifier)
    : connection_(std::move(connection)),
      catalog_(std::move(catalog)),
      ownIdentifier_(std::move(ownIdentifier)) {
    auto* manager = connection_ ? connection_->toplevelManager() : nullptr;
    // Without a manager no listener is set and the toplevel list stays empty.
    if (!manager) return;
    manager_ = manager;

    static const zwlr_foreign_toplevel_handle_v1_listener handleListener{
        onTitle,
        onAppId,
        onOutputEnter,
        onOutputLeave,
        onState,
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* t = of(data);
            // Taken before the update, so that only a step from inactive to activated gets a new
            // number. A further "done" for a window that stays activated leaves its order alone.
            const bool wasActivated = t->activated;
            t->appId = t->pendingAppId;
            t->outputs = t->pendingOutputs;
            if (t->statesSent) {
                const auto has = [t](std::uint32_t s) {
                    return std::find(t->pendingStates.begin(), t->pendingStates.end(), s) !=
                           t->pendingStates.end();
                };
                t->activated = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED);
                t->fullScreen = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN);
            }
            if (t->activated && !wasActivated) t->activatedOrder = ++t->owner->activations_;
            const bool first = !t->ready;
            t->ready = true;
            // Reported at the first "done" and not when the handle is announced, because until
            // then the toplevel has no app id and queries skip it.
            if (first) t->owner->clientsChanged();
        },
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
            auto* t = of(data);
            // This frees t, so nothing may use it afterwards.
            t->owner->closed(t);
        },
        onParent};

    static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* h) {
            auto* self = static_cast<WaylandToplevels*>(data);
            // Null once the destructor has detached itself from the manager.
            if (!self) {
                zwlr_foreign_toplevel_handle_v1_destroy(h);
                return;
            }
            auto t = std::make_unique<Toplevel>();
            t->owner = self;
            t->handle = h;
            zwlr_foreign_toplevel_handle_v1_add_listener(h, &handleListener, t.get());
            self->toplevels_.push_back(std::move(t));
        },
        [](void* data, zwlr_foreign_toplevel_manager_v1*) {
            if (data) static_cast<WaylandToplevels*>(data)->finished_ = true;
        }};
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, this);
    // The compositor lists the toplevels that exist right away.
    wl_display_roundtrip(connection_->display());
}

WaylandToplevels::~WaylandToplevels() {
    // The handles go first, since their pointers are stored in the toplevels that the next line
    // frees.
    for (auto& t : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    toplevels_.clear();
    // The manager belongs to the connection, which may outlive us: it is asked to stop,
    // and toplevels announced meanwhile are let go at once.
    if (manager_) {
        // Events may still arrive for the manager after this object is gone; with null user data
        // the listeners do not reach for it.
        zwlr_foreign_toplevel_manager_v1_set_user_data(manager_, nullptr);
        if (connection_->alive()) zwlr_foreign_toplevel_manager_v1_stop(manager_);
    }
    if (connection_) connection_->flush();
}

// Destroys the handle before the erase, which frees t and the pointer stored in it.
void WaylandToplevels::closed(Toplevel* t) {
    zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    toplevels_.erase(std::remove_if(toplevels_.begin(), toplevels_.end(),
                                    [t](const auto& p) { return p.get() == t; }),
                     toplevels_.end());
    connection_->flush();
    clientsChanged();
}

ApplicationInfo WaylandToplevels::info(const Toplevel& t) const {
    const auto index = catalog_->current();
    // Cached identities hold for one generation of the catalog. After a change the same app id may
    // lead to another desktop entry, so all are looked up again.
    if (catalog_->generation() != identityGeneration_) {
        identities_.clear();
        identityGeneration_ = catalog_->generation();
    }
    auto it = identities_.find(t.appId);
    if (it == identities_.end()) {
        it = identities_.emplace(t.appId, identityFromAppId(t.appId, *index)).first;
    }
    ApplicationInfo info;
    if (!it->second.identifier.empty()) info.bundleIdentifier = it->second.identifier;
    info.localizedName = it->second.name;
    return info;
}

// More than one toplevel can be activated at a time. If A took number 1 and B number 2, B is in
// front; once A is deactivated and activated again it takes 3 and wins.
const WaylandToplevels::Toplevel* WaylandToplevels::activeToplevel() const {
    const Toplevel* front = nullptr;
    for (const auto& t : toplevels_) {
        if (t->ready && t->activated && (!front || t->activatedOrder > front->activatedOrder)) {
            front = t.get();
        }
    }
    return front;
}

std::optional<ApplicationInfo> WaylandToplevels::frontmost() const {
    // After the connection is lost the list is only a leftover, so no front application is named.
    if (!connection_->alive()) return std::nullopt;
    const Toplevel* front = activeToplevel();
    if (!front) return std::nullopt;
    return info(*front);
}

WindowPlace WaylandToplevels::frontPlace() const {
    WindowPlace place;
    if (!connection_->alive()) return place;
    const Toplevel* front = activeToplevel();
    if (!front) return place;
    std::vector<std::pair<std::string, wl_output*>> named;
    for (auto* o : front->outputs) named.emplace_back(connection_->outputName(o), o);
    // The set is ordered by pointer, which says nothing stable about the outputs. Sorted by name,
    // a window on "HDMI-1" and "DP-1" lists "DP-1" first and takes its area as the frame.
    std::sort(named.begin(), named.end());
    for (const auto& [name, o] : named) place.outputs.push_back(name);
    // XWayland names its screens after no Wayland output: the place tells them apart.
    if (!named.empty()) place.frame = connection_->outputArea(named.front().second);
    return place;
}

bool WaylandToplevels::isFullScreen(std::int32_t) const {
    if (!connection_->alive()) return false;
    const Toplevel* front = activeToplevel();
    return front && front->fullScreen;
}

std::vector<ApplicationInfo> WaylandToplevels::applicationsWithWindows() const {
    std::vector<ApplicationInfo> out;
    std::set<std::string> seen;
    for (const auto& t : toplevels_) {
        if (!t->ready || t->appId.empty()) continue;
        ApplicationInfo a = info(*t);
        // Compared after the lookup, so ownIdentifier_ must be the resolved identifier, not the
        // raw app id.
        if (!a.bundleIdentifier || *a.bundleIdentifier == ownIdentifier_) continue;
        // Several windows of one application give one entry, at the place of the first. The set
        // copies the identifier before the entry is moved out.
        if (seen.insert(*a.bundleIdentifier).second) out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::string> WaylandToplevels::fullScreenOutputs() const {
    std::vector<std::string> out;
    for (const auto& t : toplevels_) {
        if (!t->ready || !t->fullScreen) continue;
        for (auto* o : t->outputs) out.push_back(connection_->outputName(o));
    }
    // unique() drops only equal neighbours, so the names are sorted first: two full-screen windows
    // on one output give its name once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace davezor
