#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "ui/tray/DBusTypes.h"

namespace davezor::tray {

// What the tray icon shows: the application's eye mark or a symbol glyph, a short text
// (the minutes), or both.
struct TrayIconContent {
    QString glyph;      // one character of the icon font; empty for none
    QString text;       // e.g. "19m"; empty for none
    bool mark = false;  // the eye mark, in place of a glyph

    bool operator==(const TrayIconContent&) const = default;
};

// The application's eye mark on a 16 x 16 canvas: the lid's outline and the iris, the same
// shape as data/icons/com.davezor.menubar-symbolic.svg.
QPainterPath eyeMark();

// Draws the icon at `size` pixels square: white with a dark outline so it reads on light
// and dark panels alike. The glyph fills the square alone; with text it takes the upper half.
QImage renderTrayIcon(const TrayIconContent& content, int size);

// The sizes hosts pick from.
QList<QImage> renderTrayIcons(const TrayIconContent& content);

// ARGB32 in network byte order, as the StatusNotifierItem protocol wants it.
IconPixmap toIconPixmap(const QImage& image);

// Whether the desktop shows the item's label beside its icon (GNOME's AppIndicator
// extension, Unity); there the minutes need not be drawn into the icon.
bool hostShowsLabels();

}  // namespace davezor::tray
