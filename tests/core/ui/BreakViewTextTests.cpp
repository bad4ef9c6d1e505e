#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/Theme.h"
#include "ui/BreakViewText.h"

using namespace davezor;

namespace {

bool allRead(const Color& brightest, double scrim, const std::vector<BreakText>& texts) {
    const Color behind = brightest.mixed(Color::black(), scrim);
    for (const BreakText& t : texts) {
        const Color ground = t.veil > 0 ? Color{1, 1, 1, t.veil}.over(behind) : behind;
        if (contrastRatio(t.ink.over(ground), ground) < t.ratio) return false;
    }
    return true;
}

// Every text of the break view reads on every background it can have (any picture at any
// dimming, every gradient), in every theme, with and without high contrast; and the scrim
// is no darker than needed.
TEST(BreakViewText, EveryTextReadsOnEveryBackgroundWithTheLeastScrim) {
    struct Ground {
        std::string name;
        Color brightest;
    };
    std::vector<Ground> grounds;
    for (const double dimming : {0.0, 0.2, 0.4, 0.6, 0.85}) {
        grounds.push_back({"picture dimmed " + std::to_string(dimming),
                           brightestBehindBreakText(true, dimming, {})});
    }
    for (const GradientPreset& g : GradientPreset::all()) {
        grounds.push_back({"gradient " + g.id, brightestBehindBreakText(false, 0.4, g.colors)});
    }
    for (const ColorTheme& theme : ColorTheme::all()) {
        for (const bool high : {false, true}) {
            const auto texts = breakViewTexts(theme.breakAccent, high);
            for (const Ground& g : grounds) {
                SCOPED_TRACE(theme.id + " " + g.name + (high ? " high contrast" : ""));
                const double scrim = breakTextScrim(g.brightest, texts);
                EXPECT_LT(scrim, 0.9);
                EXPECT_TRUE(allRead(g.brightest, scrim, texts));
                if (scrim > 0) {
                    EXPECT_FALSE(allRead(g.brightest, scrim - 0.01, texts));
                }
            }
        }
    }
}

TEST(BreakViewText, TheBrightestBehindTheTexts) {
    // A bright picture under the default dimming: the case that read at 2:1 before.
    EXPECT_GT(breakTextScrim(brightestBehindBreakText(true, 0.4, {}),
                             breakViewTexts(Color::rgb(0xFFFFFF), false)),
              0.0);
    // Under a deep dimming no scrim is needed.
    EXPECT_EQ(breakTextScrim(brightestBehindBreakText(true, 0.85, {}),
                             breakViewTexts(Color::rgb(0xFFFFFF), false)),
              0.0);
    // A gradient is as bright as its lightest colour.
    const Color dark = Color::rgb(0x101020);
    const Color light = Color::rgb(0xE0E0F0);
    EXPECT_EQ(brightestBehindBreakText(false, 0, {dark, light}),
              brightestBehindBreakText(false, 0, {light}));
}

}  // namespace
