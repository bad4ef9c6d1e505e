#pragma once

#include <QDBusConnection>
#include <optional>
#include <string>
#include <ostream>
#include <string_view>

#include "platform/linux/control/ControlService.h"

namespace davezor {

// The program's first argument when it talks to the running instance instead of running:
// toggle-break, toggle-pause, reset or status.
bool isControlCommand(std::string_view argument);

// What the command line asks for. Besides the commands: "--verbose", and the options Qt
// itself takes (-platform, -display, -session …) for the program in the tray.
struct CommandLine {
    enum class Action { run, control, help, version, invalid };
    Action action = Action::run;
    std::string command;  // the control command
    std::string error;    // one line, for `invalid`
};
CommandLine parseCommandLine(int argc, const char* const* argv);
// The help text: a usage line, the commands and the options.
std::string usageText();

// Sends one command to the running instance and answers the exit status: 0 when it was
// delivered (`status` prints one JSON object to `out`), 1 with a message on `err` when no
// instance runs or it did not answer.
int runControlCommand(std::string_view command, const QDBusConnection& bus, std::ostream& out,
                      std::ostream& err, const ControlAddress& address = {}, int timeoutMs = 5000);

// What a second plain launch does: asks the running instance to open its panel. False
// when that did not arrive.
bool askToOpenPanel(const QDBusConnection& bus, const ControlAddress& address = {},
                    int timeoutMs = 5000);

}  // namespace davezor
