/*
 * Holds the built-in colour themes and break gradients and finds the ones a record names. Lookups
 * compare ids and end in a fallback, so an unknown id still gives something to draw. Built-in
 * entries live in static lists, whereas the custom theme is put together from the record's colour
 * strings at each call.
 */
#include "config/Theme.h"

#include "config/AppConfig.h"
#include "text/L10n.h"

namespace davezor {

std::string ColorTheme::displayName() const {
    return L10n::t(name);
}

const std::vector<ColorTheme>& ColorTheme::all() {
    // The order matters, as fallback takes the first entry. "mono" has equal calm and hot colours,
    // so its two blend ends are the same.
    static const std::vector<ColorTheme> themes{
        {"dawn", "晨光", Color::rgb(0x4D8CFF), Color::rgb(0xFF5985), Color::rgb(0xFFFFFF)},
        {"ember", "暖阳", Color::rgb(0xF2A33C), Color::rgb(0xE5484D), Color::rgb(0xFFD9A8)},
        {"mint", "薄荷", Color::rgb(0x2FBF9B), Color::rgb(0x2E86DE), Color::rgb(0xBFF0E4)},
        {"iris", "鸢尾", Color::rgb(0x7C5CFF), Color::rgb(0xE056C0), Color::rgb(0xD9CEFF)},
        {"dune", "沙岩", Color::rgb(0xD8A85F), Color::rgb(0xB0563C), Color::rgb(0xEFDCC0)},
        {"mono", "素色", Color::rgb(0x9AA3B2), Color::rgb(0x9AA3B2), Color::rgb(0xF0F2F5)},
    };
    return themes;
}

const ColorTheme& ColorTheme::fallback() {
    return all().front();
}

std::string GradientPreset::displayName() const {
    return L10n::t(name);
}

const std::vector<GradientPreset>& GradientPreset::all() {
    // Shortens the table below by turning three plain numbers into the stops of one gradient,
    // first to last.
    const auto g = [](const char* key, const char* label, std::uint32_t a, std::uint32_t b,
                      std::uint32_t c) {
        return GradientPreset{key, label, {Color::rgb(a), Color::rgb(b), Color::rgb(c)}};
    };
    static const std::vector<GradientPreset> presets{
        g("midnight", "午夜", 0x0F0C29, 0x302B63, 0x24243E),
        g("aurora", "极光", 0x0F2027, 0x203A43, 0x2C5364),
        g("ocean", "深海", 0x0B486B, 0x1E6F7F, 0x3B8686),
        g("forest", "森林", 0x0B3D2E, 0x134E5E, 0x2E7D5B),
        g("dusk", "暮色", 0x2B1055, 0x4A3F8F, 0x7597DE),
        g("sunset", "日落", 0x42275A, 0x734B6D, 0xA85A63),
        g("rose", "玫瑰", 0x4A1E2E, 0x7B3F52, 0xA55A6B),
        g("ember", "暖岩", 0x2E1A12, 0x5D4037, 0x8D6E63),
        g("graphite", "石墨", 0x161618, 0x232326, 0x2E2E32),
        g("mint", "薄荷", 0x08312C, 0x0E4B45, 0x2E8B7A),
    };
    return presets;
}

const GradientPreset& GradientPreset::fallback() {
    // Taken by position: an entry inserted before "aurora" would silently change the fallback.
    return all()[1];
}

ColorTheme customTheme(const AppConfig& config) {
    // Supplies the replacement for an unreadable calm or hot colour, each string being judged on
    // its own, so one bad value does not discard the other two.
    const ColorTheme& base = ColorTheme::fallback();
    return {"custom", "自定义", Color::fromHexString(config.customThemeCalm, base.calm),
            Color::fromHexString(config.customThemeHot, base.hot),
            Color::fromHexString(config.customThemeBreakAccent, Color::white())};
}

ColorTheme theme(const AppConfig& config) {
    for (const auto& t : ColorTheme::all()) {
        // Returned by value, since the custom theme below is built on the spot and has no lasting
        // object to refer to.
        if (t.id == config.themeID) return t;
    }
    if (config.themeID == "custom") return customTheme(config);
    return ColorTheme::fallback();
}

const GradientPreset& activeGradient(const AppConfig& config) {
    for (const auto& p : GradientPreset::all()) {
        // The reference points into a static list and so stays valid after the call, whatever
        // happens to the record.
        if (p.id == config.gradientID) return p;
    }
    return GradientPreset::fallback();
}

}  // namespace davezor
