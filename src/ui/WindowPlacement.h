#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QScreen;

namespace davezor::placement {

// Index of the first frame containing the pointer; else `mainIndex` (-1: none).
int screenUnderPointer(const std::vector<QRect>& frames, QPoint pointer, int mainIndex);
// The screen under the pointer among the application's screens; else the primary screen;
// null when there is none.
QScreen* screenUnderPointer();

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
