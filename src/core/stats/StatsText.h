#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace davezor::stats {

// Every text the statistics show goes through here: the Chinese source string is the key,
// and each "%@" takes the next argument.
std::string tr(std::string_view key, const std::vector<std::string>& args = {});

}  // namespace davezor::stats
