#pragma once

#include <vector>

#include "config/Color.h"

namespace davezor {

// One text of the break view: its colour, the white veil of what it sits on (a translucent
// button), and the contrast it needs (4.5:1 for small text, 3:1 for the large clock).
struct BreakText {
    Color ink;
    double veil = 0;
    double ratio = 4.5;
};

// The brightest colour that can lie behind the break view's texts: a picture is any
// picture (white at worst) under its dimming; a gradient is its lightest colour.
Color brightestBehindBreakText(bool picture, double dimming, const std::vector<Color>& gradient);

// The opacity of the black scrim behind the texts that makes each of `texts` read on
// `brightest`: 0 where the background is dark enough already, never more than 0.9.
double breakTextScrim(const Color& brightest, const std::vector<BreakText>& texts);

// The texts of the break view in `accent`, the theme's break colour; `highContrast` asks 7:1
// of the small ones.
std::vector<BreakText> breakViewTexts(const Color& accent, bool highContrast);
// The line under the clock: the accent lightened, opaque.
Color breakElapsedInk(const Color& accent);

}  // namespace davezor
