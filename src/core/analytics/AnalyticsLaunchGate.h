#pragma once

#include <set>
#include <string>
#include <vector>

namespace davezor {

// Decides whether this launch reports its launch events. Developer launches (any "--"
// flag, any ZU_ variable) still run the uploader but send no launch events.
struct AnalyticsLaunchGate {
    // Flags that would not count as developer flags. None so far.
    static const std::set<std::string>& userFacingFlags();

    // `arguments` starts with the program path; `environment` holds "NAME=value" entries
    // (or bare names).
    static bool shouldReport(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment);

    // The running process's own arguments and environment.
    static bool shouldReportProcess(int argc, const char* const* argv);
};

}  // namespace davezor
