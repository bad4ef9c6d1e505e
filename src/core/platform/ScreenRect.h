#pragma once

namespace davezor {

// A rectangle in global screen coordinates (y downwards). A point has no size.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

}  // namespace davezor
