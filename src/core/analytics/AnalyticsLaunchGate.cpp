/*
 * Launch events are withheld from developer launches. The process's argv and environ are copied
 * into string vectors and passed to a check that depends on those vectors alone; it returns false
 * at the first matching flag or variable, and true when neither list has one.
 */
#include "analytics/AnalyticsLaunchGate.h"

#include <unistd.h>

#include <string_view>

extern char** environ;

namespace davezor {

const std::set<std::string>& AnalyticsLaunchGate::userFacingFlags() {
    static const std::set<std::string> flags;
    return flags;
}

bool AnalyticsLaunchGate::shouldReport(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.rfind("--", 0) == 0 && userFacingFlags().count(arg) == 0) return false;
    }
    for (const std::string& entry : environment) {
        // A bare name has no '=', so find gives npos and substr keeps the whole entry; "ZU_A=1" is
        // cut to "ZU_A".
        const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
        if (name.substr(0, 3) == "ZU_") return false;
    }
    return true;
}

bool AnalyticsLaunchGate::shouldReportProcess(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        arguments.emplace_back(argv[i]);
    }
    std::vector<std::string> environment;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) environment.emplace_back(*e);
    return shouldReport(arguments, environment);
}

}  // namespace davezor
