#pragma once

#include <optional>
#include <string>

#include "platform/LoginItem.h"

namespace davezor {

// Launch at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/com.davezor.menubar.login.desktop.
class AutostartLoginItem final : public LoginItem {
public:
    // `autostartFolder` is the autostart folder; `executable` the program the entry starts
    // (empty: unknown, so switching on fails).
    AutostartLoginItem(std::string autostartFolder, std::string executable);

    // The absolute path of the running program.
    static std::string runningExecutable();
    // The program to start, from the target of /proc/self/exe: after a package upgrade
    // replaced the running file, the kernel names it "PATH (deleted)", and PATH (the new
    // version) is what the entry must start.
    static std::string executableFromLink(const std::string& target);

    std::string entryPath() const override;
    bool isEnabled() const override;
    bool setEnabled(bool on) override;

    // The whole entry for `executable`, or nothing when the path cannot be written in a
    // desktop entry (not absolute, not UTF-8, control characters).
    static std::optional<std::string> entryText(const std::string& executable);
    // The Exec value that starts exactly `executable`, with no arguments: quoted when the
    // path holds a reserved character, with the escapes of both the quoting and the
    // string rules, and every "%" doubled.
    static std::optional<std::string> execValue(const std::string& executable);

private:
    bool install() const;
    bool uninstall() const;

    std::string folder_;
    std::string executable_;
};

}  // namespace davezor
