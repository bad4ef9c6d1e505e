#include "config/Trim.h"

#include <array>

namespace davezor::config {

namespace {

// UTF-8 encodings of the non-ASCII white space and line-break characters.
constexpr std::array<std::string_view, 19> unicodeSpaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Length of the white space at the front (or back) of `text`, 0 when there is none.
std::size_t spaceAtFront(std::string_view text) {
    if (text.empty()) return 0;
    if (isAsciiSpace(text.front())) return 1;
    for (auto s : unicodeSpaces) {
        if (text.starts_with(s)) return s.size();
    }
    return 0;
}

std::size_t spaceAtBack(std::string_view text) {
    if (text.empty()) return 0;
    if (isAsciiSpace(text.back())) return 1;
    for (auto s : unicodeSpaces) {
        if (text.ends_with(s)) return s.size();
    }
    return 0;
}

}  // namespace

std::string_view trimWhitespace(std::string_view text) {
    while (const std::size_t n = spaceAtFront(text)) text.remove_prefix(n);
    while (const std::size_t n = spaceAtBack(text)) text.remove_suffix(n);
    return text;
}

}  // namespace davezor::config
