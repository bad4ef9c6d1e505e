#pragma once

#include <optional>

#include "platform/StatusItem.h"

namespace davezor {

// Where the panel goes: centred under the tray icon when the icon sits in the upper half of
// its screen, above it otherwise (a panel at the bottom); at the pointer when the icon's
// place is unknown. Always inside the screen's available area, `gap` away from the icon.
ScreenRect panelFrame(std::optional<ScreenRect> anchor, ScreenRect pointer, ScreenRect screen,
                      ScreenRect available, int width, int height, int gap = 6);

}  // namespace davezor
