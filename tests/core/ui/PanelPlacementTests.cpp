#include <gtest/gtest.h>

#include "ui/PanelPlacement.h"

using namespace davezor;

namespace {

const ScreenRect screen{0, 0, 1920, 1080};

TEST(PanelPlacement, UnderATopIconAboveABottomOneAtThePointerOtherwise) {
    const ScreenRect topBar{0, 28, 1920, 1052};
    const ScreenRect pointer{900, 500, 0, 0};
    // Icon in a top bar near the right edge: under it, kept inside the screen.
    EXPECT_EQ(panelFrame(ScreenRect{1880, 2, 24, 24}, pointer, screen, topBar, 360, 600),
              (ScreenRect{1554, 34, 360, 600}));
    // Icon in the middle of the bar: centred under it.
    EXPECT_EQ(panelFrame(ScreenRect{800, 2, 24, 24}, pointer, screen, topBar, 360, 600),
              (ScreenRect{632, 34, 360, 600}));
    // A bottom panel: above the icon.
    const ScreenRect bottomBar{0, 0, 1920, 1040};
    EXPECT_EQ(panelFrame(ScreenRect{1700, 1050, 24, 24}, pointer, screen, bottomBar, 360, 600),
              (ScreenRect{1532, 434, 360, 600}));
    // A host that reports only the click point, and no place at all.
    EXPECT_EQ(panelFrame(ScreenRect{1000, 14, 0, 0}, pointer, screen, topBar, 360, 600),
              (ScreenRect{820, 34, 360, 600}));
    EXPECT_EQ(panelFrame(std::nullopt, pointer, screen, topBar, 360, 600),
              (ScreenRect{720, 474, 360, 600}));
}

TEST(PanelPlacement, SecondScreenAndATallPanel) {
    const ScreenRect right{1920, 0, 1920, 1080};
    EXPECT_EQ(panelFrame(ScreenRect{3800, 0, 24, 24}, {}, right, right, 360, 600),
              (ScreenRect{3474, 30, 360, 600}));
    // Taller than the screen: pinned to the top of the available area.
    EXPECT_EQ(panelFrame(ScreenRect{100, 0, 24, 24}, {}, screen, screen, 360, 2000).y, 6);
}

}  // namespace
