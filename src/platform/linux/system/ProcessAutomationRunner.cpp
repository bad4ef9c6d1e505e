/*
 * Runs the user's automation text as a detached process and, for a test, reports whether it
 * succeeded. A kind and its text become an argument list, which is spawned, recorded as running
 * and handed to the reaper. When the process ends, the reaper's thread removes the record and
 * queues the result to the thread this runner was made on. The set of running processes is shared
 * between threads and guarded by the lock.
 */
#include "platform/linux/system/ProcessAutomationRunner.h"

#include <QMetaObject>
#include <utility>

#include "config/Trim.h"

namespace davezor {

namespace {
constexpr const char* shell = "/bin/sh";
}

ProcessAutomationRunner::ProcessAutomationRunner(Environment environment)
    : environment_(std::move(environment)) {}

ProcessAutomationRunner::~ProcessAutomationRunner() = default;

std::optional<std::vector<std::string>> ProcessAutomationRunner::commandLine(
    AutomationKind kind, std::string_view value) const {
    const std::string text(config::trimWhitespace(value));
    // Text of nothing but whitespace counts as empty after the trim, so no shell is started for
    // it.
    if (text.empty()) return std::nullopt;
    switch (kind) {
        case AutomationKind::off:
            return std::nullopt;
        case AutomationKind::appleScript:
            // The whole text is one argument; inner quotes and line breaks stay as typed.
            return std::vector<std::string>{shell, "-c", text};
        case AutomationKind::shortcut: {
            const auto path = environment_ ? environment_("PATH") : std::nullopt;
            std::string program =
                findExecutable(text, path.value_or("/usr/local/bin:/usr/bin:/bin"));
            if (program.empty()) return std::nullopt;
            return std::vector<std::string>{program};
        }
    }
    return std::nullopt;
}

void ProcessAutomationRunner::run(AutomationKind kind, std::string_view value) {
    if (kind == AutomationKind::off) return;
    const auto argv = commandLine(kind, value);
    if (!argv) return;
    if (findExecutable(argv->front(), {}).empty()) return;
    launch(*argv, nullptr);
}

void ProcessAutomationRunner::test(AutomationKind kind, std::string_view value,
                                   Completion completion) {
    const auto argv = kind == AutomationKind::off ? std::nullopt : commandLine(kind, value);
    // Launch gets a copy of the completion, because the original is still needed here to report
    // false when nothing could be started.
    if (!argv || !launch(*argv, completion)) post(std::move(completion), false);
}

bool ProcessAutomationRunner::launch(const std::vector<std::string>& argv, Completion completion) {
    const pid_t pid = spawnDetached(argv);
    if (pid < 0) return false;
    // Tracked before the reaper can report its end, so the removal always finds it.
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_.insert(pid);
    }
    // Runs on the reaper's thread, which stops before this runner goes away.
    reaper_.watch(pid, [this, pid, completion = std::move(completion)](int status) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            running_.erase(pid);
        }
        // Posted after the lock is released; any status other than 0 counts as failure.
        post(completion, status == 0);
    });
    return true;
}

void ProcessAutomationRunner::post(Completion completion, bool succeeded) {
    // Launches from run() carry no completion and end here.
    if (!completion) return;
    // Queued even when called from the receiving thread, so a test that fails at once still
    // reports after test() has returned, not from inside it.
    QMetaObject::invokeMethod(
        &mainThread_, [completion = std::move(completion), succeeded] { completion(succeeded); },
        Qt::QueuedConnection);
}

std::vector<pid_t> ProcessAutomationRunner::runningProcesses() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The copy is made while the lock is held, so the caller gets a snapshot that may already be
    // out of date.
    return {running_.begin(), running_.end()};
}

}  // namespace davezor
