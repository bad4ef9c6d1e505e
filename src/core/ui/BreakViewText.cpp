/*
 * Finds the lightest black scrim, in steps of 0.01, under which the break view's texts reach their
 * contrast ratios. The background's brightest colour and the list of texts are worked out
 * separately, then breakTextScrim tries both together. No state is kept between calls.
 */
#include "ui/BreakViewText.h"

#include <algorithm>

namespace davezor {

namespace {

// Matches the last step of the loop in breakTextScrim (90 / 100); change the two together.
constexpr double maxScrim = 0.9;

bool reads(const Color& behind, const BreakText& t) {
    // The veil is laid down first, since contrast must be measured on the colours as finally
    // blended.
    const Color ground = t.veil > 0 ? Color{1, 1, 1, t.veil}.over(behind) : behind;
    return contrastRatio(t.ink.over(ground), ground) >= t.ratio;
}

}  // namespace

Color brightestBehindBreakText(bool picture, double dimming, const std::vector<Color>& gradient) {
    if (picture) return Color::white().mixed(Color::black(), std::clamp(dimming, 0.0, 1.0));
    Color brightest = Color::black();
    for (const Color& c : gradient) {
        const Color lit = c.over(Color::black());
        if (relativeLuminance(lit) > relativeLuminance(brightest)) brightest = lit;
    }
    // Stays black for an empty gradient.
    return brightest;
}

// Scrims are tried from 0 upwards, so the first that fits is the lightest; an empty list gives 0.
double breakTextScrim(const Color& brightest, const std::vector<BreakText>& texts) {
    for (int step = 0; step <= 90; ++step) {
        const double scrim = step / 100.0;
        const Color behind = brightest.mixed(Color::black(), scrim);
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const BreakText& t) { return reads(behind, t); })) {
            return scrim;
        }
    }
    // Also the result when some text misses its ratio even at 0.9.
    return maxScrim;
}

Color breakElapsedInk(const Color& accent) {
    Color c = accent.over(Color::black()).mixed(Color::white(), 0.5);
    c.a = 1;
    return c;
}

std::vector<BreakText> breakViewTexts(const Color& accent, bool highContrast) {
    const double small = highContrast ? 7.0 : 4.5;
    return {
        {{1, 1, 1, 0.92}, 0, small},            // the message, the headline
        {{1, 1, 1, 0.86}, 0, small},            // the progress line, the skip hint, the footer
        {Color::white(), 0.26, small},          // a postpone button's title, hovered
        {breakElapsedInk(accent), 0, small},    // the time already rested
        {accent.over(Color::black()), 0, 3.0},  // the large clock
    };
}

}  // namespace davezor
