#pragma once

#include <optional>
#include <vector>

#include "platform/StatusItem.h"

namespace davezor {

// The part of a screen that windows may use: the toolkit's available area, narrowed by the
// desktop's own work area where it says more (some toolkits ignore the bars of a
// multi-monitor desktop). Falls back to the screen when nothing is left.
ScreenRect usableArea(ScreenRect screen, ScreenRect available,
                      std::optional<ScreenRect> desktopWorkArea);

// One floating window: its size and the visible part inside it (a card draws a shadow
// margin around itself).
struct FloatingItem {
    int width = 0;
    int height = 0;
    ScreenRect visible;
};

// Spacing of the column, in pixels between visible parts.
struct FloatingSpacing {
    int right = 28;  // from the usable area's right edge to the visible parts
    int top = 24;    // from its top to the first visible part
    int gap = 10;    // between two visible parts
    int panelGap = 10;
};

// Window frames for the floating windows of one screen, in the order given (the heads-up
// card first, then toasts, then the capsule): a column from the top-right corner of the
// usable area, each below the one before. An open panel is never covered: the column moves
// to its left, or below it when there is no room beside it.
std::vector<ScreenRect> stackFloating(ScreenRect usable, std::optional<ScreenRect> panel,
                                      const std::vector<FloatingItem>& items,
                                      FloatingSpacing spacing = {});

// A window that follows the pointer, moved off an open panel (to its left, or to its
// right when there is no room) and kept inside the usable area.
ScreenRect keepOffPanel(ScreenRect frame, ScreenRect usable, std::optional<ScreenRect> panel,
                        int gap = 10);

bool intersects(ScreenRect a, ScreenRect b);

}  // namespace davezor
