#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/SystemLog.h"
#include "ui/ShellWindows.h"

namespace davezor {

// The shell's windows as the application controller sees them from the start, though the
// module that makes them (ShellWindows.h) is only opened when one of them is first shown or
// prepared. What asks about windows before that gets the answer of a shell with none up.
// Without the module (a broken installation), or with one from another build (installed while
// the program runs), the error is logged once and no window shows.
class ShellLoader {
public:
    // `moduleFolders`: where the module is looked for, in this order.
    ShellLoader(ShellContext context, SystemLog& log, std::vector<std::string> moduleFolders);
    ~ShellLoader();
    ShellLoader(const ShellLoader&) = delete;
    ShellLoader& operator=(const ShellLoader&) = delete;

    OverlayWindowController& overlay();
    HeadsUpWindowController& headsUp();
    FloatingCountdownWindowController& floating();
    DimOverlayWindowController& dim();
    ToastWindowController& toast();
    SettingsWindowController& settings();
    // A panel window that opens the module when it is first shown.
    std::unique_ptr<PanelWindow> makePanel(MenuBarPanelModel& model);

    // The windows, opening the module first if need be; null when it cannot be opened.
    ShellWindows* windows();
    // The windows if the module is open, else null; never opens it.
    ShellWindows* loaded() const { return windows_.get(); }

    // Where an installed program keeps the module: `bindirToModule` is the module folder
    // relative to the program's folder; a build tree has it beside the program.
    static std::vector<std::string> foldersFor(const std::string& programFolder,
                                               const std::string& bindirToModule);

private:
    struct Stand;

    ShellContext context_;
    SystemLog& log_;
    std::vector<std::string> folders_;
    bool tried_ = false;
    std::unique_ptr<ShellWindows> windows_;
    std::unique_ptr<Stand> stand_;
};

}  // namespace davezor
