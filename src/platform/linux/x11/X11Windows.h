#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/SystemActivity.h"
#include "platform/linux/system/AppIdentity.h"
#include "platform/linux/WindowSource.h"
#include "platform/linux/x11/X11Connection.h"

namespace davezor {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    bool operator==(const Rect&) const = default;
};

// Whether a window's frame covers a display: every edge within 2 points.
bool coversDisplay(const Rect& window, const std::vector<Rect>& displays);

// The managed windows as the window manager publishes them (EWMH), kept up to date from
// property, structure and RandR events, so every question is answered from memory.
class X11Windows final : public WindowSource {
public:
    X11Windows(std::shared_ptr<X11Connection> x, std::shared_ptr<DesktopCatalog> catalog,
               std::shared_ptr<const IdentityResolver> resolver);
    ~X11Windows() override;
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    std::optional<ApplicationInfo> frontmost() const override;
    bool isFullScreen(std::int32_t pid) const override;
    std::vector<ApplicationInfo> applicationsWithWindows() const override;
    std::unordered_map<std::int32_t, WindowClass> windowClasses() const override;
    WindowPlace frontPlace() const override;
    const std::vector<Rect>& displays() const { return displays_; }
    // Called when a display is added, removed, moved or resized.
    void setDisplaysChanged(std::function<void()> f) { displaysChanged_ = std::move(f); }

private:
    enum Dirty : unsigned { geometry = 1, properties = 2, mapping = 4 };
    struct Window {
        std::int32_t pid = 0;
        std::optional<WindowClass> wmClass;
        bool normal = true;
        bool hidden = false;
        bool fullScreenState = false;
        bool viewable = false;
        bool gone = false;
        Rect client;
        std::uint32_t extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
        unsigned dirty = 0;
        // Worked out on first use and again after the desktop entries change.
        mutable std::optional<AppIdentity> identity;
        mutable std::uint64_t identityGeneration = UINT64_MAX;
    };

    void handle(const xcb_generic_event_t& ev);
    void flushPending();
    void readClientList();
    void readActive();
    void readMonitors();
    bool refreshWindows();  // true when a window class changed
    void track(xcb_window_t w);
    Rect frameOf(const Window& w) const;
    const std::optional<AppIdentity>& identityOf(const Window& w) const;

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<DesktopCatalog> catalog_;
    std::shared_ptr<const IdentityResolver> resolver_;
    std::function<void()> displaysChanged_;
    int handlerId_ = 0;
    int hookId_ = 0;

    std::unordered_map<xcb_window_t, Window> windows_;
    std::vector<xcb_window_t> clients_;   // mapping order
    std::vector<xcb_window_t> stacking_;  // bottom to top
    xcb_window_t active_ = XCB_WINDOW_NONE;
    std::vector<Rect> displays_;
    std::uint8_t randrEvent_ = 0;
    bool haveRandr_ = false;
    // X-Resource 1.2: the server tells which process made a window, whatever the
    // window's _NET_WM_PID claims (a sandboxed program's own pid namespace, say).
    bool haveRes_ = false;

    bool clientsPending_ = false;
    bool activePending_ = false;
    bool monitorsPending_ = false;

    xcb_atom_t wmStateFullScreen_ = 0;
    xcb_atom_t wmStateHidden_ = 0;
    xcb_atom_t typeNormal_ = 0;
};

}  // namespace davezor
