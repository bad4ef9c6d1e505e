#pragma once

#include <string_view>

namespace davezor::config {

// Removes white space and line breaks (ASCII and the Unicode spaces, including the
// ideographic space) from both ends of UTF-8 text.
std::string_view trimWhitespace(std::string_view text);

}  // namespace davezor::config
