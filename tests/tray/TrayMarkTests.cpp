#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <optional>

#include "ui/Symbols.h"
#include "ui/tray/TrayIcon.h"

using namespace davezor;

namespace {

// The shape's coverage at 8 pixels per unit of the 16 x 16 canvas.
QImage coverage(const std::function<void(QPainter&)>& draw) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

}  // namespace

// The tray draws the same eye as the installed symbolic icon: a change to one that is not
// made to the other shows here.
TEST(TrayMark, MatchesTheSymbolicIcon) {
    QSvgRenderer svg(QStringLiteral(DAVEZOR_SYMBOLIC_ICON));
    ASSERT_TRUE(svg.isValid());
    const QImage fromFile = coverage([&](QPainter& p) { svg.render(&p, QRectF(0, 0, 128, 128)); });
    const QImage fromCode = coverage([](QPainter& p) {
        p.scale(8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(tray::eyeMark());
    });

    int both = 0;
    int either = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool a = qAlpha(fromFile.pixel(x, y)) >= 128;
            const bool b = qAlpha(fromCode.pixel(x, y)) >= 128;
            both += a && b;
            either += a || b;
        }
    }
    ASSERT_GT(either, 2000);  // the shape is there at all
    EXPECT_GT(double(both) / either, 0.99);
    // The iris is solid and the lid is a ring: the centre is covered, the white of the eye not.
    EXPECT_GE(qAlpha(fromCode.pixel(64, 64)), 128);
    EXPECT_LT(qAlpha(fromCode.pixel(88, 64)), 128);
}

// The mark fills the square alone and keeps to the upper part beside the minutes, drawn
// solid in the panel's ink.
TEST(TrayMark, DrawnWithAndWithoutTheMinutes) {
    const QImage alone = tray::renderTrayIcon({QString(), QString(), true}, 32);
    const QImage withText = tray::renderTrayIcon({QString(), QStringLiteral("19m"), true}, 32);
    const auto rows = [](const QImage& image) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return std::pair{top, bottom};
    };
    const auto [aloneTop, aloneBottom] = rows(alone);
    EXPECT_LT(aloneTop, 10);
    EXPECT_GT(aloneBottom, 22);
    // Solid ink, and nothing lighter round it (no outline) for a light panel.
    EXPECT_EQ(alone.pixelColor(16, 16).rgb(), tray::TrayIconContent::inkOnLight.rgb());
    const QColor ink = tray::TrayIconContent::inkOnLight;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor c = alone.pixelColor(x, y);
            if (c.alpha() < 64) continue;
            EXPECT_LE(std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                          std::abs(c.blue() - ink.blue()),
                      12)
                << x << "," << y << " " << c.name().toStdString();
        }
    }
    const QImage onDark =
        tray::renderTrayIcon({QString(), QString(), true, tray::TrayIconContent::inkOnDark}, 32);
    EXPECT_EQ(onDark.pixelColor(16, 16).rgb(), tray::TrayIconContent::inkOnDark.rgb());
    // With the minutes, the mark ends above them and the text is drawn below.
    EXPECT_NE(withText, alone);
    const auto [textTop, textBottom] = rows(withText);
    EXPECT_LT(textTop, 4);
    EXPECT_GT(textBottom, 24);
}

// The minutes or seconds drawn in the icon are what a panel without labels shows of the
// countdown: below the symbol they take the icon's whole width, or half its height at least
// when they are short; alone they fill its width.
TEST(TrayMark, DigitsAreAsLargeAsTheIconAllows) {
    // The extent of the ink in the rows from `fromRow` down.
    const auto ink = [](const QImage& image, int fromRow) {
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = fromRow; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return QSize(right - left + 1, bottom - top + 1);
    };
    for (const int size : {16, 22, 32}) {
        SCOPED_TRACE(size);
        const int below = size / 2;  // under the symbol's band
        for (const QString& text : {QStringLiteral("38s"), QStringLiteral("14m")}) {
            const QImage image = tray::renderTrayIcon({QString(), text, true}, size);
            EXPECT_GE(ink(image, below).width(), size * 0.85) << text.toStdString();
        }
        const QImage shortText =
            tray::renderTrayIcon({QString(), QStringLiteral("5m"), true}, size);
        // Half the height at least: at 16 pixels the square's one-pixel edge costs a row.
        EXPECT_GE(ink(shortText, size * 0.4).height(), size * 0.5);
        const QImage alone = tray::renderTrayIcon({QString(), QStringLiteral("38s"), false}, size);
        EXPECT_GE(ink(alone, 0).width(), size * 0.85);
    }
}

