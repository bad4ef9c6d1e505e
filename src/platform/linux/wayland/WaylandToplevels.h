#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/linux/system/AppIdentity.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/WindowSource.h"

struct zwlr_foreign_toplevel_handle_v1;

namespace davezor {

// The application of a Wayland app id, by the rules used for X11 window classes: the
// desktop entry with that id (a Flatpak id is one) or whose StartupWMClass matches it,
// else the app id itself.
AppIdentity identityFromAppId(const std::string& appId, const DesktopIndex& index);

// Front application and full screen from the compositor's list of toplevels
// (zwlr_foreign_toplevel_manager_v1): the activated toplevel is in front, and it counts as
// full screen while it has the fullscreen state on some output. No process ids come with
// it: applications carry 0.
class WaylandToplevels final : public WindowSource {
public:
    WaylandToplevels(std::shared_ptr<WaylandConnection> connection,
                     std::shared_ptr<DesktopCatalog> catalog, std::string ownIdentifier);
    ~WaylandToplevels() override;

    std::optional<ApplicationInfo> frontmost() const override;
    // About the toplevel in front: Wayland names no process.
    bool isFullScreen(std::int32_t pid) const override;
    std::vector<ApplicationInfo> applicationsWithWindows() const override;
    // The toplevel list gives no pids: every application is named by its app id alone.
    std::vector<ApplicationInfo> applicationsWithoutProcess() const override {
        return applicationsWithWindows();
    }
    WindowPlace frontPlace() const override;

    // The outputs on which a toplevel is full screen, by name; for diagnostics and tests.
    std::vector<std::string> fullScreenOutputs() const;
    bool finished() const { return finished_; }

    struct Toplevel;

private:
    ApplicationInfo info(const Toplevel& t) const;
    void closed(Toplevel* t);
    // The toplevel activated last among those activated now; null when none is.
    const Toplevel* activeToplevel() const;

    std::shared_ptr<WaylandConnection> connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::shared_ptr<DesktopCatalog> catalog_;
    std::string ownIdentifier_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t activations_ = 0;
    bool finished_ = false;
    mutable std::map<std::string, AppIdentity> identities_;
    mutable std::uint64_t identityGeneration_ = 0;
};

}  // namespace davezor
