#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace davezor {

// Read access to environment variables: the value of a name, or nothing when it is unset.
// Injected so tests decide what the process "sees".
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

// The real process environment.
Environment processEnvironment();

// A fixed set of variables; every other name is unset.
Environment fixedEnvironment(std::map<std::string, std::string> variables);

}  // namespace davezor
