#pragma once

#include "ui/SettingsModel.h"

namespace davezor {

// The desktop's own file chooser, colour picker and name prompt (through the platform
// theme, so the portal's or the desktop's dialogs where there are some). Needs a
// QApplication.
SettingsDialogs desktopDialogs();

}  // namespace davezor
