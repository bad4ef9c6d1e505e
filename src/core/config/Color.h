#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace davezor {

// An sRGB colour with straight alpha, each channel 0...1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    bool operator==(const Color&) const = default;

    // Opaque colour from 0xRRGGBB.
    static constexpr Color rgb(std::uint32_t hex) {
        return {static_cast<double>((hex >> 16) & 0xFF) / 255.0,
                static_cast<double>((hex >> 8) & 0xFF) / 255.0,
                static_cast<double>(hex & 0xFF) / 255.0, 1.0};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }

    // Six hex digits RRGGBB, any case, optionally after one "#", with white space around
    // them allowed; anything else gives `fallback`.
    static Color fromHexString(std::string_view text, const Color& fallback);

    // "RRGGBB", upper case, each channel rounded to 8 bits; alpha is not written. A colour
    // with a non-finite channel gives "FFFFFF".
    std::string hexString() const;

    // Linear blend of all four channels towards `other`; amount is clamped to 0...1.
    Color mixed(const Color& other, double amount) const;

    // This colour painted over the opaque `below` (its alpha composited away).
    Color over(const Color& below) const;
};

// Relative luminance of the opaque colour (alpha ignored), 0 black ... 1 white.
double relativeLuminance(const Color& c);
// The contrast ratio of two opaque colours, 1 ... 21, the same either way round.
double contrastRatio(const Color& a, const Color& b);

// The two ends of a countdown's colour: calm far from the break, hot just before it.
struct UrgencyPalette {
    Color calm;
    Color hot;

    bool operator==(const UrgencyPalette&) const = default;

    // The colour at `urgency` (0 calm ... 1 hot).
    Color color(double urgency) const { return calm.mixed(hot, urgency); }
};

}  // namespace davezor
