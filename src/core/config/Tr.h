#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace davezor::config {

// Every text the configuration shows goes through here: the Chinese source string is the
// key, and each "%@" takes the next argument.
std::string tr(std::string_view key, const std::vector<std::string>& args = {});

// Removes white space and line breaks (ASCII and the Unicode spaces, including the
// ideographic space) from both ends of UTF-8 text.
std::string_view trimWhitespace(std::string_view text);

}  // namespace davezor::config
