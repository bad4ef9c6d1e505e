/*
 * Decides which screen the user is working on and computes where small windows go on it. The
 * decision weighs the front window's place, taken from a source installed at run time, then the
 * pointer where its position can be relied on, then the main screen. The inner screenInUse works
 * on plain values alone, while the one without arguments gathers them from Qt. The remaining
 * functions turn a screen into its usable area and place or clamp a window by arithmetic.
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

// Precedence: outputs named by the front window, then the largest overlap with its frame, then the
// pointer, then `mainIndex`.
int screenInUse(const std::vector<NamedScreen>& screens, const WindowPlace& front,
                std::optional<QPoint> pointer, int mainIndex) {
    std::vector<QRect> frames;
    for (const NamedScreen& s : screens) frames.push_back(s.frame);
    // Passing -1 as the fallback keeps "pointer on no screen" distinct from "pointer on the main
    // screen".
    const int underPointer = pointer ? screenUnderPointer(frames, *pointer, -1) : -1;
    // A window across two outputs: the one with the pointer, else the first.
    int named = -1;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (std::find(front.outputs.begin(), front.outputs.end(), screens[i].name) ==
            front.outputs.end()) {
            continue;
        }
        if (static_cast<int>(i) == underPointer) return underPointer;
        if (named < 0) named = static_cast<int>(i);
    }
    if (named >= 0) return named;
    if (front.frame) {
        const QRect f(front.frame->x, front.frame->y, front.frame->width, front.frame->height);
        int best = -1;
        long long bestArea = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const QRect overlap = frames[i].intersected(f);
            const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
            // A strict comparison keeps the earlier screen on a tie and leaves `best` at -1
            // without overlap. With two 1920x1080 screens side by side, an 800x600 window at x =
            // 1800 covers 72000 pixels of the first and 408000 of the second, so the second wins.
            if (area > bestArea) {
                best = static_cast<int>(i);
                bestArea = area;
            }
        }
        if (best >= 0) return best;
    }
    return underPointer >= 0 ? underPointer : mainIndex;
}

namespace {

std::function<WindowPlace()>& frontPlaceSource() {
    static std::function<WindowPlace()> source;
    return source;
}

}  // namespace

bool pointerIsCurrent() {
    // Worked out once, so the first call must come after the QGuiApplication exists. A Wayland
    // client learns the pointer's position only over its own surfaces.
    static const bool current = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform.startsWith(QLatin1String("wayland"))) return false;
        return !throughXWayland();
    }();
    return current;
}

void setFrontWindowPlace(std::function<WindowPlace()> source) {
    // The source is kept and called at each screenInUse(), so whatever it captures must live until
    // it is replaced.
    frontPlaceSource() = std::move(source);
}

QScreen* screenInUse() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    std::vector<NamedScreen> named;
    named.reserve(static_cast<std::size_t>(screens.size()));
    for (const QScreen* s : screens) {
        // X11 frames come in device pixels; a scaled screen keeps its origin there.
        QRect g = s->geometry();
        // A 1920x1080 screen at ratio 2 becomes 3840x2160 from the same origin.
        if (x11) g.setSize(g.size() * s->devicePixelRatio());
        named.push_back({s->name().toStdString(), g});
    }
    const int main = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
    const auto& source = frontPlaceSource();
    const WindowPlace front = source ? source() : WindowPlace{};
    std::optional<QPoint> pointer;
    if (pointerIsCurrent()) pointer = QCursor::pos();
    const int i = screenInUse(named, front, pointer, main);
    // Null when there is no screen at all, as the main index is then -1.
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
    // Uses x + width because QRect::right() is one pixel less.
    return {visible.x() + visible.width() - size.width() - right, visible.y() + top};
}

QPoint besidePointer(QPoint pointer, QSize size) {
    // The bottom edge lands 44 below the pointer whatever the height: pointer y 500 and height 80
    // give a top of 464.
    return {pointer.x() + 18, pointer.y() + 44 - size.height()};
}

QPoint clampInto(QPoint origin, QSize size, const QRect& visible, int margin) {
    const int maxX = visible.x() + visible.width() - size.width() - margin;
    const int maxY = visible.y() + visible.height() - size.height() - margin;
    // The upper limit is applied last, so a window too large for the area keeps its right and
    // bottom margins: width 2000 in 1920 with margin 10 gives x = -90.
    return {std::min(std::max(origin.x(), visible.x() + margin), maxX),
            std::min(std::max(origin.y(), visible.y() + margin), maxY)};
}

}  // namespace davezor::placement
