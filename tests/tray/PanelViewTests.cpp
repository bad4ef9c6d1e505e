/*
 * Drives the tray panel through its loaded view and reads back what a user would see: texts,
 * colours, visibility and geometry. A test changes the engine or the settings, calls sync() so
 * that the model's refresh reaches the scene, and then looks items up by object name. Engine time
 * moves with run() on the virtual clock, while settle() lets real events pass. Two tests install
 * other languages for the whole process and put the default L10n back at the end, since the other
 * tests compare against literal Chinese texts.
 */
#include <gmock/gmock.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <filesystem>
#include <functional>

#include "PanelViewFixture.h"
#include "TrayTestSupport.h"
#include "engine/EngineHarness.h"
#include "text/Environment.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/MenuBarPanelState.h"
#include "ui/QuickRuntime.h"
#include "ui/tray/MenuBarPanelModel.h"
#include "ui/tray/QuickPanelWindow.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

TEST_F(PanelViewTest, SwitchedOffAndOnAgain) {
    configure([](AppConfig& c) { c.isEnabled = false; });
    sync();
    EXPECT_EQ(text("statusPill"), "已关闭");
    EXPECT_EQ(text("hint"), "打开顶部开关即可开始");
    EXPECT_EQ(heroStart(), hero(0x7C8199));
    EXPECT_FALSE(item("switch")->property("on").toBool());
    shot("off");

    // The press goes through the view's own signal, so the settings check shows that the switch
    // writes the configuration and does not merely redraw itself.
    press("switch");
    EXPECT_TRUE(settings.config().isEnabled);
    EXPECT_TRUE(item("switch")->property("on").toBool());
}

TEST_F(PanelViewTest, PausedForAMeeting) {
    engine.start();
    engine.setAutoPause(PauseReason::meeting());
    sync();
    EXPECT_EQ(text("statusPill"), "已暂停");
    EXPECT_EQ(text("hint"), "自动暂停 · 通话中");
    EXPECT_EQ(heroStart(), hero(0xC7863F));
    // An automatic pause is not the user's own, so the button still offers to pause; after a pause
    // chosen by hand it reads "继续", as PauseForAWhileRow checks.
    EXPECT_EQ(buttonTitle("primaryButton"), "暂停");
    shot("pause-meeting");
}

TEST_F(PanelViewTest, FocusThenABreakFromTheButtons) {
    engine.start();
    run(180);
    sync();
    EXPECT_EQ(text("statusPill"), "专注中");
    // 180 of the 1200 focus seconds are gone, which leaves 1020, or 17:00.
    EXPECT_EQ(text("clock"), "17:00");
    // The state and the time are each said once: the pill, and the dial with what it counts.
    EXPECT_EQ(text("dialSubtitle"), "距离下次休息");
    EXPECT_FALSE(item("hint")->isVisible());
    EXPECT_EQ(buttonTitle("startBreakButton"), "立即休息");
    shot("focus");

    press("startBreakButton");
    // Six virtual seconds into the break give the "0:06" in the hint below.
    run(6);
    sync();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(text("statusPill"), "休息");
    EXPECT_EQ(text("dialSubtitle"), "休息剩余");
    EXPECT_EQ(text("hint"), "已休息 0:06，结束后自动回到专注");
    EXPECT_EQ(heroStart(), hero(0x2BB3A3));
    EXPECT_EQ(buttonTitle("primaryButton"), "结束休息");
    EXPECT_FALSE(item("secondaryRow")->isVisible());  // the card holds only "end break"
    shot("break");

    // The difficulty is raised while the break is already running: the panel's button has to end
    // it even at hardcore.
    configure([](AppConfig& c) { c.skipDifficulty = SkipDifficulty::hardcore; });
    press("primaryButton");
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_TRUE(item("secondaryRow")->isVisible());
}

