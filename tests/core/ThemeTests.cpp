#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/AppConfig.h"
#include "config/OptionLabels.h"
#include "config/Theme.h"

using namespace davezor;

namespace {

const ColorTheme& builtIn(const std::string& id) {
    for (const auto& t : ColorTheme::all()) {
        if (t.id == id) return t;
    }
    throw std::out_of_range(id);
}

TEST(HexColor, ParsesSixDigitsAndFallsBackOnAnythingElse) {
    const Color fallback{0.1, 0.2, 0.3, 0.5};
    const Color blue = Color::rgb(0x4D8CFF);
    const std::vector<std::pair<std::string, Color>> cases{
        {"4D8CFF", blue},       {"  #4d8cff \n", blue}, {"\t4d8CfF", blue},
        {"4D8CF", fallback},    {"4D8CFF00", fallback}, {"GHIJKL", fallback},
        {"##4D8CFF", fallback}, {"#", fallback},        {"", fallback},
        {"+4D8CF", fallback},   {"4D 8CF", fallback},   {"0x4D8CFF", fallback},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Color::fromHexString(text, fallback), expected) << '"' << text << '"';
    }
    EXPECT_DOUBLE_EQ(blue.r, 0x4D / 255.0);
    EXPECT_DOUBLE_EQ(blue.a, 1.0);
}

TEST(HexColor, WritesUpperCaseChannelsRounded) {
    EXPECT_EQ(Color::fromHexString("4d8cff", Color::black()).hexString(), "4D8CFF");
    EXPECT_EQ((Color{0.5, 0.0, 1.0, 0.2}).hexString(), "8000FF");  // alpha is not written
    EXPECT_EQ((Color{1.4, -0.2, 0.0, 1.0}).hexString(), "FF0000");
    EXPECT_EQ((Color{std::nan(""), 0, 0, 1}).hexString(), "FFFFFF");
}

TEST(HexColor, MixedClampsTheAmountAndBlendsAlpha) {
    const Color a{0.0, 0.2, 1.0, 1.0};
    const Color b{1.0, 0.6, 0.0, 0.0};
    EXPECT_EQ(a.mixed(b, -1), a);
    EXPECT_EQ(a.mixed(b, 2), b);
    const Color half = a.mixed(b, 0.5);
    EXPECT_DOUBLE_EQ(half.r, 0.5);
    EXPECT_DOUBLE_EQ(half.g, 0.4);
    EXPECT_DOUBLE_EQ(half.b, 0.5);
    EXPECT_DOUBLE_EQ(half.a, 0.5);
    EXPECT_EQ(a.mixed(b, std::numeric_limits<double>::quiet_NaN()), a);
}

TEST(HexColor, UrgencyPaletteRunsFromCalmToHot) {
    const UrgencyPalette p = builtIn("dawn").palette();
    EXPECT_EQ(p.color(0), Color::rgb(0x4D8CFF));
    EXPECT_EQ(p.color(1), Color::rgb(0xFF5985));
    EXPECT_EQ(p.color(1.5), Color::rgb(0xFF5985));
    EXPECT_DOUBLE_EQ(p.color(0.25).r, (0x4D + 0.25 * (0xFF - 0x4D)) / 255.0);
}

TEST(Themes, DefaultIdsComeFromTheFirstEntries) {
    EXPECT_EQ(AppConfig::defaultThemeID(), ColorTheme::all().front().id);
    EXPECT_EQ(AppConfig{}.themeID, "dawn");
    EXPECT_EQ(ColorTheme::all().size(), 6u);
    EXPECT_EQ(GradientPreset::all().size(), 10u);
    EXPECT_EQ(GradientPreset::fallback().id, AppConfig{}.gradientID);
    EXPECT_EQ(theme(AppConfig{}), builtIn("dawn"));
}

TEST(Themes, ResolvesBuiltInCustomAndUnknownIds) {
    AppConfig c;
    c.customThemeCalm = "nonsense";
    c.themeID = "iris";
    EXPECT_EQ(theme(c), builtIn("iris"));

    c.themeID = "custom";
    c.customThemeCalm = "#2fbf9b ";
    c.customThemeHot = "FF59";
    c.customThemeBreakAccent = "";
    const ColorTheme custom = theme(c);
    EXPECT_EQ(custom.id, "custom");
    EXPECT_EQ(custom.displayName(), "自定义");
    EXPECT_EQ(custom.calm.hexString(), "2FBF9B");
    EXPECT_EQ(custom.hot.hexString(), "FF5985");
    EXPECT_EQ(custom.breakAccent, Color::white());

    c.themeID = "Custom";  // ids match exactly
    EXPECT_EQ(theme(c), builtIn("dawn"));
}

TEST(Themes, GradientsAreSeparateFromThemes) {
    AppConfig c;
    c.gradientID = "ember";
    c.themeID = "ember";
    EXPECT_EQ(activeGradient(c).name, "暖岩");
    EXPECT_EQ(activeGradient(c).colors.front().hexString(), "2E1A12");
    EXPECT_EQ(theme(c).calm.hexString(), "F2A33C");
    c.gradientID = "no-such-gradient";
    EXPECT_EQ(activeGradient(c).id, "aurora");
}

TEST(OptionLabels, TitlesAndDescriptions) {
    EXPECT_EQ(title(SkipDifficulty::hardcore), "严格");
    EXPECT_EQ(description(MenuBarStyle::full),
              "剩余的分:秒；托盘不显示文字时画在图标里（如 14m、38s）");
    EXPECT_EQ(description(BreakBackgroundKind::image), std::nullopt);
    EXPECT_EQ(title(VideoPauseMode::anywhere), "后台也算");
    EXPECT_EQ(title(AutomationKind::appleScript), "Shell 脚本");
    EXPECT_EQ(title(AutomationKind::shortcut), "命令");
    for (auto k : allCases<ReminderStyle>()) EXPECT_TRUE(description(k).has_value());
    for (auto k : allCases<DeepFocusMode>()) {
        EXPECT_FALSE(title(k).empty());
        EXPECT_FALSE(description(k).has_value());
    }
}

}  // namespace
