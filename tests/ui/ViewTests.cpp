#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include "../support/TestTime.h"
#include "UiHarness.h"
#include "text/L10n.h"
#include "ui/BreakOverlayModel.h"
#include "ui/QtWindowControllers.h"
#include "ui/QuickRuntime.h"
#include "ui/UiSupport.h"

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
    EXPECT_EQ(title(skip), "5 秒");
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

// A click aimed at a button lands on it whenever it comes: the row keeps its size and place
// from the locked skip button to the unlocked one and the end of the break, and the dial
// sits at the same height on every screen, with or without the buttons.
TEST_F(ViewTest, BreakScreenButtonsStayPutAndDialsLineUp) {
    configure([](AppConfig& c) {
        c.breakSeconds = 30;
        c.skipDelaySeconds = 10;
    });
    runIntoBreak();
    overlay.show(engine, settings);
    settle();
    QQuickView* secondary = overlay.windows()[0];
    QQuickView* primary = overlay.windows()[1];
    // The screen's own half-second entrance (a slight zoom) is over.
    QQuickItem* stage = item(primary, "stage");
    ASSERT_NE(stage, nullptr);
    QElapsedTimer entrance;
    entrance.start();
    while (stage->scale() != 1.0 && entrance.elapsed() < davezor::testing::scaledMs(3000)) {
        QTest::qWait(20);
    }
    ASSERT_EQ(stage->scale(), 1.0);
    const auto frame = [&](const char* name) {
        QQuickItem* i = item(primary, name);
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    };
    const QRectF locked = frame("skipButton");
    const QRectF postpone = frame("postponeButton");
    ASSERT_FALSE(locked.isEmpty());
    EXPECT_TRUE(shown(item(primary, "skipHint")));

    advance(10);  // unlocked: the hint line is gone
    EXPECT_FALSE(shown(item(primary, "skipHint")));
    EXPECT_EQ(title(item(primary, "skipButton")), "跳过休息");
    EXPECT_EQ(frame("skipButton"), locked);
    EXPECT_EQ(frame("postponeButton"), postpone);
    advance(11);  // the last ten seconds: "end the break"
    EXPECT_EQ(title(item(primary, "skipButton")), "结束休息");
    EXPECT_EQ(frame("skipButton"), locked);

    // The dial's centre sits as far from the middle of each screen.
    const auto fromMiddle = [](QQuickView* w) {
        QQuickItem* dial = item(w, "clock");
        const QPointF c = dial->mapToScene(QPointF(dial->width() / 2, dial->height() / 2));
        return c.y() - w->height() / 2.0;
    };
    EXPECT_NEAR(fromMiddle(primary), fromMiddle(secondary), 0.5);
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
    // Wide enough for the message on one line.
    EXPECT_EQ(item(toast.panel(), "message")->property("lineCount").toInt(), 1);
    EXPECT_LE(toast.panel()->width(), 400 + 24);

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

// Longer texts: the card grows until its buttons fit without shortening a title; a toast
// longer than its widest wraps into lines of even length.
TEST_F(ViewTest, CardsGrowToTheirTexts) {
    L10n::install(L10n(AppLanguage::de, {{"现在开始", "Jetzt starten"}, {"+%@分", "+%@ Min."}}));
    engine.focusRemaining = 42;
    headsUp.show(engine, settings);
    settle();
    QQuickView* card = headsUp.panel();
    ASSERT_NE(card, nullptr);
    for (QQuickItem* button : items(card, "extendButton") + items(card, "startButton")) {
        QQuickItem* label = nullptr;
        QList<QQuickItem*> found;
        collect(button, QStringLiteral("title"), found);
        if (!found.isEmpty()) label = found.front();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->property("truncated").toBool()) << text(label);
        EXPECT_GE(label->width(), label->implicitWidth()) << text(label);
    }
    EXPECT_LE(card->width(), 480 + 24);
    headsUp.hide();
    L10n::install(std::function<L10n()>{});

    // About one and a half lines of text: two lines of about the same length.
    const QString longer = QStringLiteral(
        "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次。"
        "看向窗外远处二十秒，让眼睛的肌肉放松下来");
    toast.show("eye", "眨眼提醒", longer.toStdString(), 7);
    settle();
    QQuickItem* message = item(toast.panel(), "message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("lineCount").toInt(), 2);
    QFont font = message->property("font").value<QFont>();
    const double whole = QFontMetricsF(font).horizontalAdvance(longer);
    // Two even lines leave the second at least a third of the column, not a lone character.
    EXPECT_GT(whole - message->width(), message->width() / 3);
}

// With a compositor the shadows are drawn into the windows' transparent margins: every
// layer of every shadow ends inside its window, so none is cut off in a straight line.
TEST_F(ViewTest, ShadowsFadeOutInsideTheirWindows) {
    engine.focusRemaining = 30;
    headsUp.show(engine, settings);
    toast.show("eye", "眨眼提醒", "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次", 7);
    settle();
    for (QQuickView* view : {headsUp.panel(), toast.panel()}) {
        ASSERT_NE(view, nullptr);
        QQuickItem* root = view->rootObject();
        const QRectF window(0, 0, view->width(), view->height());
        const QList<QQuickItem*> shadows = items(view, "shadow");
        ASSERT_FALSE(shadows.isEmpty());
        for (QQuickItem* shadow : shadows) {
            ASSERT_TRUE(shadow->isVisible());
            for (QQuickItem* layer : shadow->childItems()) {
                if (layer->width() <= 0) continue;  // the repeater
                const QRectF r = layer->mapRectToItem(root, layer->boundingRect());
                EXPECT_TRUE(window.contains(r))
                    << root->metaObject()->className() << " layer " << r.x() << "," << r.y()
                    << " " << r.width() << "x" << r.height() << " in " << view->width() << "x"
                    << view->height();
            }
        }
    }
    headsUp.hide();
    toast.hide();
    settle();
}

// Japanese lines break only between phrases: the places a line may break are where one
// phrase ends, and Qt's layout keeps to them, so no word is split and no kana is left alone.
TEST(Phrases, JapaneseBreaksOnlyBetweenPhrases) {
    const QChar joiner(0x2060);
    // The phrases a text may be broken into, '|' between them.
    const auto phrases = [&](const QString& text) {
        QString out = UiSupport::phrases(text, true);
        QString marked;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i] == joiner) continue;
            marked += out[i];
            const bool last = i + 1 == out.size();
            if (!last && out[i + 1] != joiner) marked += QLatin1Char('|');
        }
        return marked.toStdString();
    };
    const std::pair<const char*, const char*> cases[] = {
        {"トレイパネルに表示するクイックボタン", "トレイパネルに|表示する|クイックボタン"},
        {"すぐに押せるようになります。", "すぐに|押せるようになります。"},
        {"事前スキップ1回につき", "事前|スキップ|1回につき"},
        {"画面から目を離して20秒休みましょう", "画面から|目を|離して|2|0秒休みましょう"},
        {"「休憩を終える」に変わり、すぐに", "「休憩を|終える」に|変わり、|すぐに"},
    };
    for (const auto& [text, expected] : cases) {
        // Between two digits Qt's own rules decide; the mark there is only where no joiner is.
        EXPECT_EQ(phrases(QString::fromUtf8(text)), expected) << text;
    }
    EXPECT_EQ(UiSupport::phrases(QStringLiteral("Pausen heute"), true),
              QStringLiteral("Pausen heute"));
    EXPECT_EQ(UiSupport::phrases(QString::fromUtf8("休憩をスキップ"), false),
              QString::fromUtf8("休憩をスキップ"));

    // Laid out as a Text lays it out, the line that held "クイックボタ" now ends a phrase
    // earlier, and the word joiners draw nothing.
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(13);
    const QString raw = QString::fromUtf8("トレイパネルに表示するクイックボタン");
    const QString joined = UiSupport::phrases(raw, true);
    const QFontMetricsF metrics(font);
    const double width =
        metrics.horizontalAdvance(raw) - metrics.horizontalAdvance(QChar(0x30F3)) / 2;
    const auto firstLine = [&](const QString& text) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        layout.endLayout();
        return text.left(line.textLength()).remove(joiner);
    };
    EXPECT_EQ(firstLine(raw), QString::fromUtf8("トレイパネルに表示するクイックボタ"));
    EXPECT_EQ(firstLine(joined), QString::fromUtf8("トレイパネルに表示する"));
    EXPECT_NEAR(metrics.horizontalAdvance(joined), metrics.horizontalAdvance(raw), 0.5);
}

