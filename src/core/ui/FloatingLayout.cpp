/*
 * Computes window frames from plain rectangles, without calling any toolkit. usableArea gives the
 * area to lay out in; stackFloating then places a whole column, and keepOffPanel a single window.
 * Both grow the panel by the gap before testing for overlap, and both clamp last, so the usable
 * area's bounds have the final word. y grows downward.
 */
#include "ui/FloatingLayout.h"

#include <algorithm>

namespace davezor {

namespace {

// Rectangles that merely touch do not intersect: one from x 0 to 10 and one from 10 to 20 give
// right equal to left.
std::optional<ScreenRect> intersection(ScreenRect a, ScreenRect b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return ScreenRect{left, top, right - left, bottom - top};
}

ScreenRect inflated(ScreenRect r, int by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// If the range is empty (high below low), low wins, so something too large is aligned to the left
// or top edge.
int clampInto(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

bool intersects(ScreenRect a, ScreenRect b) {
    return intersection(a, b).has_value();
}

ScreenRect usableArea(ScreenRect screen, ScreenRect available,
                      std::optional<ScreenRect> desktopWorkArea) {
    std::optional<ScreenRect> area = intersection(screen, available);
    if (!area) return screen;
    if (desktopWorkArea) {
        // The work area can only narrow the result; one that does not overlap it is ignored.
        if (auto narrowed = intersection(*area, *desktopWorkArea)) area = narrowed;
    }
    return *area;
}

std::vector<ScreenRect> stackFloating(ScreenRect usable, std::optional<ScreenRect> panel,
                                      const std::vector<FloatingItem>& items,
                                      FloatingSpacing spacing) {
    // The visible column, laid out from the top right.
    int columnWidth = 0;
    int columnHeight = 0;
    for (const FloatingItem& item : items) {
        columnWidth = std::max(columnWidth, item.visible.width);
        // A gap goes between items, not before the first: heights 50 and 30 with a gap of 10 make
        // 90.
        columnHeight += item.visible.height + (columnHeight > 0 ? spacing.gap : 0);
    }
    int right = usable.x + usable.width - spacing.right;
    int top = usable.y + spacing.top;
    if (panel && !items.empty()) {
        const ScreenRect column{right - columnWidth, top, columnWidth, columnHeight};
        if (intersects(column, inflated(*panel, spacing.panelGap))) {
            const int besideRight = panel->x - spacing.panelGap;
            // With usable.x 0, panel->x 300 and a panelGap of 10, besideRight is 290. A column 280
            // wide starts at 10 and just fits; one 281 wide goes below the panel.
            if (besideRight - columnWidth >= usable.x + spacing.panelGap) {
                right = besideRight;
            } else {
                top = panel->y + panel->height + spacing.panelGap;
            }
        }
    }
    std::vector<ScreenRect> frames;
    frames.reserve(items.size());
    for (const FloatingItem& item : items) {
        // The window's origin puts its visible part's top-right corner in place.
        ScreenRect frame{right - item.visible.x - item.visible.width, top - item.visible.y,
                         item.width, item.height};
        // Never off the usable area: a window too tall for what is left stays at its bottom.
        frame.x = clampInto(frame.x, usable.x - item.visible.x,
                            usable.x + usable.width - item.visible.x - item.visible.width);
        // The bounds are shifted by the visible part's offset, so a shadow margin may pass the
        // edge.
        frame.y = clampInto(frame.y, usable.y - item.visible.y,
                            usable.y + usable.height - item.visible.y - item.visible.height);
        frames.push_back(frame);
        // Steps on from the planned position, not from the clamped frame.
        top += item.visible.height + spacing.gap;
    }
    return frames;
}

ScreenRect keepOffPanel(ScreenRect frame, ScreenRect usable, std::optional<ScreenRect> panel,
                        int gap) {
    if (panel && intersects(frame, inflated(*panel, gap))) {
        const int left = panel->x - gap - frame.width;
        // With panel->x 100, a gap of 10 and a frame 120 wide, left is -30; if usable.x is 0, the
        // frame goes to the panel's right.
        frame.x = left >= usable.x ? left : panel->x + panel->width + gap;
    }
    frame.x = clampInto(frame.x, usable.x, usable.x + usable.width - frame.width);
    frame.y = clampInto(frame.y, usable.y, usable.y + usable.height - frame.height);
    return frame;
}

}  // namespace davezor
