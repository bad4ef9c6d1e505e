#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <optional>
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
    QColor ink = inkOnLight;  // what it is drawn in: the panel's text colour

    // The symbolic icons' colours for a light and a dark panel.
    static inline const QColor inkOnLight{0x2E, 0x34, 0x36};
    static inline const QColor inkOnDark{0xEE, 0xEE, 0xEC};

    bool operator==(const TrayIconContent&) const = default;
};

// The application's eye mark on a 16 x 16 canvas: the lid's outline and the iris, the same
// shape as data/icons/com.davezor.menubar-symbolic.svg.
QPainterPath eyeMark();

// Draws the icon at `size` pixels square in its ink, as a symbolic icon is, with every
// antialiased edge inside the square. The glyph fills the square alone; with text it takes
// the upper half.
QImage renderTrayIcon(const TrayIconContent& content, int size);

// The ink for the panel the icon sits on: the panel's own text colour when the tray says it
// (an XEmbed tray's _NET_SYSTEM_TRAY_COLORS), else the symbolic colour for a dark or a light
// panel. A colour too faint to read is not taken.
QColor trayInk(std::optional<QColor> panelForeground, bool panelDark);

// Whether the panel is dark, guessed without the tray's word: GNOME's top bar is dark in
// either scheme; an icon theme made for dark panels ("breeze-dark", "Papirus-Dark") or for
// light ones says which; else the desktop's light or dark.
bool panelLooksDark(const QString& currentDesktops, const QString& iconTheme, bool desktopDark);

// The sizes hosts pick from.
QList<QImage> renderTrayIcons(const TrayIconContent& content);

// ARGB32 in network byte order, as the StatusNotifierItem protocol wants it.
IconPixmap toIconPixmap(const QImage& image);

// Whether the desktop shows the item's label beside its icon (GNOME's AppIndicator
// extension, Unity); there the minutes need not be drawn into the icon.
bool hostShowsLabels(const QStringList& desktops);

}  // namespace davezor::tray
