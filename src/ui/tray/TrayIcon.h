#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include "ui/tray/DBusTypes.h"

namespace davezor::tray {

// What the tray icon shows: a symbol glyph, a short text (the minutes), or both.
struct TrayIconContent {
    QString glyph;  // one character of the icon font; empty for none
    QString text;   // e.g. "19m"; empty for none

    bool operator==(const TrayIconContent&) const = default;
};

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