// One place puts the floating windows: the card in the corner, a toast below it, the
// capsule below both, all inside the screen, and none of them over the open panel.
TEST_F(ViewTest, FloatingWindowsStackWithoutCoveringEachOtherOrThePanel) {
    const auto visible = [](QQuickView* w) {
        const QRectF shape = w->rootObject()->property("shapeRect").toRectF();
        const QRect inner = shape.isEmpty() ? QRect(QPoint(), w->size()) : shape.toAlignedRect();
        return inner.translated(w->position());
    };
    engine.focusRemaining = 30;
    headsUp.show(engine, settings);
    toast.show("eye", "眨眼提醒", "盯着屏幕时眨眼次数会掉一半，现在慢慢眨几次", 7);
    floating.show(engine, settings, false);
    settle();
    runtime.floating().relayout();
    QQuickView* card = headsUp.panel();
    QQuickView* note = toast.panel();
    QQuickView* capsule = floating.panel();
    ASSERT_TRUE(card && note && capsule);
    const QRect right(1920, 0, 1280, 800);  // the screen under the pointer
    for (QQuickView* w : {card, note, capsule}) EXPECT_TRUE(right.contains(visible(w)));
    EXPECT_FALSE(visible(card).intersects(visible(note)));
    EXPECT_FALSE(visible(note).intersects(visible(capsule)));
    EXPECT_LT(visible(card).top(), visible(note).top());
    EXPECT_LT(visible(note).top(), visible(capsule).top());

    // The panel opens under the top-right corner: everything steps aside, and back when it
    // closes.
    const QRect before = visible(card);
    QQuickView panel;
    panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(3200 - 6 - 360, 6, 360, 600);
    panel.show();
    runtime.floating().setPanel(&panel);
    for (QQuickView* w : {card, note, capsule}) {
        EXPECT_FALSE(visible(w).intersects(panel.geometry()));
        EXPECT_TRUE(right.contains(visible(w)));
    }
    runtime.floating().setPanel(nullptr);
    EXPECT_EQ(visible(card), before);

    // When the card goes, the toast takes its place.
    headsUp.hide();
    settle();
    runtime.floating().relayout();
    EXPECT_EQ(visible(note).top(), before.top());
    floating.hide();
    toast.hide();
    settle();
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

namespace davezor::testing {
namespace {

// Latin-script languages take their punctuation from a Latin face ("„Nicht stören“" with a
// narrow closing mark), Chinese and Japanese from their CJK face, whatever alias the
// desktop's font is.
TEST(InterfaceFont, PunctuationComesFromTheLanguagesOwnFace) {
    const QFont desktop(QStringLiteral("Sans Serif"));
    for (const AppLanguage language :
         {AppLanguage::en, AppLanguage::de, AppLanguage::fr, AppLanguage::es}) {
        const QFont font = QuickRuntime::interfaceFont(desktop, language);
        SCOPED_TRACE(std::string(languageCode(language)));
        EXPECT_FALSE(font.families().front().startsWith(QStringLiteral("Noto Sans CJK")));
        const QFontMetricsF metrics(font);
        EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("\u201C")),
                  0.6 * metrics.horizontalAdvance(QStringLiteral("\u4E2D")));
    }
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::ja}) {
        const QFont font = QuickRuntime::interfaceFont(desktop, language);
        EXPECT_TRUE(font.families().front().startsWith(QStringLiteral("Noto Sans CJK")))
            << languageCode(language);
    }
}

}  // namespace
}  // namespace davezor::testing
