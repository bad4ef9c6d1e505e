#include <gtest/gtest.h>

#include "ui/FloatingLayout.h"

using namespace davezor;

namespace {

// A card and a toast with a 12 px shadow margin around them, and a capsule without one.
const FloatingItem card{396, 184, {12, 12, 372, 160}};
const FloatingItem toast{324, 84, {12, 12, 300, 60}};
const FloatingItem capsule{80, 24, {0, 0, 80, 24}};
// The left monitor under a 26 px bar.
const ScreenRect usable{0, 26, 1920, 1054};

ScreenRect visiblePart(ScreenRect frame, const FloatingItem& item) {
    return {frame.x + item.visible.x, frame.y + item.visible.y, item.visible.width,
            item.visible.height};
}

bool inside(ScreenRect r, ScreenRect area) {
    return r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width &&
           r.y + r.height <= area.y + area.height;
}

// What every layout must hold: visible parts inside the usable area, none over another,
// none over the panel.
void expectTidy(const std::vector<ScreenRect>& frames, const std::vector<FloatingItem>& items,
                ScreenRect area, std::optional<ScreenRect> panel) {
    ASSERT_EQ(frames.size(), items.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ScreenRect v = visiblePart(frames[i], items[i]);
        EXPECT_TRUE(inside(v, area)) << "item " << i;
        if (panel) {
            EXPECT_FALSE(intersects(v, *panel)) << "item " << i << " covers the panel";
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(intersects(v, visiblePart(frames[j], items[j])))
                << "item " << i << " covers item " << j;
        }
    }
}

TEST(FloatingLayout, ACardThenAToastThenTheCapsuleDownTheTopRightCorner) {
    const std::vector<FloatingItem> items{card, toast, capsule};
    const auto frames = stackFloating(usable, std::nullopt, items);
    expectTidy(frames, items, usable, std::nullopt);
    // Right edges of the visible parts line up 28 px from the area's edge, below the bar.
    EXPECT_EQ(frames[0], (ScreenRect{1508, 38, 396, 184}));
    EXPECT_EQ(visiblePart(frames[1], toast).y, 50 + 160 + 10);
    EXPECT_EQ(visiblePart(frames[2], capsule).x + 80, 1920 - 28);
    // Alone, a toast takes the card's place.
    EXPECT_EQ(visiblePart(stackFloating(usable, std::nullopt, {toast})[0], toast).y, 50);
}

TEST(FloatingLayout, AnOpenPanelIsNeverCovered) {
    const std::vector<FloatingItem> items{card, toast, capsule};
    // The panel under a tray icon at the right end of the bar: the column moves to its left.
    const ScreenRect panel{1554, 32, 360, 600};
    const auto beside = stackFloating(usable, panel, items);
    expectTidy(beside, items, usable, panel);
    EXPECT_EQ(visiblePart(beside[0], card).x + 372, 1554 - 10);
    EXPECT_EQ(visiblePart(beside[0], card).y, 50);

    // No room to its left (a narrow screen): below it.
    const ScreenRect narrow{0, 26, 800, 1054};
    const ScreenRect wide{200, 32, 590, 500};
    const auto below = stackFloating(narrow, wide, items);
    expectTidy(below, items, narrow, wide);
    EXPECT_EQ(visiblePart(below[0], card).y, 32 + 500 + 10);

    // A panel elsewhere on the screen changes nothing.
    EXPECT_EQ(stackFloating(usable, ScreenRect{100, 500, 360, 400}, items),
              stackFloating(usable, std::nullopt, items));
}

TEST(FloatingLayout, TheUsableAreaLeavesOutTheDesktopsBars) {
    const ScreenRect left{0, 0, 1920, 1080};
    const ScreenRect right{1920, 0, 1920, 1080};
    // The toolkit gave the whole monitor; the desktop's work area knows the bar.
    const ScreenRect workArea{0, 26, 3840, 1054};
    EXPECT_EQ(usableArea(left, left, workArea), (ScreenRect{0, 26, 1920, 1054}));
    EXPECT_EQ(usableArea(right, right, workArea), (ScreenRect{1920, 26, 1920, 1054}));
    // The toolkit's own narrower area stays; a work area elsewhere, or none, changes nothing.
    EXPECT_EQ(usableArea(left, ScreenRect{0, 40, 1920, 1000}, workArea),
              (ScreenRect{0, 40, 1920, 1000}));
    EXPECT_EQ(usableArea(right, right, ScreenRect{0, 0, 1920, 1080}), right);
    EXPECT_EQ(usableArea(left, left, std::nullopt), left);
    EXPECT_EQ(usableArea(left, ScreenRect{}, std::nullopt), left);
}

TEST(FloatingLayout, APointerFollowerStepsOffThePanel) {
    const ScreenRect panel{1554, 32, 360, 600};
    // Over the panel: to its left, at the same height.
    EXPECT_EQ(keepOffPanel(ScreenRect{1600, 200, 80, 24}, usable, panel),
              (ScreenRect{1554 - 10 - 80, 200, 80, 24}));
    // A panel at the left edge: to its right.
    EXPECT_EQ(keepOffPanel(ScreenRect{20, 200, 80, 24}, usable, ScreenRect{0, 32, 360, 600}),
              (ScreenRect{370, 200, 80, 24}));
    // Elsewhere it only stays inside the area.
    EXPECT_EQ(keepOffPanel(ScreenRect{-20, 1070, 80, 24}, usable, panel),
              (ScreenRect{0, 1056, 80, 24}));
}

}  // namespace
