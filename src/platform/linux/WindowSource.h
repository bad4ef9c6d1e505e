#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/SystemActivity.h"
#include "platform/linux/system/AppIdentity.h"

namespace davezor {

// What the desktop tells about its windows: the X11 window manager's lists, or on
// Wayland the little a desktop publishes.
class WindowSource {
public:
    virtual ~WindowSource() = default;
    virtual std::optional<ApplicationInfo> frontmost() const = 0;
    virtual bool isFullScreen(std::int32_t pid) const = 0;
    virtual std::vector<ApplicationInfo> applicationsWithWindows() const { return {}; }
    // Those of them whose process the running list cannot name as the window is named (no
    // pid known): they count as running while their windows are open. None on X11, where
    // every window's process is named after its class.
    virtual std::vector<ApplicationInfo> applicationsWithoutProcess() const { return {}; }
    // Where the front window is: the outputs it shows on, or its frame.
    virtual WindowPlace frontPlace() const { return {}; }
    // WM_CLASS of every process owning a window.
    virtual std::unordered_map<std::int32_t, WindowClass> windowClasses() const { return {}; }
    // Called after the set of windows or their classes changed.
    void setClientsChanged(std::function<void()> f) { clientsChanged_ = std::move(f); }

protected:
    void clientsChanged() const {
        if (clientsChanged_) clientsChanged_();
    }

private:
    std::function<void()> clientsChanged_;
};

}  // namespace davezor
