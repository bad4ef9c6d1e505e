/*
 * Converts colours to and from six-digit hex text, blends them and compares their brightness.
 * Parsing and printing both use 8-bit channels, so digits that parse print back unchanged except
 * for upper case. Nothing is shared between calls; the contrast ratio is built on the luminance.
 */
#include "config/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/Trim.h"

namespace davezor {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isFinite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

}  // namespace

Color Color::fromHexString(std::string_view text, const Color& fallback) {
    text = config::trimWhitespace(text);
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6) return fallback;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0) return fallback;
        // Six digits fill 24 bits at most, so this cannot overflow; "FF5985" ends as 0xFF5985.
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return rgb(value);
}

std::string Color::hexString() const {
    if (!isFinite(*this)) return "FFFFFF";
    // Channels outside 0...1 are pinned so the text always has six digits.
    const auto byte = [](double v) {
        // Rounds to nearest: 0.4 gives 102, printed as 66. The clamp passes NaN through, hence the
        // finite check first.
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(r), byte(g), byte(b));
    return buf;
}

Color Color::mixed(const Color& other, double amount) const {
    if (!isFinite(*this) || !isFinite(other)) return *this;
    // Clamping would let NaN through into every channel, so it counts as no blend.
    const double t = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    const auto mix = [t](double from, double to) { return from + t * (to - from); };
    return {mix(r, other.r), mix(g, other.g), mix(b, other.b), mix(a, other.a)};
}

Color Color::over(const Color& below) const {
    const double t = std::clamp(a, 0.0, 1.0);
    // With alpha 0.25, a top of 1 over a bottom of 0 gives 0.25.
    const auto mix = [t](double top, double bottom) { return bottom + t * (top - bottom); };
    return {mix(r, below.r), mix(g, below.g), mix(b, below.b), 1.0};
}

double relativeLuminance(const Color& c) {
    const auto channel = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrastRatio(const Color& a, const Color& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace davezor
