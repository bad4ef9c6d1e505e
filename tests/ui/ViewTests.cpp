#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <memory>

#include "UiHarness.h"
#include "ui/BreakOverlayModel.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"

namespace davezor::testing {
namespace {

// The views as the controllers build them, on two offscreen screens: 1920×1080 on the left,
// 1280×800 on the right.
class ViewTest : public ::testing::Test, public UiHarness {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        QCursor::setPos(2500, 300);  // on the right screen
        configure([](AppConfig& c) {
            c.focusSeconds = 60;
            c.breakSeconds = 60;
            c.skipDelaySeconds = 5;
            c.messages = {"喝口水"};
        });
    }
    void TearDown() override { settle(); }

    QuickRuntime runtime;
    QtOverlayWindowController overlay{runtime, clock, scheduler};
    QtHeadsUpWindowController headsUp{runtime, clock, scheduler};
    QtToastWindowController toast{runtime, scheduler};
    QtDimOverlayWindowController dim{runtime, scheduler};
    QtFloatingCountdownWindowController floating{runtime, clock, scheduler};
};

TEST_F(ViewTest, BreakScreenShowsButtonsOnlyUnderThePointer) {
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    const auto windows = overlay.windows();
    ASSERT_EQ(windows.size(), 2u);
    QQuickView* secondary = windows[0];
    QQuickView* primary = windows[1];

    for (QQuickView* w : windows) {
        EXPECT_EQ(text(item(w, "headline")), "休息一下");
        EXPECT_EQ(text(item(w, "clock")), "01:00");
        EXPECT_EQ(text(item(w, "message")), "喝口水");
        EXPECT_EQ(text(item(w, "footer")), "站起来活动一下 · 看向 6 米外 · 深呼吸");
        EXPECT_FALSE(shown(item(w, "progressLine")));
    }
    EXPECT_EQ(titles(items(primary, "postponeButton")),
              (std::vector<std::string>{"推迟 1 分", "推迟 5 分", "推迟 15 分"}));
    QQuickItem* skip = item(primary, "skipButton");
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(title(skip), "5s");
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_EQ(text(item(primary, "skipHint")), "5 秒后可以跳过这次休息");

    EXPECT_TRUE(items(secondary, "postponeButton").isEmpty());
    EXPECT_EQ(item(secondary, "skipButton"), nullptr);
    EXPECT_FALSE(shown(item(secondary, "actions")));

    advance(5);
    EXPECT_EQ(title(skip), "跳过休息");
    EXPECT_TRUE(skip->isEnabled());
    EXPECT_FALSE(shown(item(primary, "skipHint")));
    advance(1);
    EXPECT_EQ(text(item(primary, "clock")), "00:54");
}

TEST_F(ViewTest, ClickingTheUnlockedSkipButtonEndsTheBreak) {
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    QQuickView* primary = overlay.windows()[1];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(primary));
    const auto centre = [&] {
        QQuickItem* skip = item(primary, "skipButton");
        return skip->mapToScene(QPointF(skip->width() / 2, skip->height() / 2)).toPoint();
    };
    QTest::mouseClick(primary, Qt::LeftButton, {}, centre());
    settle();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);  // still held back

    advance(5);
    QTest::mouseClick(primary, Qt::LeftButton, {}, centre());
    settle();
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(today().breaksSkipped, 1);
}

TEST_F(ViewTest, HardcoreKeepsOnlyThePostponeButtons) {
    configure([](AppConfig& c) {
        c.skipDifficulty = SkipDifficulty::hardcore;
        c.longBreakEnabled = true;
        c.longBreaksEvery = 3;
    });
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    QQuickView* primary = overlay.windows()[1];
    EXPECT_EQ(item(primary, "skipButton"), nullptr);
    EXPECT_FALSE(shown(item(primary, "skipHint")));
    EXPECT_EQ(items(primary, "postponeButton").size(), 3);
    EXPECT_EQ(text(item(primary, "progressLine")), "再 2 次短休息后进入长休息");
}