TEST_F(PanelViewTest, AdvanceSkipPendingAndSwitchedOff) {
    configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
    engine.start();
    sync();
    EXPECT_EQ(buttonTitle("secondaryButton"), "提前跳过");
    press("secondaryButton");
    EXPECT_TRUE(engine.advanceSkipPending());
    EXPECT_EQ(text("hint"), "已预约跳过下一次休息");
    EXPECT_EQ(buttonTitle("secondaryButton"), "已预约跳过");
    EXPECT_TRUE(item("secondaryButton")->isEnabled());
    shot("advance-skip");

    // The option goes off while a skip is still booked, and the button has to turn into the reset
    // button all the same.
    configure([](AppConfig& c) { c.advanceSkipEnabled = false; });
    sync();
    EXPECT_EQ(buttonTitle("secondaryButton"), "重置");
    // A minute passes first, so the countdown stands at 1140 and the 1200 below can only come from
    // the reset.
    run(60);
    press("secondaryButton");
    EXPECT_EQ(engine.focusRemaining(), 1200);  // reset
}

TEST_F(PanelViewTest, ChipsRhythmAndFooter) {
    configure([](AppConfig& c) { c.customBreakMinutes = {1, 5, 10, 15, 30}; });
    engine.start();
    sync();
    QList<QQuickItem*> chips;
    // childItems() gives the direct children in general, so the chips are picked out by name.
    for (QQuickItem* child : item("chips")->childItems()) {
        if (child->objectName() == QLatin1String("chip")) chips.append(child);
    }
    // Five lengths are configured but four get a chip. The last chip is therefore 15 minutes, the
    // 900 seconds checked below, and 30 has none.
    ASSERT_EQ(chips.size(), 4);
    QMetaObject::invokeMethod(chips[3], "activated");
    EXPECT_EQ(engine.breakKind(), BreakKind::custom);
    EXPECT_EQ(engine.currentBreakTotal(), 900);
    engine.skipBreak(true);

    // Picking the active rhythm again changes nothing; another restarts the focus period.
    const int active = model.activeRhythm();
    // Skipping the break began a fresh focus period of 1200 seconds, so 30 seconds later 1170 are
    // left. A restart by the picker would show as 1200.
    run(30);
    QMetaObject::invokeMethod(item("rhythmPicker"), "activated", Q_ARG(int, active));
    EXPECT_EQ(engine.focusRemaining(), 1170);
    // The picker's signal carries an index, so the name is looked up first; indexOf gives -1 for a
    // missing name, which the assertion catches.
    const int other = model.rhythmNames().indexOf(QStringLiteral("护眼"));
    ASSERT_GE(other, 0);
    QMetaObject::invokeMethod(item("rhythmPicker"), "activated", Q_ARG(int, other));
    sync();
    EXPECT_NE(settings.config().activeRhythmID, "balanced");
    // The other rhythm may have a different focus length, so the restart is checked against the
    // current total and not against 1200.
    EXPECT_EQ(engine.focusRemaining(), engine.currentFocusTotal());
    EXPECT_EQ(item("rhythmPicker")->property("currentIndex").toInt(), other);

    int settingsOpened = 0;
    int quits = 0;
    press("settingsButton");  // nothing installed yet: nothing happens
    model.onOpenSettings = [&] { ++settingsOpened; };
    model.onQuit = [&] { ++quits; };
    press("settingsButton");
    press("quitButton");
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);
}

