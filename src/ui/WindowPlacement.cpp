/*
 * Chooses a screen for a window, finds the part of it that windows may use, and computes window
 * origins. Only the screen lookups ask Qt and the desktop for state; the rest is arithmetic on its
 * arguments, with y growing downwards.
 */
#include "ui/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "ui/Compositing.h"
#include "ui/FloatingLayout.h"

namespace davezor::placement {

int screenUnderPointer(const std::vector<QRect>& frames, QPoint pointer, int mainIndex) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(pointer)) return static_cast<int>(i);
    }
    return mainIndex;
}

QScreen* screenUnderPointer() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRect> frames;
    frames.reserve(static_cast<std::size_t>(screens.size()));
    for (const QScreen* s : screens) frames.push_back(s->geometry());
    const int main = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
    const int i = screenUnderPointer(frames, QCursor::pos(), main);
    // indexOf gives -1 without a primary screen, and an empty list leaves nothing to index; both
    // end as null.
    return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}

QRect usableArea(const QScreen* screen) {
    if (screen == nullptr) return {};
    const auto rect = [](const QRect& r) {
        return ScreenRect{r.x(), r.y(), r.width(), r.height()};
    };
    std::optional<ScreenRect> work;
    if (const auto area = desktopWorkArea()) work = rect(*area);
    const ScreenRect r =
        davezor::usableArea(rect(screen->geometry()), rect(screen->availableGeometry()), work);
    return {r.x, r.y, r.width, r.height};
}

QPoint topRight(const QRect& visible, QSize size, int right, int top) {
    return {visible.x() + visible.width() - size.width() - right, visible.y() + top};
}

// The origin is the top left corner: for a pointer at (100, 200) and a height of 80 it is (118,
// 164), which puts the bottom edge at 244.
QPoint besidePointer(QPoint pointer, QSize size) {
    return {pointer.x() + 18, pointer.y() + 44 - size.height()};
}

QPoint clampInto(QPoint origin, QSize size, const QRect& visible, int margin) {
    const int maxX = visible.x() + visible.width() - size.width() - margin;
    const int maxY = visible.y() + visible.height() - size.height() - margin;
    // The upper bound is applied last, so it wins when the window is too big: width 400 in a 300
    // wide area at x 0 with margin 10 gives x = -110. std::clamp is undefined for such crossed
    // bounds.
    return {std::min(std::max(origin.x(), visible.x() + margin), maxX),
            std::min(std::max(origin.y(), visible.y() + margin), maxY)};
}

}  // namespace davezor::placement
