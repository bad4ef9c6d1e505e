#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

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

// The mark fills the square alone and keeps to the upper part beside the minutes; its
// outline keeps it visible on light and dark panels.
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
    // White fill with a dark outline.
    EXPECT_EQ(alone.pixelColor(16, 16).rgb(), QColor(Qt::white).rgb());
    bool dark = false;
    for (int x = 0; x < 32 && !dark; ++x) {
        const QColor c = alone.pixelColor(x, 16);
        dark = c.alpha() > 64 && c.lightness() < 100;
    }
    EXPECT_TRUE(dark);
    // With the minutes, the mark ends above them and the text is drawn below.
    EXPECT_NE(withText, alone);
    const auto [textTop, textBottom] = rows(withText);
    EXPECT_LT(textTop, 4);
    EXPECT_GT(textBottom, 24);
}

// The minutes or seconds drawn in the icon are what a panel without labels shows of the
// countdown: below the symbol they take the icon's whole width, or more than half its height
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
        EXPECT_GE(ink(shortText, size * 0.4).height(), size * 0.52);
        const QImage alone = tray::renderTrayIcon({QString(), QStringLiteral("38s"), false}, size);
        EXPECT_GE(ink(alone, 0).width(), size * 0.85);
    }
}
