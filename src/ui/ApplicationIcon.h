#pragma once

#include <QIcon>

namespace davezor {

// The program's icon for its windows: the installed theme icon, else the copy built in (a
// run from the build tree, or a desktop whose icon theme lacks it).
QIcon applicationIcon();

}  // namespace davezor
