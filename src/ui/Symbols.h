#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace davezor::symbols {

// The icon font every symbol is drawn with, and where Debian installs it.
inline constexpr std::string_view fontFamily = "Material Icons";
inline constexpr std::string_view fontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The glyph of a symbol name ("eye", "pause.circle.fill"); 0 for a name not in the table.
char32_t glyph(std::string_view name);

// Every (name, glyph) pair of the table.
const std::vector<std::pair<std::string_view, char32_t>>& table();

}  // namespace davezor::symbols
