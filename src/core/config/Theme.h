#pragma once

#include <string>
#include <vector>

#include "config/Color.h"

namespace davezor {

struct AppConfig;

// A colour theme: countdowns blend from calm to hot; breakAccent tints the break screen.
struct ColorTheme {
    std::string id;
    std::string name;
    Color calm;
    Color hot;
    Color breakAccent;

    bool operator==(const ColorTheme&) const = default;

    std::string displayName() const;
    UrgencyPalette palette() const { return {calm, hot}; }

    // The built-in themes; the first is the fallback and gives the default themeID.
    static const std::vector<ColorTheme>& all();
    static const ColorTheme& fallback();
};

// A break-screen gradient, stops first to last.
struct GradientPreset {
    std::string id;
    std::string name;
    std::vector<Color> colors;

    bool operator==(const GradientPreset&) const = default;

    std::string displayName() const;

    static const std::vector<GradientPreset>& all();
    // "aurora", the second preset and the default gradientID.
    static const GradientPreset& fallback();
};

// The theme named by themeID: a built-in one, the custom one for "custom", else the fallback.
ColorTheme theme(const AppConfig& config);
// The user's own theme from the three stored colour strings; an unreadable colour falls back
// to the fallback theme's calm and hot and to white for the accent.
ColorTheme customTheme(const AppConfig& config);
// The preset named by gradientID, else the fallback.
const GradientPreset& activeGradient(const AppConfig& config);

}  // namespace davezor