TEST_F(ViewTest, HeadsUpCardButtons) {
    struct Case {
        bool allowPostpone;
        bool longNext;
        std::vector<std::string> extend;
    };
    const Case cases[] = {
        {true, false, {"+1分", "+5分", "+15分"}},
        {false, true, {}},
    };
    for (const Case& c : cases) {
        configure([&](AppConfig& a) {
            a.allowPostpone = c.allowPostpone;
            a.longBreakEnabled = c.longNext;
            a.longBreaksEvery = 1;
            a.longBreakSeconds = 120;
        });
        engine.focusRemaining = 42;
        headsUp.show(engine, settings);
        settle();
        QQuickView* card = headsUp.panel();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(text(item(card, "clock")), "00:42");
        EXPECT_EQ(title(item(card, "startButton")), "现在开始");
        EXPECT_TRUE(item(card, "startButton")->isEnabled());
        EXPECT_EQ(titles(items(card, "extendButton")), c.extend);
        EXPECT_EQ(shown(item(card, "longBadge")), c.longNext);
        EXPECT_EQ(text(item(card, "subtitle")), c.longNext
                                                    ? "这次是长休息 2 分钟，起来走动一下"
                                                    : "让眼睛离开屏幕 1 分钟，手上这段收个尾");
        if (!c.extend.empty()) {
            // The start button takes the free width; the others their natural width.
            EXPECT_GT(item(card, "startButton")->width(), items(card, "extendButton")[0]->width());
        }
        headsUp.hide();
        settle();
    }
}

TEST_F(ViewTest, ToastDimAndCapsuleTexts) {
    toast.show("eye", "眨眼提醒", "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次", 7);
    settle();
    ASSERT_NE(toast.panel(), nullptr);
    EXPECT_EQ(text(item(toast.panel(), "title")), "眨眼提醒");
    EXPECT_EQ(text(item(toast.panel(), "message")), "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次");
    EXPECT_EQ(toast.panel()->width(), 300 + 24);

    dim.pulse();
    settle();
    ASSERT_EQ(dim.windows().size(), 2u);
    EXPECT_EQ(text(item(dim.windows()[0], "prompt")), "眨眨眼，让眼睛润一润");

    engine.focusRemaining = 9;
    floating.show(engine, settings, true);
    settle();
    ASSERT_NE(floating.panel(), nullptr);
    EXPECT_EQ(text(item(floating.panel(), "clock")), "00:09");
}

// Ticking clocks and counts: each digit sits in a cell of the widest digit's width, so in a
// font whose digits differ in width the number neither changes width nor moves its digits.
TEST_F(ViewTest, TickingDigitsKeepTheirPlacesInAProportionalFont) {
    QFont font(QStringLiteral("Cantarell"));
    font.setPixelSize(40);
    const QFontMetricsF plain(font);
    if (QFontInfo(font).family() != QStringLiteral("Cantarell") ||
        plain.horizontalAdvance(QStringLiteral("11:11")) ==
            plain.horizontalAdvance(QStringLiteral("00:00"))) {
        GTEST_SKIP() << "needs a font with proportional digits (fonts-cantarell)";
    }
    QQmlEngine qml;
    QQmlComponent component(&qml, QUrl(QStringLiteral("qrc:/Davezor/Ui/TabularText.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto* row = qobject_cast<QQuickItem*>(made.get());
    ASSERT_NE(row, nullptr) << component.errorString().toStdString();
    row->setProperty("font", font);
    QQuickWindow window;
    row->setParentItem(window.contentItem());

    // The x of every piece, in order, and the whole width.
    const auto layout = [&](const char* text) {
        row->setProperty("text", QString::fromLatin1(text));
        row->ensurePolished();
        QCoreApplication::processEvents();
        std::vector<double> xs;
        for (QQuickItem* piece : row->childItems()) {
            if (piece->property("piece").isValid()) xs.push_back(piece->x());
        }
        std::sort(xs.begin(), xs.end());
        xs.push_back(row->implicitWidth());
        return xs;
    };
    const auto reference = layout("00:00");
    ASSERT_EQ(reference.size(), 6u);
    for (const char* text : {"11:11", "18:47", "59:59", "01:10"}) {
        EXPECT_EQ(layout(text), reference) << text;
    }
    EXPECT_EQ(row->property("text").toString(), QStringLiteral("01:10"));
}

}  // namespace
}  // namespace davezor::testing
