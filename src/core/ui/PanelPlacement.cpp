#include "ui/PanelPlacement.h"

#include <algorithm>

namespace davezor {

ScreenRect panelFrame(std::optional<ScreenRect> anchor, ScreenRect pointer, ScreenRect screen,
                      ScreenRect available, int width, int height, int gap) {
    const ScreenRect a = anchor.value_or(pointer);
    const int centreX = a.x + a.width / 2;
    const bool below = a.y + a.height / 2 < screen.y + screen.height / 2;
    ScreenRect frame{centreX - width / 2, below ? a.y + a.height + gap : a.y - gap - height, width,
                     height};
    // An icon inside the available area's edge (a panel bar) never pushes the panel off it.
    frame.x =
        std::max(available.x + gap, std::min(frame.x, available.x + available.width - width - gap));
    frame.y = std::max(available.y + gap,
                       std::min(frame.y, available.y + available.height - height - gap));
    return frame;
}

}  // namespace davezor
