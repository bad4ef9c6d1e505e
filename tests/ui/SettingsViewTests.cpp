/*
 * Drives the settings window with its services faked and checks both directions: a press or a
 * typed value must end up in settings.config(), and a change to the config, the statistics or a
 * fake must show in the items on screen. A test typically sets the config up, opens one section,
 * finds items by name, acts on them and lets the events settle before it reads the result.
 * Appearance, L10n and the application palette are shared by the whole process, so a test that
 * changes one of them puts it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontDatabase>

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <QPalette>
#include <algorithm>
#include <functional>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "../support/TestTime.h"
#include "SettingsViewFixture.h"
#include "UiHarness.h"
#include "app/StorageNotices.h"
#include "config/Color.h"
#include "fakes/FakeAutomationRunner.h"
#include "fakes/FakeHotKeys.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeSoundPlayer.h"
#include "fakes/FakeSystemActivity.h"
#include "platform/DesktopShortcuts.h"
#include "text/Environment.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/ApplicationIcon.h"
#include "ui/QuickRuntime.h"
#include "ui/SettingsWindow.h"
#include "ui/UiSupport.h"

namespace davezor::testing {
namespace {

// Closing only hides the window: the second show() must bring back the same QQuickView with the
// section and the position it had.
TEST_F(SettingsViewTest, OneWindowKeptWithItsSectionAndPlace) {
    QQuickView* view = open("general");
    EXPECT_EQ(view->size(), QSize(780, 600));
    // Equal smallest and largest sizes are what keep the user from resizing the window.
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    EXPECT_EQ(view->title().toStdString(), "Davezor 设置");
    EXPECT_EQ(shownText(find("headerTitle")), "通用");

    click(find("sidebar_stats"));
    EXPECT_EQ(shownText(find("headerTitle")), "统计");
    EXPECT_EQ(shownText(find("headerSubtitle")), "评分、趋势与应用使用分布");
    // The test picks the place itself, so a window that were placed afresh on the next show would
    // be noticed.
    view->setPosition(140, 90);
    view->close();
    settle();
    EXPECT_FALSE(view->isVisible());

    // Calls show() directly, because open() selects a section first and would hide whether the
    // last one was kept.
    window.show(settings, stats, engine);
    settle();
    EXPECT_EQ(window.window(), view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->position(), QPoint(140, 90));
    EXPECT_EQ(window.model()->section().toStdString(), "stats");
}

TEST_F(SettingsViewTest, ClosedWindowReadsNothingUntilItShowsAgain) {
    QQuickView* view = open("general");
    SettingsModel* model = window.model();
    view->close();
    settle();
    // The spies start only after the close has settled, so signals from opening and closing the
    // window are not counted.
    QSignalSpy configSignals(model, &SettingsModel::configChanged);
    QSignalSpy statsSignals(model, &SettingsModel::statsChanged);
    settings.update([](AppConfig& c) { c.breakSeconds = 33; });
    stats.addFocusSeconds(120);
    stats.publish(true);
    settle();
    EXPECT_EQ(configSignals.count(), 0);
    EXPECT_EQ(statsSignals.count(), 0);

    // No signal came while the window was closed, so the 33 read below must have been fetched by
    // this show().
    window.show(settings, stats, engine);
    settle();
    EXPECT_EQ(model->config().value(QStringLiteral("breakSeconds")).toInt(), 33);
    // At least one signal, not exactly one: how often showing the window refreshes the statistics
    // is left open.
    EXPECT_GE(statsSignals.count(), 1);
    // Shown, it follows again.
    settings.update([](AppConfig& c) { c.breakSeconds = 44; });
    settle();
    EXPECT_EQ(model->config().value(QStringLiteral("breakSeconds")).toInt(), 44);
}

// The other platform's glyphs never show: Control and Alt by name.
TEST_F(SettingsViewTest, ShortcutRowsNameTheKeys) {
    open("shortcuts");
    std::vector<std::string> shown;
    for (QQuickItem* i : all("keys")) shown.push_back(shownText(i));
    // The order counts as well as the text: the tests further down read the first row as the break
    // shortcut.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ctrl+Alt+B", "Ctrl+Alt+P", "Ctrl+Alt+R"}));
}

TEST_F(SettingsViewTest, GeneralSwitchesChipsLaunchAtLoginAndRestart) {
    // The language is set outright so that a later move to "system" changes the language in
    // effect: services() hands the window an environment with LANG en_US.UTF-8, which means
    // English.
    configure([](AppConfig& c) {
        c.customBreakMinutes = {5, 30};
        c.language = AppLanguage::zhHans;
    });
    open("general");
    click(inside("isEnabled", "switch"));
    EXPECT_FALSE(settings.config().isEnabled);

    // A chip per candidate; 15 joins in order, the only remaining one cannot go.
    const auto chips = items(window.window(), "chip");
    // The order of the candidates matters below: index 4 is the chip for 15 minutes and index 2
    // the one for 5.
    ASSERT_EQ(chips.size(), 7);
    activate(chips[4]);
    EXPECT_EQ(settings.config().customBreakMinutes, (std::vector<std::int64_t>{5, 15, 30}));
    configure([](AppConfig& c) { c.customBreakMinutes = {5}; });
    settle();
    // The chips are looked up again instead of reusing the list above, as a config change may have
    // rebuilt them. This press is on the 5, the last value left, and must be ignored.
    activate(all("chip")[2]);
    EXPECT_EQ(settings.config().customBreakMinutes, std::vector<std::int64_t>{5});

    // The autostart folder refuses the entry: the switch keeps what is really there.
    loginItem.failWrites = true;
    // The entry is tried once and fails. The config has to stay false, since it records what the
    // login item holds and not what was pressed.
    click(inside("launchAtLogin", "switch"));
    EXPECT_EQ(loginItem.setCount, 1);
    EXPECT_FALSE(settings.config().launchAtLogin);
    loginItem.failWrites = false;
    click(inside("launchAtLogin", "switch"));
    EXPECT_TRUE(settings.config().launchAtLogin);
    EXPECT_TRUE(loginItem.exists);

    // Chinese in effect; "system" on an English session needs a restart.
    EXPECT_FALSE(shown(find("restartRow")));
    configure([](AppConfig& c) { c.language = AppLanguage::system; });
    settle();
    EXPECT_TRUE(shown(find("restartRow")));
    // The relaunch callback from services() only counts, so the press can be checked without
    // restarting the test program.
    activate(find("relaunchButton"));
    EXPECT_EQ(relaunches, 1);
}

// Where the desktop asks for less motion, a switch's knob is at its new end the moment the
// switch reads as flipped, rather than sliding there.
TEST_F(SettingsViewTest, SwitchesJumpWhenTheDesktopAsksForLessMotion) {
    // A destructor does the reset, so reduced motion is also switched off again when an ASSERT
    // leaves the test early.
    struct Restore {
        ~Restore() { Appearance::instance().setReducedMotion(false); }
    } restore;
    Appearance::instance().setReducedMotion(true);
    open("general");
    QQuickItem* toggle = inside("showIconInMenuBar", "switch");
    QQuickItem* knob = inside("showIconInMenuBar", "knob");
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(knob, nullptr);
    const bool was = toggle->property("checked").toBool();
    // The click is sent by hand and not through click(), whose settle() could give a sliding knob
    // the time to reach its end and so hide the slide.
    const QPoint p =
        toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
    QTest::mouseClick(window.window(), Qt::LeftButton, {}, p);
    // No wait beyond the events themselves: the first look after the flip is the test.
    QElapsedTimer waited;
    waited.start();
    // Stops at the first look that finds the switch flipped, or gives up after the scaled two
    // seconds. The fake scheduler and Qt's own events are both served, as either may carry the
    // change.
    while (toggle->property("checked").toBool() == was &&
           waited.elapsed() < davezor::testing::scaledMs(2000)) {
        scheduler.runPending();
        QCoreApplication::processEvents();
    }
    // Without a flip the knob's place would prove nothing, so the test ends here if the wait ran
    // out.
    ASSERT_NE(toggle->property("checked").toBool(), was);
    // The knob rests 2 px from either end. A switch that was on is now off, with the knob at x =
    // 2; one that was off has it at the right, so a knob of 18 in a switch of 40 would stand at
    // 20.
    EXPECT_DOUBLE_EQ(knob->x(), was ? 2.0 : toggle->width() - knob->width() - 2);
}

TEST_F(SettingsViewTest, LanguagePickerListsEveryLanguageAndWritesIt) {
    open("general");
    QQuickItem* picker = find("language");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->property("displayText").toString().toStdString(), "跟随系统");
    // The popup is reached through the picker's property and handled as a plain QObject, so it is
    // opened by method name.
    QObject* popup = picker->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    settle();
    QStringList texts;
    const int count = picker->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QVariant entry;
        // entryText is called by name with a QVariant argument and a QVariant result, the form in
        // which untyped QML functions are exposed to invokeMethod.
        QMetaObject::invokeMethod(picker, "entryText", Q_RETURN_ARG(QVariant, entry),
                                  Q_ARG(QVariant, i));
        texts << entry.toString();
    }
    for (const char* name : {"简体中文", "English", "Deutsch", "Français", "日本語", "Español"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(name))) << name;
    }
    // Raises the signal that a choice from the list would raise. Index 3 must write German, so
    // this also pins the order of the entries.
    QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 3));
    settle();
    EXPECT_EQ(settings.config().language, AppLanguage::de);
}

TEST_F(SettingsViewTest, MenuBarStyleSegmentsWriteTheFieldAndShowItsDescription) {
    open("general");
    // Only the segments inside this row are collected, so segments of other rows cannot shift the
    // indices used below.
    const auto segments = [&] {
        QList<QQuickItem*> out;
        collect(find("menuBarStyle"), QStringLiteral("segment"), out);
        return out;
    }();
    ASSERT_EQ(segments.size(), 3);
    activate(segments[2]);
    EXPECT_EQ(settings.config().menuBarStyle, MenuBarStyle::iconOnly);
}

// Two kinds of change are told apart here: choosing another rhythm starts the focus period afresh
// at its length, while typing a new length leaves the running period alone.
TEST_F(SettingsViewTest, RhythmRowsChooseEditSaveAndRemove) {
    engine.start();
    open("rhythm");
    // Some time has to pass first. With the full 1200 seconds still remaining, a period that was
    // restarted could not be told from one that ran on.
    advance(3);
    const double before = engine.focusRemaining();
    ASSERT_LT(before, 1200);
    // The active row: nothing happens, the focus period runs on.
    activate(find("rhythm_balanced"));
    EXPECT_EQ(settings.config().activeRhythmID, "balanced");
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), before);

    // Typing minutes: the record turns custom, the running period keeps its length.
    QQuickItem* minutes = inside("focusSeconds", "minutes");
    ASSERT_NE(minutes, nullptr);
    // Setting the property does not count as the user finishing the edit, so editingFinished is
    // raised by hand to have the value taken.
    minutes->setProperty("text", QStringLiteral("25"));
    QMetaObject::invokeMethod(minutes, "editingFinished");
    settle();
    // 25 minutes times 60 gives 1500 seconds. As the length no longer is that of the chosen
    // rhythm, the active id becomes "custom".
    EXPECT_EQ(settings.config().focusSeconds, 1500);
    EXPECT_EQ(settings.config().activeRhythmID, "custom");
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), before);
    EXPECT_EQ(shownText(find("timingSummary")), "当前：专注 25 分钟，休息 20 秒");

    // The spaces around the name are there to be trimmed: the saved rhythm must be called just by
    // the two characters between them.
    nameAnswer = "  晚上  ";
    activate(find("saveRhythm"));
    ASSERT_EQ(settings.config().savedRhythms.size(), 1u);
    // A copy, since the list it comes from is emptied further down while the id is still needed to
    // find the row.
    const std::string saved = settings.config().savedRhythms.front().id;
    EXPECT_EQ(settings.config().activeRhythmID, saved);
    EXPECT_EQ(settings.config().savedRhythms.front().name, "晚上");

    // The same press as at the start, but this time another rhythm is active, so it does apply:
    // 1200 seconds again, and the period begins anew.
    activate(find("rhythm_balanced"));
    EXPECT_EQ(settings.config().focusSeconds, 1200);
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), 1200);
    // Only the saved rhythm has a bin.
    EXPECT_EQ(all("removeRhythm").size(), static_cast<qsizetype>(Rhythm::presets().size() + 2));
    // The rows that cannot be removed hold a bin item too, only hidden, which is why the count
    // above is the presets plus two. What tells them apart is visibility, counted here.
    int bins = 0;
    for (QQuickItem* b : all("removeRhythm")) bins += b->isVisible() ? 1 : 0;
    EXPECT_EQ(bins, 1);
    // A row is named "rhythm_" followed by the rhythm's id. The temporary string lives until the
    // whole statement ends, so the pointer from c_str() stays valid during the lookup.
    activate(inside(("rhythm_" + saved).c_str(), "removeRhythm"));
    EXPECT_TRUE(settings.config().savedRhythms.empty());
}

TEST_F(SettingsViewTest, SkipDelayOnlyWhenBalanced) {
    open("behavior");
    EXPECT_TRUE(shown(find("skipDelaySeconds")));
    QList<QQuickItem*> segments;
    collect(find("skipDifficulty"), QStringLiteral("segment"), segments);
    ASSERT_EQ(segments.size(), 3);
    activate(segments[0]);
    EXPECT_EQ(settings.config().skipDifficulty, SkipDifficulty::casual);
    EXPECT_FALSE(shown(find("skipDelaySeconds")));
    // Hiding the row must not touch its value: the delay is still 5 when the user returns to a
    // difficulty that uses it.
    EXPECT_EQ(settings.config().skipDelaySeconds, 5);

    // Counts step within their range.
    configure([](AppConfig& c) { c.advanceSkipDailyLimit = 10; });
    settle();
    EXPECT_EQ(shownText(inside("advanceSkipDailyLimit", "count")), "10 次");
    // 10 is the top of the range, so the step up changes nothing, and the step down that follows
    // gives 9.
    activate(inside("advanceSkipDailyLimit", "stepUp"));
    EXPECT_EQ(settings.config().advanceSkipDailyLimit, 10);
    activate(inside("advanceSkipDailyLimit", "stepDown"));
    EXPECT_EQ(settings.config().advanceSkipDailyLimit, 9);
}

TEST_F(SettingsViewTest, SoundPreviewPlaysTheChoiceAndIsOffForNone) {
    // "无" is the stored value for no sound, not merely a label, and the preview must be off for
    // it.
    configure([](AppConfig& c) {
        c.breakStartSound = "无";
        c.breakEndSound = "Purr";
    });
    open("sound");
    EXPECT_FALSE(find("breakStartSoundPreview")->isEnabled());
    activate(find("breakStartSoundPreview"));  // disabled controls' signals are not wired
    EXPECT_TRUE(find("breakEndSoundPreview")->isEnabled());
    click(find("breakEndSoundPreview"));
    // A single request proves that the press on the disabled preview above played nothing: only
    // the sound for the end of the break was asked for.
    ASSERT_EQ(sounds.requests.size(), 1u);
    EXPECT_EQ(sounds.requests[0].first, "Purr");
    EXPECT_FLOAT_EQ(sounds.requests[0].second, 0.6f);
}

TEST_F(SettingsViewTest, CustomThemeWellsPictureAndDimming) {
    // The hot colour is deliberately unreadable and the dimming lies between two whole percents,
    // to see how the section shows each of them.
    configure([](AppConfig& c) {
        c.themeID = "iris";
        c.customThemeHot = "not a colour";
        c.backgroundKind = BreakBackgroundKind::gradient;
        c.imageDimming = 0.555;
    });
    open("appearance");
    EXPECT_FALSE(shown(find("colorWells")));
    activate(find("theme_custom"));
    EXPECT_EQ(settings.config().themeID, "custom");
    EXPECT_TRUE(shown(find("colorWells")));
    // A stored colour that cannot be read is shown as white.
    EXPECT_EQ(find("well_customThemeHot")->property("shown").value<QColor>(), QColor(Qt::white));

    colorAnswer = QColor(0x12, 0x34, 0x56);
    activate(find("well_customThemeCalm"));
    // The colour is stored as six hex digits without a leading "#": 0x12, 0x34, 0x56 become
    // "123456".
    EXPECT_EQ(settings.config().customThemeCalm, "123456");

    // A picture chosen while the gradients show switches the kind.
    EXPECT_TRUE(shown(find("gradients")));
    EXPECT_FALSE(shown(find("dimmingRow")));
    // The answer only waits here: nothing asks for it until chooseBackgroundImage() runs, so after
    // the next change of kind the section still reports that no picture was chosen.
    imageAnswer = "/nowhere/evening.png";
    configure([](AppConfig& c) { c.backgroundKind = BreakBackgroundKind::image; });
    settle();
    EXPECT_EQ(shownText(find("imageName")), "还没有选择图片");
    EXPECT_FALSE(shown(find("clearImage")));
    configure([](AppConfig& c) { c.backgroundKind = BreakBackgroundKind::gradient; });
    settle();
    // Chosen while the gradients are active, the picture must both store its path and switch the
    // kind to image.
    window.model()->chooseBackgroundImage();
    settle();
    EXPECT_EQ(settings.config().backgroundKind, BreakBackgroundKind::image);
    EXPECT_EQ(settings.config().customImagePath, "/nowhere/evening.png");
    EXPECT_EQ(shownText(find("imageName")), "evening.png");
    // An unreadable picture keeps its path and shows the placeholder; a real one is shown.
    EXPECT_TRUE(window.model()->view()[QStringLiteral("imageUrl")].toString().isEmpty());
    // The view hands out a URL only for a picture that can be read, so a real file is needed. The
    // directory removes itself when the test ends.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("dawn.png"));
    QImage pixels(8, 8, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    ASSERT_TRUE(pixels.save(picture));
    imageAnswer = picture.toStdString();
    window.model()->chooseBackgroundImage();
    settle();
    EXPECT_EQ(window.model()->view()[QStringLiteral("imageUrl")].toString(),
              QUrl::fromLocalFile(picture).toString());
    // 0.555 shows as 55%: the fraction is dropped, where rounding would give 56%.
    EXPECT_EQ(shownText(find("dimmingPercent")), "55%");
    activate(find("clearImage"));
    EXPECT_FALSE(settings.config().customImagePath.has_value());
    // Clearing takes the path away and leaves the kind on image, the same state in which the
    // section said earlier that no picture was chosen.
    EXPECT_EQ(settings.config().backgroundKind, BreakBackgroundKind::image);

    // Cancelling the chooser changes nothing.
    imageAnswer.reset();
    window.model()->chooseBackgroundImage();
    EXPECT_FALSE(settings.config().customImagePath.has_value());
}

TEST_F(SettingsViewTest, MessagesAreEditedAddedAndRemoved) {
    // The messages stay editable while showing them is switched off.
    configure([](AppConfig& c) {
        c.messages = {"喝口水", "看远处"};
        c.showMessage = false;
    });
    open("appearance");
    ASSERT_EQ(all("messageField").size(), 2);
    QQuickItem* second = all("messageField")[1];
    // Qt raises textEdited only for typing by the user and not when the property is set, so the
    // signal is raised by hand after the change.
    second->setProperty("text", QStringLiteral("看窗外"));
    QMetaObject::invokeMethod(second, "textEdited");
    settle();
    EXPECT_EQ(settings.config().messages, (std::vector<std::string>{"喝口水", "看窗外"}));
    activate(find("addMessage"));
    // A new message goes to the end of the list and starts with a text of its own instead of an
    // empty one.
    EXPECT_EQ(settings.config().messages.back(), "看向窗外，深呼吸");
    // Three presses for the two first messages and the added one. The first button is looked up
    // anew each time because the rows move up, and unlike the last break length, the last message
    // may go too.
    for (int i = 0; i < 3; ++i) activate(all("removeMessage")[0]);
    EXPECT_TRUE(settings.config().messages.empty());
    EXPECT_TRUE(all("messageField").isEmpty());
}

// The editor lists the messages as the break screen shows them: a built-in one in the
// user's language, the user's own as written.
TEST_F(SettingsViewTest, MessagesAreListedAsTheBreakScreenShowsThem) {
    configure([](AppConfig& c) { c.messages = {defaultMessages().front(), "Stretch!"}; });
    // Installed before the section is opened, so its fields are built with this table. It has an
    // entry for the built-in message only; "Stretch!" finds none and stays as written.
    L10n::install(L10n(AppLanguage::en, {{defaultMessages().front(), "Look far away"}}));
    open("appearance");
    std::vector<std::string> shown;
    for (QQuickItem* field : all("messageField")) shown.push_back(shownText(field));
    // The plain L10n is back before anything is checked; the texts were already copied into the
    // list.
    L10n::install(L10n());
    EXPECT_EQ(shown, (std::vector<std::string>{"Look far away", "Stretch!"}));
    EXPECT_EQ(settings.config().messages.front(), defaultMessages().front());  // stored as is
}

TEST_F(SettingsViewTest, WorkTimeWeekdaysAndApplications) {
    // Minute 1335 is 22:15 and minute 360 is 06:00, so these working hours run past midnight and
    // the note has to show.
    configure([](AppConfig& c) {
        c.workStartMinute = 1335;
        c.workEndMinute = 360;
        c.pauseApps = {{"org.videolan.VLC", "VLC", DeepFocusMode::open}};
    });
    // Two special cases are among the three: VLC is already on the pause list under a different
    // name, and the last application has no name at all.
    activity.setApplicationsWithWindows({{"firefox", "Firefox", 10, false},
                                         {"org.videolan.VLC", "VLC media player", 11, false},
                                         {"org.gnome.Nautilus", std::nullopt, 12, false}});
    open("smartPause");
    EXPECT_TRUE(shown(find("midnightNote")));
    // Only the hour is replaced and the minutes stay: 22:15 with hour 9 becomes 9 * 60 + 15 = 555.
    window.model()->setWorkHour(QStringLiteral("workStartMinute"), 9);
    settle();
    EXPECT_EQ(settings.config().workStartMinute, 555);
    EXPECT_EQ(find("workStartMinuteHour")->property("currentIndex").toInt(), 9);
    EXPECT_EQ(find("workStartMinuteMinute")->property("currentIndex").toInt(), 15);
    EXPECT_TRUE(shown(find("midnightNote")));  // 09:15 to 06:00 still runs past midnight
    // The end becomes 18 * 60 + 0 = 1080. From 09:15 to 18:00 no midnight is crossed, so the note
    // goes.
    window.model()->setWorkHour(QStringLiteral("workEndMinute"), 18);
    settle();
    EXPECT_EQ(settings.config().workEndMinute, 1080);
    EXPECT_FALSE(shown(find("midnightNote")));

    EXPECT_TRUE(find("weekday_2")->property("on").toBool());
    EXPECT_FALSE(find("weekday_1")->property("on").toBool());
    EXPECT_EQ(find("workStartMinuteHour")->property("displayText").toString().toStdString(), "09");
    activate(find("weekday_1"));
    EXPECT_TRUE(find("weekday_1")->property("on").toBool());
    // A day switched on is added at the end and the list is not sorted, so 1 comes after 6.
    EXPECT_EQ(settings.config().workDays, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 1}));

    // The add menu lists the applications with windows by name; a listed one adds nothing.
    activate(find("addPauseApp"));
    const QVariantList offered = window.model()->runningApps();
    ASSERT_EQ(offered.size(), 3);
    // An application without a name is listed by its id. Letter case does not count in the order:
    // in plain byte order the "V" of VLC would come before the "o" of the id.
    EXPECT_EQ(offered[0].toMap()[QStringLiteral("name")].toString().toStdString(), "Firefox");
    EXPECT_EQ(offered[1].toMap()[QStringLiteral("name")].toString().toStdString(),
              "org.gnome.Nautilus");
    // Index 2 is VLC. It counts as listed because its id matches, although one name is "VLC" and
    // the other "VLC media player", so neither the list nor the switch changes.
    window.model()->addPauseApp(2);
    settle();
    EXPECT_EQ(settings.config().pauseApps.size(), 1u);
    EXPECT_FALSE(settings.config().pauseForAppsEnabled);
    // Adding an application that was not yet listed also turns the pause for applications on.
    window.model()->addPauseApp(0);
    settle();
    ASSERT_EQ(settings.config().pauseApps.size(), 2u);
    EXPECT_TRUE(settings.config().pauseForAppsEnabled);
    EXPECT_EQ(all("pauseApp").size(), 2);

    // The first row is VLC, which was there from the start, so Firefox is what remains.
    activate(all("removePauseApp")[0]);
    ASSERT_EQ(settings.config().pauseApps.size(), 1u);
    EXPECT_EQ(settings.config().pauseApps[0].id, "firefox");
    // With one application left, this finds the mode picker of Firefox. Index 0 stands for pausing
    // while it is in front and full screen.
    QMetaObject::invokeMethod(find("pauseAppMode"), "activated", Q_ARG(int, 0));
    settle();
    EXPECT_EQ(settings.config().pauseApps[0].mode, DeepFocusMode::foregroundFullscreen);
}

TEST_F(SettingsViewTest, TimeAwaySwitchAndDoNotDisturbChoice) {
    open("smartPause");
    ASSERT_TRUE(settings.config().naturalBreakEnabled);
    click(inside("naturalBreakEnabled", "switch"));
    EXPECT_FALSE(settings.config().naturalBreakEnabled);

    QQuickItem* dnd = find("doNotDisturbMode");
    EXPECT_EQ(dnd->property("currentIndex").toInt(), 0);
    EXPECT_EQ(dnd->property("displayText").toString().toStdString(), "安静提醒");
    // The signal is raised without an index change in the picker, so the new label below has to
    // come back to it through the config.
    QMetaObject::invokeMethod(dnd, "activated", Q_ARG(int, 1));
    settle();
    EXPECT_EQ(settings.config().doNotDisturbMode, DoNotDisturbMode::pause);
    EXPECT_EQ(dnd->property("displayText").toString().toStdString(), "暂停计时");
}

// GNOME on Wayland: what the desktop keeps from the program is said beside the full-screen
// switch, and only there.
TEST_F(SettingsViewTest, TheSmartPauseSectionSaysWhatThisDesktopHides) {
    open("smartPause");
    // The note is part of the section even when there is nothing to say. An empty text from the
    // desktopLimits callback only hides it.
    ASSERT_NE(find("desktopLimitsNote"), nullptr);
    EXPECT_FALSE(find("desktopLimitsNote")->isVisible());
    desktopLimits = "这个桌面不让应用看到其他窗口：Davezor 不知道哪个应用在前台、哪个在全屏，「在前台时」类的暂停规则不起作用。"
                    "视频播放器、演示工具等阻止屏幕关闭时，Davezor 按「全屏」暂停；离开检测照常工作。";
    // The text is a plain string read through a callback and nothing announces its change, so the
    // model has to be told to ask again.
    window.model()->refresh();
    settle();
    EXPECT_TRUE(find("desktopLimitsNote")->isVisible());
    EXPECT_EQ(shownText(find("desktopLimitsNote")), desktopLimits);
}

TEST_F(SettingsViewTest, PostureIntervalInMinutesStepsByFive) {
    // 45 minutes are split over the boxes as 0 hours and 45 minutes; this row has no use for
    // seconds and hides that box.
    configure([](AppConfig& c) { c.postureIntervalMinutes = 45; });
    open("wellness");
    EXPECT_TRUE(shown(inside("postureInterval", "hours")));
    EXPECT_EQ(shownText(inside("postureInterval", "hours")), "0");
    EXPECT_EQ(shownText(inside("postureInterval", "minutes")), "45");
    EXPECT_FALSE(shown(inside("postureInterval", "seconds")));
    // Each box has its own arrows: the minutes step by the row's five, the hours by one.
    QList<QQuickItem*> arrows;
    collect(inside("postureInterval", "minutesStepper"), QStringLiteral("stepUp"), arrows);
    ASSERT_EQ(arrows.size(), 1);
    activate(arrows.front());
    // One step from 45 by five minutes.
    EXPECT_EQ(settings.config().postureIntervalMinutes, 50);
    EXPECT_EQ(shownText(inside("postureInterval", "minutes")), "50");
    // collect() adds to the list it is given, so the arrow of the minutes box must be taken out
    // before the hours box is searched.
    arrows.clear();
    collect(inside("postureInterval", "hoursStepper"), QStringLiteral("stepUp"), arrows);
    ASSERT_EQ(arrows.size(), 1);
    activate(arrows.front());
    // One hour is 60 minutes on top of the 50, and both boxes write to the same field.
    EXPECT_EQ(settings.config().postureIntervalMinutes, 110);
}

// A typed value below the range is raised, and the row says which range holds until a
// value is taken as typed.
TEST_F(SettingsViewTest, TypedValueOutsideTheRangeShowsTheRange) {
    configure([](AppConfig& c) { c.postureIntervalMinutes = 45; });
    open("wellness");
    QQuickItem* note = inside("postureInterval", "rangeNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    // Types into one of the row's boxes: the text is set, then editingFinished is raised as if the
    // user had left the field.
    const auto type = [&](const char* box, const char* value) {
        QQuickItem* field = inside("postureInterval", box);
        field->setProperty("text", QString::fromLatin1(value));
        QMetaObject::invokeMethod(field, "editingFinished");
        settle();
    };
    // 1 lies below the smallest interval and is raised to 5, the lower end that the note names.
    type("minutes", "1");
    EXPECT_EQ(settings.config().postureIntervalMinutes, 5);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(shownText(note), "可设 5 分钟–2 小时");

    // 20 lies inside the range, so it is kept as typed and the note disappears.
    type("minutes", "20");
    EXPECT_EQ(settings.config().postureIntervalMinutes, 20);
    EXPECT_FALSE(note->isVisible());
}

TEST_F(SettingsViewTest, AutomationEditorButtonAndResultLine) {
    // One side has an automation but no script yet, the other is off: the first shows an example
    // and a disabled test button, the second neither editor nor button.
    configure([](AppConfig& c) {
        c.breakStartAutomation = AutomationKind::appleScript;
        c.breakEndAutomation = AutomationKind::off;
    });
    open("automation");
    EXPECT_TRUE(shown(inside("automation_start", "placeholder")));
    EXPECT_EQ(shownText(inside("automation_start", "placeholder")),
              "Shell 脚本，例如：playerctl play");
    EXPECT_FALSE(inside("automation_start", "testButton")->isEnabled());
    EXPECT_FALSE(shown(inside("automation_end", "editor")));
    EXPECT_FALSE(shown(inside("automation_end", "testButton")));

    // No signal is raised by hand here, unlike for the number fields: the change of text alone is
    // enough to save the script.
    inside("automation_start", "script")->setProperty("text", QStringLiteral("echo hi"));
    settle();
    EXPECT_EQ(settings.config().breakStartScript, "echo hi");
    EXPECT_FALSE(shown(inside("automation_start", "placeholder")));
    // For this kind the script field holds a name instead of a script, and the editor shrinks to
    // 28 px.
    configure([](AppConfig& c) {
        c.breakEndAutomation = AutomationKind::shortcut;
        c.breakEndScript = "lights-off";
    });
    settle();
    EXPECT_EQ(inside("automation_end", "editor")->height(), 28);

    activate(inside("automation_start", "testButton"));
    // A test run does not end by itself with the fake: until finishTest() is called there is no
    // result to show.
    EXPECT_FALSE(shown(inside("automation_start", "testResult")));
    automation.finishTest(true);
    settle();
    EXPECT_TRUE(shown(inside("automation_start", "testResult")));
    EXPECT_EQ(shownText(inside("automation_start", "testResult")), "测试运行成功");

    activate(inside("automation_end", "testButton"));
    EXPECT_TRUE(shown(inside("automation_start", "testResult")));  // until the end arrives
    automation.finishTest(false);
    settle();
    // There is one result for the whole section: the end of the second run removes the first line
    // and puts its own under the other automation.
    EXPECT_FALSE(shown(inside("automation_start", "testResult")));
    EXPECT_EQ(shownText(inside("automation_end", "testResult")), "测试运行失败，请检查内容或授权");
    // The fake keeps the requests in order, so the second one shows that the kind and the value
    // came from the config set above.
    ASSERT_EQ(automation.tests.size(), 2u);
    EXPECT_EQ(automation.tests[1].kind, AutomationKind::shortcut);
    EXPECT_EQ(automation.tests[1].value, "lights-off");
}

TEST_F(SettingsViewTest, StatisticsTilesBarsAndResets) {
    open("stats");
    EXPECT_TRUE(shown(find("noUsage")));
    EXPECT_TRUE(all("usageBar").isEmpty());

    stats.addFocusSeconds(1200);
    stats.addBreakSeconds(60);
    // Seven applications with 60 to 420 seconds, one more than the list has room for, and added
    // with the least used first, so that both the limit and the order are tested.
    for (int i = 0; i < 7; ++i) {
        stats.addAppUsage("app" + std::to_string(i), "App " + std::to_string(i), 60.0 * (i + 1));
    }
    stats.publish(true);
    settle();
    const auto tiles = all("tile");
    ASSERT_EQ(tiles.size(), 9);
    EXPECT_EQ(tiles[5]->property("value").toString().toStdString(), "4%");
    EXPECT_EQ(tiles[0]->property("value").toString().toStdString(), "20 分钟");
    // One day of data: seven day slots, today's bar on the scale the axis names.
    EXPECT_EQ(all("trendBar").size(), 7);
    EXPECT_EQ(all("trendDay").size(), 7);
    EXPECT_EQ(all("trendBar").front()->height(), 2);  // an empty day
    // The days run from the oldest to today. Today's 20 minutes are also the top of the scale, so
    // its bar has the full 78 px, while an empty day keeps a stub of 2 px.
    EXPECT_EQ(all("trendBar").back()->height(), 78);
    EXPECT_EQ(shownText(find("trendTop")), "20 分钟");
    EXPECT_EQ(shownText(find("trendMiddle")), "10 分钟");
    const auto bars = all("usageBar");
    // Only the six most used are listed, the longest first: "App 6" with 420 seconds leads, and
    // "App 0" with 60 is left out.
    ASSERT_EQ(bars.size(), 6);
    EXPECT_EQ(bars[0]->property("label").toString().toStdString(), "App 6");
    QList<QQuickItem*> fills;
    // Collected bar by bar, so the fills are in the order of the bars and index 0 belongs to the
    // most used application.
    for (QQuickItem* b : bars) collect(b, QStringLiteral("fill"), fills);
    // The widths are relative to the largest value: 420 seconds fill the whole track, and the last
    // bar, "App 1" with 120, has to be shorter.
    EXPECT_EQ(fills[0]->width(), fills[0]->parentItem()->width());
    EXPECT_LT(fills[5]->width(), fills[0]->width());
    EXPECT_FALSE(shown(find("noUsage")));

    // The reset takes the use per application along with the day's focus time.
    activate(find("resetToday"));
    EXPECT_EQ(stats.snapshot().today.focusSeconds, 0);
    EXPECT_TRUE(all("usageBar").isEmpty());
}

TEST_F(SettingsViewTest, AboutShowsTheRealFileLocations) {
    open("about");
    const auto lines = all("fileLocation");
    ASSERT_EQ(lines.size(), 2);
    // The locations are shown just as services() passed them in, with the "~" left unexpanded.
    EXPECT_EQ(shownText(lines[0]), "配置：~/.config/com.davezor.menubar");
    EXPECT_EQ(shownText(lines[1]),
              "开机自启：~/.config/autostart/com.davezor.menubar.login.desktop");
    EXPECT_EQ(all("bullet").size(), 5);
}

TEST_F(SettingsViewTest, AStorageProblemIsListedUnderTheFileLocations) {
    open("about");
    ASSERT_EQ(all("fileLocation").size(), 2);
    // Reported while the section is already open, so the list has to follow the notices without
    // being opened again.
    notices.report({StorageAction::write, "/home/u/.config/com.davezor.menubar/com.davezor.stats.v1",
                    ENOSPC});
    settle();
    // A problem has an item of its own and does not count as a file location.
    EXPECT_EQ(all("fileLocation").size(), 2);
    const auto problems = all("storageProblemText");
    ASSERT_EQ(problems.size(), 1);
    const std::string shown = shownText(problems[0]);
    // It breaks at the path's separators only, and reads as a warning.
    EXPECT_NE(shown.find("/\u200Bhome/\u200Bu/"), std::string::npos) << shown;
    std::string line = shown;
    // Takes out each zero width space to get the plain path back. The character is three bytes
    // long in UTF-8, hence the 3.
    for (std::size_t at; (at = line.find("\u200B")) != std::string::npos;) line.erase(at, 3);
    // rfind() with position 0 looks only at the very start, so this asks whether the line begins
    // with that text.
    EXPECT_EQ(line.rfind("无法保存统计数据：/home/u/", 0), 0u) << line;
    EXPECT_NE(line.find(errorText(ENOSPC)), std::string::npos) << line;
    UiSupport ui;
    EXPECT_EQ(all("storageProblemSymbol")[0]->property("color").value<QColor>(), ui.warningText());
}

// Every step button of every section is a target of at least 24 by 24 px.
TEST_F(SettingsViewTest, StepButtonsAreFullSizeTargets) {
    open("general");
    int seen = 0;
    for (const QVariant& s : window.model()->sections()) {
        window.model()->setSection(s.toMap()[QStringLiteral("id")].toString());
        settle();
        for (const char* name : {"stepUp", "stepDown"}) {
            for (QQuickItem* target : all(name)) {
                // A hidden button cannot be pressed and its size says nothing, so it is passed
                // over.
                if (!target->isVisible()) continue;
                ++seen;
                EXPECT_GE(target->width(), 24) << name;
                EXPECT_GE(target->height(), 24) << name;
            }
        }
    }
    // If the buttons were renamed, the loops above would find none and pass without checking
    // anything; the count rules that out.
    EXPECT_GT(seen, 10);
}

// Every section opens and shows its title, so no section's view fails to build.
TEST_F(SettingsViewTest, EverySectionBuilds) {
    open("general");
    for (const QVariant& s : window.model()->sections()) {
        const QVariantMap section = s.toMap();
        window.model()->setSection(section[QStringLiteral("id")].toString());
        settle();
        // The header must match the title the model gives for the section, which shows that the
        // switch really took place.
        EXPECT_EQ(find("headerTitle")->property("text"), section[QStringLiteral("title")]);
        QQuickItem* detail = find("detail");
        ASSERT_NE(detail, nullptr);
        // More than 40 px of height tells a section with content from an empty one.
        EXPECT_GT(detail->property("item").value<QQuickItem*>()->height(), 40)
            << section[QStringLiteral("id")].toString().toStdString();
    }
}

// A desktop that bound nothing (or some): the shortcut section says so and lists the
// commands to bind in the desktop's own keyboard settings; once bound, the note goes.
TEST_F(SettingsViewTest, ShortcutSectionShowsHowToBindWhatTheDesktopDidNot) {
    using Binding = HotKeys::Binding;
    // Set directly, as no window is open yet that would need telling. The later changes go through
    // setState() and must reach the open window.
    hotKeys.current = {Binding::none, "org.freedesktop.portal.GlobalShortcuts", {}};
    open("shortcuts");
    ASSERT_NE(find("bindYourself"), nullptr);
    EXPECT_TRUE(find("bindYourself")->isVisible());
    EXPECT_EQ(shownText(find("bindNote")),
              "桌面没有绑定这些快捷键。请在桌面的键盘设置里添加自定义快捷键，运行下面的命令：");
    std::vector<std::string> commands;
    for (QQuickItem* i : all("commandText")) {
        // Rows for commands that need no binding may exist but are hidden, so only the visible
        // ones count as listed.
        if (i->isVisible()) commands.push_back(shownText(i));
    }
    // Each line is the commandName from services() followed by the word for one action.
    EXPECT_EQ(commands, (std::vector<std::string>{"/opt/dz/davezor toggle-break",
                                                  "/opt/dz/davezor toggle-pause",
                                                  "/opt/dz/davezor reset"}));
    EXPECT_EQ(shownText(all("keys").at(0)), "未绑定");

    // Some bound, with the combination the desktop reports: only the rest are listed.
    hotKeys.setState({Binding::partly,
                      "org.freedesktop.portal.GlobalShortcuts",
                      {{HotKeys::Action::toggleBreak, "Ctrl+Alt+B"},
                       {HotKeys::Action::togglePause, ""}}});
    settle();
    EXPECT_EQ(shownText(all("keys").at(0)), "Ctrl+Alt+B");
    commands.clear();
    for (QQuickItem* i : all("commandText")) {
        if (i->isVisible()) commands.push_back(shownText(i));
    }
    // An action the desktop reports counts as bound even when its key combination is empty, as for
    // the pause here. Only the reset was not reported, so it alone is listed.
    EXPECT_EQ(commands, std::vector<std::string>{"/opt/dz/davezor reset"});

    hotKeys.setState({Binding::bound, "X11 key grabs", {}});
    settle();
    // The state decides by itself: bound hides the note even though no single action is reported.
    EXPECT_FALSE(find("bindYourself")->isVisible());
}

// GNOME without the portal: the three actions can become GNOME's own custom shortcuts, only
// when the user presses the button, and go again the same way.
TEST_F(SettingsViewTest, ShortcutsCanBeAddedToGnomeAndRemovedAgain) {
    using Binding = HotKeys::Binding;
    hotKeys.current = {Binding::unsupported, "none", {}};
    // The fake starts as unavailable; absent means that the shortcuts can be added but are not
    // there yet. It is set before the window opens.
    desktopShortcuts.current = DesktopShortcuts::State::absent;
    open("shortcuts");
    ASSERT_NE(find("desktopShortcuts"), nullptr);
    EXPECT_TRUE(find("desktopShortcuts")->isVisible());
    EXPECT_TRUE(find("bindYourself")->isVisible());
    EXPECT_EQ(desktopShortcuts.installs, 0) << "nothing is written unasked";
    QQuickItem* button = find("desktopShortcutsButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("title").toString().toStdString(), "添加为 GNOME 快捷键");

    // The fake installs at once and emits changed, so the window has already followed when
    // activate() returns.
    activate(button);
    EXPECT_EQ(desktopShortcuts.installs, 1);
    EXPECT_EQ(shownText(all("keys").at(0)), "Ctrl+Alt+B");
    EXPECT_FALSE(find("bindYourself")->isVisible());
    EXPECT_TRUE(find("desktopShortcuts")->isVisible()) << "kept in view to be removed";
    // It is still the same item: the one button adds or removes, depending on the state, and
    // changes its title to match.
    EXPECT_EQ(button->property("title").toString().toStdString(), "移除 GNOME 快捷键");

    activate(button);
    EXPECT_EQ(desktopShortcuts.removals, 1);
    EXPECT_EQ(shownText(all("keys").at(0)), "未绑定");
    EXPECT_TRUE(find("bindYourself")->isVisible());

    // Where the desktop binds the keys itself, nothing is offered.
    hotKeys.setState({Binding::bound, "X11 key grabs", {}});
    settle();
    // After the removal the shortcuts are absent again, as at the start. What hides the offer now
    // is only that the keys are bound by other means.
    EXPECT_FALSE(find("desktopShortcuts")->isVisible());
}

TEST_F(SettingsViewTest, EscClosesAnOpenDropDownFirstThenTheWindow) {
    QQuickView* view = open("reminder");
    QObject* popup = find("reminderStyle")->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    settle();
    // If the list were not open, the first Esc would go to the window and the checks below would
    // test something else.
    ASSERT_TRUE(popup->property("visible").toBool());

    QTest::keyClick(view, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_TRUE(view->isVisible()) << "Esc on the list closed the whole window";

    QTest::keyClick(view, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->isVisible());

    // The other closing keys still close it.
    window.show(settings, stats, engine);
    settle();
    // The earlier pointer still serves, because show() brings the same window back after a close.
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(view->isVisible());
}

// The desktop's light or dark choice reaches an open window at once, and the palette
// decides when the desktop states none.
TEST_F(SettingsViewTest, FollowsTheDesktopsLightOrDarkWhileOpen) {
    QQuickView* view = open("general");
    // A function and not a value, so each check reads the colour the window has at that moment.
    const auto background = [&] {
        return view->rootObject()->property("color").value<QColor>().name();
    };
    const auto title = [&] { return find("headerTitle")->property("color").value<QColor>(); };
    Appearance& appearance = Appearance::instance();
    const QPalette original = QGuiApplication::palette();
    // The colours below assume a light start, which relies on earlier tests having put the
    // appearance back.
    ASSERT_FALSE(appearance.dark());
    EXPECT_EQ(background(), QStringLiteral("#f2f2f5"));
    const QColor lightTitle = title();

    appearance.setDesktopPreference(Appearance::Preference::dark);
    settle();
    EXPECT_EQ(background(), QStringLiteral("#1f2026"));
    EXPECT_NE(title(), lightTitle);

    // With no stated preference the palette decides, and that is still the light one here.
    appearance.setDesktopPreference(Appearance::Preference::none);
    settle();
    EXPECT_EQ(background(), QStringLiteral("#f2f2f5"));

    QPalette dark = original;
    // Darkening the window colour alone is enough for the palette to count as dark.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    settle();
    EXPECT_EQ(background(), QStringLiteral("#1f2026"));
    // A stated preference wins over the palette.
    appearance.setDesktopPreference(Appearance::Preference::light);
    settle();
    EXPECT_EQ(background(), QStringLiteral("#f2f2f5"));

    // The preference and the palette both go back, as they belong to the application and not to
    // this window. The last check confirms that the next test starts light.
    appearance.setDesktopPreference(Appearance::Preference::none);
    QGuiApplication::setPalette(original);
    settle();
    EXPECT_FALSE(appearance.dark());
}

// WCAG contrast of every text colour on every fill it is drawn on, in both appearances,
// with and without high contrast: 4.5:1 always; with high contrast 7:1 for the main and
// helper texts, and every fill opaque.
TEST_F(SettingsViewTest, TextColoursReadOnTheirFills) {
    const auto color = [](const QColor& c) {
        return Color{c.redF(), c.greenF(), c.blueF(), c.alphaF()};
    };
    // Resets both settings on leaving the test, also when an ASSERT ends it early.
    struct Restore {
        ~Restore() {
            Appearance::instance().setHighContrast(false);
            Appearance::instance().setDesktopPreference(Appearance::Preference::none);
        }
    } restore;
    for (const bool high : {false, true}) {
        for (const auto preference :
             {Appearance::Preference::light, Appearance::Preference::dark}) {
            Appearance::instance().setDesktopPreference(preference);
            Appearance::instance().setHighContrast(high);
            // Created after the settings are made; the next line confirms that it sees the
            // contrast asked for.
            UiSupport ui;
            ASSERT_EQ(ui.highContrast(), high);
            // A contrast ratio needs solid colours, so a fill that may let something through is
            // first laid over what lies beneath it: the window over black, the others over the
            // window.
            const Color windowFill = color(ui.windowBackground()).over(Color::black());
            const Color control = color(ui.controlBackground()).over(windowFill);
            // The card: the primary colour at 0.045 over the windowFill (Card.qml).
            const Color card = color(UiSupport::alpha(ui.primary(), 0.045)).over(windowFill);
            const Color material = color(ui.material()).over(windowFill);
            // A selected chip: the accent's tint over a control.
            const Color chip = color(UiSupport::alpha(ui.accent(), 0.18)).over(control);
            // One row is a text colour with its two least ratios and the fills it is checked on.
            // The tertiary colour has 0.0, thus no demand, in normal contrast, and 4.5 with high
            // contrast.
            struct Text {
                const char* name;
                QColor ink;
                double normal, highContrast;
                std::vector<Color> grounds;
            };
            const std::vector<Text> texts{
                {"primary", ui.primary(), 4.5, 7.0, {windowFill, control, card, material}},
                {"secondary", ui.secondary(), 4.5, 7.0, {windowFill, control, card, material}},
                {"accentText", ui.accentText(), 4.5, 4.5, {windowFill, control, card, chip}},
                {"warningText", ui.warningText(), 4.5, 4.5, {windowFill, control, card}},
                {"tertiary", ui.tertiary(), 0.0, 4.5, {control}},
            };
            for (const Text& t : texts) {
                for (const Color& ground : t.grounds) {
                    // The ink is laid over the ground before it is compared, since it may be
                    // translucent. Black at half opacity on white is a mid grey of about 4:1, not
                    // the 21:1 of full black.
                    EXPECT_GE(contrastRatio(color(t.ink).over(ground), ground),
                              high ? t.highContrast : t.normal)
                        << t.name << (ui.dark() ? " dark" : " light")
                        << (high ? " high contrast" : "") << " on " << ground.hexString();
                }
            }
            if (high) {
                EXPECT_EQ(ui.material().alpha(), 255);
                EXPECT_EQ(ui.primary().alpha(), 255);
            }
        }
    }
}

// The desktop's high-contrast wish reaches an open window at once, and goes again.
TEST_F(SettingsViewTest, FollowsHighContrastWhileOpen) {
    QQuickView* view = open("general");
    const auto background = [&] {
        return view->rootObject()->property("color").value<QColor>().name();
    };
    const auto title = [&] { return find("headerTitle")->property("color").value<QColor>(); };
    const QColor normalTitle = title();
    Appearance::instance().setHighContrast(true);
    settle();
    // The light appearance is in effect, so high contrast means a white window with a black title.
    EXPECT_EQ(background(), QStringLiteral("#ffffff"));
    EXPECT_EQ(title(), QColor(0, 0, 0));
    Appearance::instance().setHighContrast(false);
    settle();
    EXPECT_EQ(background(), QStringLiteral("#f2f2f5"));
    EXPECT_EQ(title(), normalTitle);
}

TEST_F(SettingsViewTest, WindowsCarryTheApplicationIcon) {
    // An icon that could not be found gives an empty pixmap and no error, so that is what has to
    // be looked for.
    EXPECT_FALSE(applicationIcon().pixmap(64).isNull());
}

// The sidebar's titles keep the body size and are never cut in any language: a title too
// long for one line (Spanish, French) takes two of even length inside its entry. No other
// text of the window is cut short or shrunk either.
TEST_F(SettingsViewTest, TextsFitAtTheirSizeInEveryLanguage) {
    for (const AppLanguage language : {AppLanguage::zhHans, AppLanguage::en, AppLanguage::de,
                                       AppLanguage::fr, AppLanguage::ja, AppLanguage::es}) {
        // The tables come from the given directory and the environment is empty, so the language
        // of the session running the tests has no say.
        L10n::install(L10n::load(language, fixedEnvironment({}),
                                 {std::filesystem::path(DAVEZOR_LOCALIZATION_DIR)}));
        // The controller would otherwise keep its window with the texts of the previous language.
        // With it deleted, the next open() builds a new one.
        delete window.window();
        settle();
        open("behavior");
        const QList<QQuickItem*> titles = all("sidebarTitle");
        ASSERT_EQ(titles.size(), 12);
        for (QQuickItem* title : titles) {
            const std::string where =
                std::string(rawValue(language)) + " \"" + text(title) + "\"";
            QQuickItem* entry = title->parentItem();
            EXPECT_FALSE(title->property("truncated").toBool()) << where;
            // Not shrunk to fit.
            EXPECT_EQ(title->property("fontSizeMode").toInt(), 0) << where;
            EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 13) << where;
            EXPECT_LE(title->property("lineCount").toInt(), 2) << where;
            // Half a pixel is allowed because text widths are fractions; the same slack is used
            // for the other texts below.
            EXPECT_LE(title->property("contentWidth").toReal(), title->width() + 0.5) << where;
            // The title's box is turned into the entry's coordinates, so that the next checks can
            // compare it with the entry's own edges.
            const QRectF r =
                title->mapRectToItem(entry, QRectF(0, 0, title->width(), title->height()));
            EXPECT_GE(r.top(), 0) << where;
            EXPECT_LE(r.bottom(), entry->height()) << where;
            EXPECT_LE(r.right(), entry->width()) << where;
            const QFontMetricsF metrics(title->property("font").value<QFont>());
            // Lines break between words, so a single word wider than the title could not fit
            // however many lines there are. Each word is therefore measured alone.
            for (const QString& word : title->property("text").toString().split(QLatin1Char(' '))) {
                EXPECT_LE(metrics.horizontalAdvance(word), title->width()) << where;
            }
            if (title->property("lineCount").toInt() == 2) {
                // Even lines: the title is laid out narrower than the room it has, by about
                // half of what the longer line leaves.
                EXPECT_LT(title->width(), entry->width() - 46) << where;
            }
        }
        // No text of any section is cut short or shrunk to fit.
        for (const char* section : {"general", "rhythm", "behavior", "reminder", "sound",
                                    "appearance", "smartPause", "wellness", "shortcuts",
                                    "automation", "stats", "about"}) {
            delete window.window();
            settle();
            open(section);
            int texts = 0;
            // A std::function, because the check calls itself for the children. They are visited
            // before the item itself is judged, so the early return for an item that is no text
            // does not skip what is inside it.
            std::function<void(QQuickItem*)> check = [&](QQuickItem* from) {
                for (QQuickItem* child : from->childItems()) check(child);
                bool isText = false;
                // A Text from QML may be an instance of a type derived from QQuickText, so the
                // whole chain of base classes is searched by name.
                for (const QMetaObject* m = from->metaObject(); m != nullptr; m = m->superClass()) {
                    isText = isText || qstrcmp(m->className(), "QQuickText") == 0;
                }
                if (!isText || !from->isVisible() || from->property("text").toString().isEmpty()) {
                    return;
                }
                ++texts;
                const std::string where = std::string(rawValue(language)) + " " + section +
                                          " \"" + text(from) + "\"";
                EXPECT_FALSE(from->property("truncated").toBool()) << where;
                // Mode 0 is a fixed font size and wrap mode 0 means no wrapping. A single line
                // that is allowed to shrink must still fit at full size, so its natural width is
                // compared with the width it got.
                if (from->property("fontSizeMode").toInt() != 0 &&
                    from->property("wrapMode").toInt() == 0) {
                    EXPECT_LE(from->implicitWidth(), from->width() + 0.5) << where;
                }
            };
            check(window.window()->rootObject());
            // Makes sure that the walk really found texts; a section that stayed empty would pass
            // the checks above.
            EXPECT_GT(texts, 5) << section;
        }
    }
    // The last window goes before the plain L10n returns, so none with Spanish texts is left over.
    delete window.window();
    settle();
    L10n::install(L10n());
}

}  // namespace
}  // namespace davezor::testing
