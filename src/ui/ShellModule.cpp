// The module with the shell's windows (ShellWindows.h): Qt Quick, Qt QML and the views.
#include <QtQml/qqmlextensionplugin.h>

#include "PrivateBuildId.h"
#include "ui/QuickShell.h"
#include "ui/SettingsWindow.h"
#include "ui/ShellWindows.h"
#include "ui/WindowPlacement.h"
#include "ui/tray/QuickPanelWindow.h"

// Refers to the statically linked QML plugin, so that the linker keeps it and the QML engine can
// find it.
Q_IMPORT_QML_PLUGIN(Davezor_UiPlugin)

namespace davezor {
namespace {

// settings_ is built on shell_.runtime, so shell_ has to stay declared first: it is then
// constructed before settings_ and destroyed after it.
class QuickShellWindows final : public ShellWindows {
public:
    explicit QuickShellWindows(const ShellContext& context)
        : shell_(context.clock, context.scheduler, context.analytics),
          settings_(shell_.runtime, context.settings) {
        shell_.runtime.setLog(context.settings.log);
        // Cards, toasts and the break's controls go where the user works.
        placement::setFrontWindowPlace(
            [&activity = context.settings.activity] { return activity.frontWindowPlace(); });
    }
    // The function set in the constructor is kept outside this object and refers to the activity
    // service, so it is taken back here, before the members are destroyed.
    ~QuickShellWindows() override { placement::setFrontWindowPlace({}); }

    OverlayWindowController& overlay() override { return shell_.overlay; }
    HeadsUpWindowController& headsUp() override { return shell_.headsUp; }
    FloatingCountdownWindowController& floating() override { return shell_.floating; }
    DimOverlayWindowController& dim() override { return shell_.dim; }
    ToastWindowController& toast() override { return shell_.toast; }
    SettingsWindowController& settings() override { return settings_; }
    std::unique_ptr<PanelWindow> makePanel(MenuBarPanelModel& model) override {
        return std::make_unique<QuickPanelWindow>(shell_.runtime, model);
    }
    std::string surfaces() override { return shell_.runtime.surfaces().describe(); }

private:
    QuickShell shell_;
    QtSettingsWindowController settings_;
};

}  // namespace
}  // namespace davezor

// extern "C" keeps the name unmangled; it must match makeShellWindowsName exactly for dlsym() to
// find it. The caller owns the result.
extern "C" Q_DECL_EXPORT davezor::ShellWindows* davezor_make_shell_windows(
    const davezor::ShellContext& context) {
    return new davezor::QuickShellWindows(context);
}

// Needs no windows, so the loader can compare the id before it calls davezor_make_shell_windows.
extern "C" Q_DECL_EXPORT const char* davezor_shell_private_build_id() {
    return linkedPrivateBuildId;
}
