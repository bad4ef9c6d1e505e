#pragma once

#include <sys/types.h>

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/AutomationRunner.h"
#include "platform/linux/system/ChildProcess.h"
#include "text/Environment.h"

namespace davezor {

// Break automation as processes: the script kind runs the text with "/bin/sh -c", the
// command kind runs the named program found on PATH with no arguments and no shell.
// Output goes to the null device; nothing is read or logged.
//
// Processes are started with posix_spawn and collected by a reaper thread rather than
// through QProcess: a QProcess kills its process when it is destroyed (at the latest when
// the program quits) and waits for it, and a running script must be neither killed nor
// waited for.
class ProcessAutomationRunner final : public AutomationRunner {
public:
    // `environment` answers PATH for the command kind; the processes inherit the real one.
    explicit ProcessAutomationRunner(Environment environment = processEnvironment());
    // Leaves running processes alone; completions still pending are dropped.
    ~ProcessAutomationRunner() override;

    void run(AutomationKind kind, std::string_view value) override;
    void test(AutomationKind kind, std::string_view value, Completion completion) override;

    // The program and its arguments for a value, or nothing for `off`, empty text or a
    // command that is not found. Only the command kind looks at the file system.
    std::optional<std::vector<std::string>> commandLine(AutomationKind kind,
                                                        std::string_view value) const;

    // Processes launched and not yet ended.
    std::vector<pid_t> runningProcesses() const;

private:
    void post(Completion completion, bool succeeded);
    // Launches and tracks; false when the launch failed.
    bool launch(const std::vector<std::string>& argv, Completion completion);

    Environment environment_;
    // Every process launched and not yet ended; the reaper thread removes what ends.
    mutable std::mutex lock_;
    std::set<pid_t> running_;
    QObject mainThread_;
    ChildReaper reaper_;  // last: stopped before the rest goes
};

}  // namespace davezor
