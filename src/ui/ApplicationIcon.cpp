/*
 * Resolves the window icon by theme name, with the SVG resource as fallback.
 */
#include "ui/ApplicationIcon.h"

namespace davezor {

QIcon applicationIcon() {
    return QIcon::fromTheme(QStringLiteral("com.davezor.menubar"),
                            QIcon(QStringLiteral(":/icons/com.davezor.menubar.svg")));
}

}  // namespace davezor
