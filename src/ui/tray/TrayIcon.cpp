#include "ui/tray/TrayIcon.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>

#include "ui/Symbols.h"

namespace davezor::tray {

namespace {

QString iconFamily() {
    // Worked out once per process. An installed family is preferred to loading the font file; if
    // that file gives no family, the wanted name is returned anyway and Qt picks a substitute.
    static const QString family = [] {
        const QString wanted = QString::fromUtf8(
            symbols::fontFamily.data(), static_cast<qsizetype>(symbols::fontFamily.size()));
        if (QFontDatabase::families().contains(wanted)) return wanted;
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(
            symbols::fontFile.data(), static_cast<qsizetype>(symbols::fontFile.size())));
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        return loaded.isEmpty() ? wanted : loaded.first();
    }();
    return family;
}

// `path` scaled to fit `box` and centred in it.
QPainterPath fitted(const QPainterPath& path, const QRectF& box) {
    const QRectF bounds = path.boundingRect();
    // Blank text has no extent, and the scale below would divide by zero.
    if (bounds.isEmpty()) return path;
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    // QTransform applies the last call first: the path's centre moves to the origin, the path is
    // scaled there, then it moves to the box's centre. A 10 x 20 path in a 20 x 20 box gets the
    // scale min(2, 1) = 1.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

// The path of `text` in `font`, scaled to fit `box` and centred in it.
QPainterPath fitted(const QString& text, const QFont& font, const QRectF& box) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return fitted(path, box);
}

}  // namespace

QPainterPath eyeMark() {
    // The lid's outer edge runs clockwise and its inner edge the other way round, so the
    // white of the eye stays open under either fill rule; the iris sits inside it.
    QPainterPath mark(QPointF(0.5, 8));
    mark.cubicTo(3.2, 1.6, 12.8, 1.6, 15.5, 8);
    mark.cubicTo(12.8, 14.4, 3.2, 14.4, 0.5, 8);
    mark.closeSubpath();
    mark.moveTo(2.5, 8);
    mark.cubicTo(4.8, 12.1, 11.2, 12.1, 13.5, 8);
    mark.cubicTo(11.2, 3.9, 4.8, 3.9, 2.5, 8);
    mark.closeSubpath();
    // At the middle the inner lid edge spans y 4.925 to 11.075 and the iris 5.2 to 10.8, so a thin
    // gap stays open.
    mark.addEllipse(QPointF(8, 8), 2.8, 2.8);
    return mark;
}

QImage renderTrayIcon(const TrayIconContent& content, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double s = size;
    // A pixel clear of the edge on every side: smoothing spills half a pixel past a path, and
    // hosts show the square as it is, so anything at the edge is cut.
    const double margin = std::max(1.0, s * 0.04);
    QPainterPath shape;
    QFont glyphFont(iconFamily());
    glyphFont.setPixelSize(std::max(8, size));
    // The desktop's own face, not the application font: the views set that to the CJK face
    // while they are up, which would change the digits' face with them.
    QFont textFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    textFont.setPixelSize(std::max(8, size));
    textFont.setBold(true);

    // With text, the symbol keeps to a band at the top and the text takes the rest: the
    // digits are what the user reads, so they get as much of the square as they can use.
    const QRectF whole(margin, margin, s - 2 * margin, s - 2 * margin);
    const QRectF topBand(s * 0.2, margin, s * 0.6, s * 0.34);
    const QRectF textBand(margin, s * 0.4, s - 2 * margin, s * 0.6 - margin);
    if (content.mark) {
        const QRectF box =
            content.text.isEmpty() ? whole : QRectF(s * 0.08, margin, s * 0.84, s * 0.34);
        shape.addPath(fitted(eyeMark(), box));
        if (!content.text.isEmpty()) shape.addPath(fitted(content.text, textFont, textBand));
    } else if (!content.glyph.isEmpty() && !content.text.isEmpty()) {
        shape.addPath(fitted(content.glyph, glyphFont, topBand));
        shape.addPath(fitted(content.text, textFont, textBand));
    } else if (!content.glyph.isEmpty()) {
        shape.addPath(fitted(content.glyph, glyphFont, whole));
    } else if (!content.text.isEmpty()) {
        shape.addPath(fitted(content.text, textFont, whole));
    }
    shape.setFillRule(Qt::WindingFill);

    p.setPen(Qt::NoPen);
    p.setBrush(content.ink);
    p.drawPath(shape);
    return image;
}

QColor trayInk(std::optional<QColor> panelForeground, bool panelDark) {
    const QColor fallback = panelDark ? TrayIconContent::inkOnDark : TrayIconContent::inkOnLight;
    if (!panelForeground || !panelForeground->isValid()) return fallback;
    QColor ink = *panelForeground;
    ink.setAlpha(255);
    // A mid grey reads on neither kind of panel.
    const double l = ink.lightnessF();
    return l > 0.35 && l < 0.65 ? fallback : ink;
}

bool panelLooksDark(const QString& currentDesktops, const QString& iconTheme, bool desktopDark) {
    for (const QString& d : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (d.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            d.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    const QString theme = iconTheme.toLower();
    if (theme.endsWith(QLatin1String("dark"))) return true;
    if (theme.endsWith(QLatin1String("light"))) return false;
    return desktopDark;
}

QList<QImage> renderTrayIcons(const TrayIconContent& content) {
    QList<QImage> out;
    for (const int size : {16, 22, 32, 48, 64}) out.append(renderTrayIcon(content, size));
    return out;
}

IconPixmap toIconPixmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    IconPixmap pixmap{argb.width(), argb.height(), QByteArray()};
    pixmap.bytes.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    char* out = pixmap.bytes.data();
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha comes first: the pixel 0x80FF0000 is written as the bytes 80 FF 00 00, with no
            // padding between rows.
            qToBigEndian<quint32>(argb.pixel(x, y), out);
            out += 4;
        }
    }
    return pixmap;
}

bool hostShowsLabels(const QStringList& desktops) {
    for (const QString& d : desktops) {
        if (d.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            d.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace davezor::tray
