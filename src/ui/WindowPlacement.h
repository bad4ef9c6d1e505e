#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemActivity.h"

class QScreen;

namespace davezor::placement {

// Index of the first frame containing the pointer; else `mainIndex` (-1: none).
int screenUnderPointer(const std::vector<QRect>& frames, QPoint pointer, int mainIndex);

// A screen by its output name and its frame in the coordinates of the window place.
struct NamedScreen {
    std::string name;
    QRect frame;
};
// The screen the user works on: the one the desktop says the front window is on (by
// output name, else the screen its frame overlaps most), else the one under `pointer`
// when the pointer's place is current, else `mainIndex`.
int screenInUse(const std::vector<NamedScreen>& screens, const WindowPlace& front,
                std::optional<QPoint> pointer, int mainIndex);
// The same among the application's screens, asking the source set below; null when there
// is no screen.
QScreen* screenInUse();
// Whether the pointer's place is known wherever it goes: on an X server without Wayland
// (and the offscreen platform); a Wayland client, or an X client of XWayland, learns it
// only over its own windows.
bool pointerIsCurrent();
// Where the front window is, as the desktop tells (set once by the shell).
void setFrontWindowPlace(std::function<WindowPlace()> source);

// The part of `screen` windows may use: its available area less the desktop's bars.
QRect usableArea(const QScreen* screen);

// A window of `size` in the top-right corner of `visible`, `right` from its right edge and
// `top` below its top edge.
QPoint topRight(const QRect& visible, QSize size, int right, int top);
// Beside and below the pointer: 18 to the right, the bottom edge 44 below the pointer.
QPoint besidePointer(QPoint pointer, QSize size);
// Keeps a window of `size` at least `margin` inside `visible`.
QPoint clampInto(QPoint origin, QSize size, const QRect& visible, int margin);

}  // namespace davezor::placement
