#pragma once

#include <memory>
#include <string>

#include "platform/StatusItem.h"
#include "platform/WindowControllers.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "ui/SettingsModel.h"

namespace davezor {

class AnalyticsSink;
class MenuBarPanelModel;

// Every window of the shell, on Qt Quick. They live in a module of their own
// (davezor-shell.so) that the program opens when the first window is needed, so that
// neither Qt Quick nor Qt QML is mapped while it only sits in the tray.
class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    virtual OverlayWindowController& overlay() = 0;
    virtual HeadsUpWindowController& headsUp() = 0;
    virtual FloatingCountdownWindowController& floating() = 0;
    virtual DimOverlayWindowController& dim() = 0;
    virtual ToastWindowController& toast() = 0;
    virtual SettingsWindowController& settings() = 0;
    // The tray panel's window, showing `model`; it must go before the module does.
    virtual std::unique_ptr<PanelWindow> makePanel(MenuBarPanelModel& model) = 0;
    // How the windows reach the screen, for `davezor status` (SurfacePolicy.h).
    virtual std::string surfaces() = 0;
};

// What the windows are made with.
struct ShellContext {
    const Clock& clock;
    Scheduler& scheduler;
    AnalyticsSink& analytics;  // the heads-up card's own usage events
    SettingsServices settings;
};

// The module's one entry point, looked up by this name.
using MakeShellWindows = ShellWindows* (*)(const ShellContext& context);
inline constexpr const char* makeShellWindowsName = "davezor_make_shell_windows";
// The build id of the private library the module was linked with (LoadedBuildId.h).
using ShellPrivateBuildId = const char* (*)();
inline constexpr const char* shellPrivateBuildIdName = "davezor_shell_private_build_id";
inline constexpr const char* shellModuleFile = "davezor-shell.so";

}  // namespace davezor