// Under the pause button: pauses that end by themselves, inside the card in every language.
TEST_F(PanelViewTest, PauseForAWhileRow) {
    engine.start();
    sync();
    // Looked up afresh on each call: the loop below closes and reopens the panel, and item
    // pointers from the earlier view must not be used after that.
    const auto choices = [&] {
        QList<QQuickItem*> out;
        for (QQuickItem* child : item("pauseForChoices")->childItems()) {
            if (child->objectName() == QLatin1String("pauseForChoice")) out.append(child);
        }
        return out;
    };
    ASSERT_EQ(choices().size(), 3);
    EXPECT_EQ(text("pauseForTitle"), "暂停一段时间");
    QMetaObject::invokeMethod(choices()[1], "activated");
    sync();
    // The second choice lasts an hour. No virtual time has run yet, so the pause ends 3600 seconds
    // after the harness's morning, which the hint shows as 10:00.
    EXPECT_EQ(engine.pausedUntil(), morning + 3600);
    EXPECT_EQ(text("hint"), "暂停至 10:00");
    EXPECT_EQ(buttonTitle("primaryButton"), "继续");
    shot("paused-until");

    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::de,
                                       AppLanguage::fr, AppLanguage::ja, AppLanguage::es}) {
        L10n::install(L10n::load(language, fixedEnvironment({}),
                                 {std::filesystem::path(DAVEZOR_LOCALIZATION_DIR)}));
        // The strings are replaced for the whole process, but texts already built stay as they
        // are. The model is refreshed and the panel closed and shown again, so that both pick up
        // the new language.
        model.refresh();
        panel.close();
        settle(30);
        panel.show(ScreenRect{1800, 0, 24, 24});
        sync();
        QQuickItem* card = item("actionCard");
        ASSERT_NE(card, nullptr);
        for (QQuickItem* choice : choices()) {
            // Each choice is mapped into the card's coordinates, because its own position is
            // relative to the row that holds it.
            const QRectF r =
                choice->mapRectToItem(card, QRectF(0, 0, choice->width(), choice->height()));
            EXPECT_GE(r.left(), 0) << rawValue(language);
            EXPECT_LE(r.right(), card->width()) << rawValue(language);
            EXPECT_LE(r.bottom(), card->height()) << rawValue(language);
        }
    }
    // Without this the last language of the loop would stay installed for the tests that follow.
    L10n::install(L10n());
}

// Today's figures: each title stays inside its own cell (long ones wrap, between words) in
// every language, and the three figures stand at one height. No text of the panel is cut
// short or shrunk.
TEST_F(PanelViewTest, FigureTitlesStayInTheirCellsInEveryLanguage) {
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::de,
                                       AppLanguage::fr, AppLanguage::ja, AppLanguage::es}) {
        L10n::install(L10n::load(language, fixedEnvironment({}),
                                 {std::filesystem::path(DAVEZOR_LOCALIZATION_DIR)}));
        panel.close();
        settle(30);
        panel.show(ScreenRect{1800, 0, 24, 24});
        sync();
        for (const char* name : {"scoreCell", "focusCell", "breaksCell"}) {
            QQuickItem* cell = item(name);
            ASSERT_NE(cell, nullptr);
            auto* title = cell->findChild<QQuickItem*>(QStringLiteral("cellTitle"));
            ASSERT_NE(title, nullptr);
            // The painted size is what the glyphs really cover. The item's own width would not
            // reveal a text that runs past its box.
            const QRectF painted = title->mapRectToItem(
                cell, QRectF(0, 0, title->property("paintedWidth").toReal(),
                             title->property("paintedHeight").toReal()));
            const std::string where = std::string(rawValue(language)) + " " + name + " \"" +
                                      title->property("text").toString().toStdString() + "\"";
            EXPECT_LE(painted.right(), cell->width()) << where;
            EXPECT_GE(painted.top(), 0) << where;
            EXPECT_LE(painted.bottom(), cell->height()) << where;
            EXPECT_FALSE(title->property("truncated").toBool()) << where;
            // No word broken in two ("Concentraci|ón").
            const QFontMetricsF metrics(title->property("font").value<QFont>());
            // A word wider than the title would have to be split when wrapping. A title without
            // spaces, as is usual in Chinese or Japanese, counts as one word here and so has to
            // fit on one line.
            for (const QString& word : title->property("text").toString().split(QLatin1Char(' '))) {
                EXPECT_LE(metrics.horizontalAdvance(word), title->width()) << where;
            }
        }
        // The three figures stand at one height, however many lines their titles take.
        std::vector<double> tops;
        for (const char* name : {"scoreCell", "focusCell", "breaksCell"}) {
            auto* value = item(name)->findChild<QQuickItem*>(QStringLiteral("value"));
            ASSERT_NE(value, nullptr);
            // Positions are taken in the parent of the score cell, since a y inside each cell
            // could not be compared with the others.
            tops.push_back(value->mapToItem(item("scoreCell")->parentItem(), QPointF(0, 0)).y());
        }
        EXPECT_NEAR(tops[0], tops[1], 0.5) << rawValue(language);
        EXPECT_NEAR(tops[0], tops[2], 0.5) << rawValue(language);

        // No text of the panel is cut short or shrunk to fit.
        int texts = 0;
        // A std::function, because the walk has to call itself by name. Children come before the
        // visibility test; isVisible() already takes hidden parents into account, so texts under a
        // hidden item are not judged.
        std::function<void(QQuickItem*)> check = [&](QQuickItem* from) {
            for (QQuickItem* child : from->childItems()) check(child);
            bool isText = false;
            // QQuickText is a private Qt class, and an element with properties of its own gets a
            // generated subclass, so the class name is searched for up the whole inheritance
            // chain.
            for (const QMetaObject* m = from->metaObject(); m != nullptr; m = m->superClass()) {
                isText = isText || qstrcmp(m->className(), "QQuickText") == 0;
            }
            if (!isText || !from->isVisible()) return;
            ++texts;
            const std::string where = std::string(rawValue(language)) + " \"" +
                                      from->property("text").toString().toStdString() + "\"";
            EXPECT_FALSE(from->property("truncated").toBool()) << where;
            // A text that may shrink and does not wrap is not reported as truncated when it is
            // scaled down, so its natural width is compared with the room it has.
            if (from->property("fontSizeMode").toInt() != 0 &&
                from->property("wrapMode").toInt() == 0) {
                EXPECT_LE(from->implicitWidth(), from->width() + 0.5) << where;
            }
        };
        check(panel.view()->rootObject());
        // Guards against a walk that finds nothing and passes without having checked any text.
        EXPECT_GT(texts, 15) << rawValue(language);
    }
    L10n::install(L10n());
}