// Hosts show the square as it is: no value, however wide, puts ink in the outermost pixels,
// where it would be cut (the "m" of "10m" lost its right edge so).
TEST(TrayMark, InkStaysInsideTheSquare) {
    const auto touchesEdge = [](const QImage& image) {
        const int n = image.width();
        for (int i = 0; i < n; ++i) {
            for (const QPoint p : {QPoint(i, 0), QPoint(i, n - 1), QPoint(0, i), QPoint(n - 1, i)}) {
                if (qAlpha(image.pixel(p)) > 0) return true;
            }
        }
        return false;
    };
    const char32_t code = symbols::glyph("pause.circle.fill");
    const QString glyph = QString::fromUcs4(&code, 1);
    for (const int size : {16, 22, 24, 32, 48}) {
        for (const QString& text : {QStringLiteral("10m"), QStringLiteral("19m"),
                                    QStringLiteral("59s"), QStringLiteral("88m")}) {
            SCOPED_TRACE(size);
            SCOPED_TRACE(text.toStdString());
            EXPECT_FALSE(touchesEdge(tray::renderTrayIcon({QString(), text, true}, size)));
            EXPECT_FALSE(touchesEdge(tray::renderTrayIcon({QString(), text, false}, size)));
            EXPECT_FALSE(touchesEdge(tray::renderTrayIcon({glyph, text, false}, size)));
        }
    }
}

// The ink is the panel's own text colour when the tray publishes one, else the symbolic
// colour of the panel's side; a grey that reads on neither side is not taken.
TEST(TrayMark, InkForThePanel) {
    using tray::TrayIconContent;
    struct Case {
        std::optional<QColor> foreground;
        bool dark;
        QColor ink;
    };
    const Case cases[] = {
        {std::nullopt, false, TrayIconContent::inkOnLight},
        {std::nullopt, true, TrayIconContent::inkOnDark},
        {QColor(0x2E, 0x34, 0x36), true, QColor(0x2E, 0x34, 0x36)},  // the tray knows better
        {QColor(250, 250, 250), false, QColor(250, 250, 250)},
        {QColor(128, 128, 128), false, TrayIconContent::inkOnLight},
        {QColor(128, 128, 128), true, TrayIconContent::inkOnDark},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tray::trayInk(c.foreground, c.dark).rgb(), c.ink.rgb())
            << (c.foreground ? c.foreground->name().toStdString() : "none") << " " << c.dark;
    }
    EXPECT_TRUE(tray::panelLooksDark(QStringLiteral("ubuntu:GNOME"), QString(), false));
    EXPECT_TRUE(tray::panelLooksDark(QStringLiteral("KDE"), QStringLiteral("breeze-dark"), false));
    EXPECT_FALSE(tray::panelLooksDark(QStringLiteral("XFCE"), QStringLiteral("Papirus-Light"), true));
    EXPECT_TRUE(tray::panelLooksDark(QStringLiteral("XFCE"), QStringLiteral("elementary"), true));
    EXPECT_FALSE(tray::panelLooksDark(QString(), QStringLiteral("hicolor"), false));
}

// The views set the application font to the CJK face at their first window; the minutes
// stay in the desktop's face (they changed look after the first break, and kept that large
// face mapped all day for a few digits).
TEST(TrayMark, MinutesKeepTheDesktopFaceAfterTheViewsSetTheirs) {
    const QFont desktop = QGuiApplication::font();
    const QImage before = tray::renderTrayIcon({QString(), QStringLiteral("19m"), true}, 48);
    QFont views = desktop;
    views.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Serif")});
    QGuiApplication::setFont(views);
    const QImage after = tray::renderTrayIcon({QString(), QStringLiteral("19m"), true}, 48);
    QGuiApplication::setFont(desktop);
    EXPECT_EQ(before, after);
}
