#pragma once

#include <functional>
#include <string_view>

#include "config/Options.h"

namespace davezor {

// Runs the user's break-start and break-end automation as a separate process. Called on
// the main thread; launching never waits for the process, and processes are never killed.
class AutomationRunner {
public:
    using Completion = std::function<void(bool succeeded)>;

    virtual ~AutomationRunner() = default;

    // Starts what `value` (trimmed of white space and line breaks at both ends) names for
    // `kind` and forgets it. Silent in every case: empty text, `off`, missing program,
    // failed launch, non-zero exit.
    virtual void run(AutomationKind kind, std::string_view value) = 0;
    // Runs it as a test. Returns at once; `completion` is called exactly once, on a later
    // pass of the main loop, with true only if the process ran and exited with status 0.
    virtual void test(AutomationKind kind, std::string_view value, Completion completion) = 0;
};

}  // namespace davezor