TEST_F(PanelViewTest, OpensUnderTheIconAndTogglesClosed) {
    const QRect g = panel.view()->geometry();
    EXPECT_EQ(g.width(), 360);
    const QRect screen = panel.view()->screen()->availableGeometry();
    // The icon begins at x 1800 and the panel is 360 wide, so starting there it would reach 2160.
    // On a narrower screen it has to move left to stay inside.
    EXPECT_LE(g.right(), screen.right());
    EXPECT_GE(g.top(), screen.top());
    EXPECT_TRUE(panel.isShown());
    panel.close();
    EXPECT_FALSE(panel.isShown());
    settle(30);
    EXPECT_EQ(panel.view(), nullptr);

    // Closed, the model leaves the engine alone; reopened, it shows the current state.
    engine.start();
    // The pause begins while the panel is closed. The model must not follow it now, but must show
    // it after the next show().
    engine.setAutoPause(PauseReason::meeting());
    scheduler.runPending();
    const QString pillWhileClosed = model.statusPill();
    EXPECT_NE(pillWhileClosed, QStringLiteral("已暂停"));
    panel.show(std::nullopt);  // at the pointer
    EXPECT_TRUE(panel.isShown());
    sync();
    EXPECT_EQ(text("statusPill"), "已暂停");
}

TEST_F(PanelViewTest, EscClosesAnOpenDropDownFirstThenThePanel) {
    // The window manager may take the focus from the panel on a busy display, which closes
    // it: the keys go in only once the panel and its list are seen open, with no event
    // handled in between.
    QObject* popup = nullptr;
    QQuickView* view = nullptr;
    for (int attempt = 0; attempt < 3 && view == nullptr; ++attempt) {
        // Fetched again on each attempt: item() may have opened a new panel, and the popup of the
        // earlier view is gone with it.
        popup = item("rhythmPicker")->property("popup").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        QMetaObject::invokeMethod(popup, "open");
        settle(100);
        view = panel.view();
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(popup->property("visible").toBool());

    // From here on item() must not be used, because it would reopen a closed panel and hide the
    // very failure this test looks for.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(popup->property("visible").toBool());
    // Compared with the earlier pointer, which also tells the same view from a panel that was
    // closed and opened anew.
    ASSERT_EQ(panel.view(), view) << "Esc on the list closed the whole panel";

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(panel.isShown());
    EXPECT_EQ(panel.view(), nullptr);
}

}  // namespace
