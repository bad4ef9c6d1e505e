/*
 * Checks what the break overlay, the heads-up card and the countdown capsule tell their views,
 * without drawing a view. A test sets the configuration, brings the engine to a state by running
 * it or by writing its fields, builds a model on the harness's engine, settings, clock and
 * scheduler, and compares the model's texts and numbers. Time moves through advance(), while
 * settle() lets a configuration change reach a model that already exists. Expected texts are the
 * Chinese source strings unless a test installs another catalogue.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>
#include <string>
#include <vector>

#include "UiHarness.h"
#include "text/Format.h"
#include "text/L10n.h"
#include "ui/BreakOverlayModel.h"
#include "ui/ReminderModels.h"

namespace davezor::testing {
namespace {

// Gives UTF-8, the encoding the Chinese literals are compared in, and a type that GoogleTest
// prints readably.
std::string s(const QString& q) {
    return q.toStdString();
}

// Keeps the order of the options. An option without a title gives an empty string instead of being
// dropped, so a comparison still notices it.
std::vector<std::string> titles(const QVariantList& options) {
    std::vector<std::string> out;
    for (const QVariant& o : options) out.push_back(s(o.toMap().value("title").toString()));
    return out;
}

class OverlayModelTest : public ::testing::Test, public UiHarness {
protected:
    // With 60 s for both phases the expected values are easy to derive: 15 s into the break is a
    // quarter of the ring.
    void SetUp() override {
        configure([](AppConfig& c) {
            c.focusSeconds = 60;
            c.breakSeconds = 60;
        });
    }
    // Returned as a temporary built in the caller's variable, because a QObject can be neither
    // copied nor moved. Call it once the state under test is set up, since the skip delay counts
    // from here.
    BreakOverlayModel model(bool primary = true) {
        return BreakOverlayModel(engine, settings, clock, scheduler, primary);
    }
};

// The seconds left are rounded up: with a delay of 20 s, 0.5 s in leaves 19.5 and shows 20, and
// 19.5 s in leaves 0.5 and shows 1. The button unlocks exactly at 20. Hardcore hides the button
// through showSkip alone; its title and enabled state stay as for casual.
TEST_F(OverlayModelTest, SkipButtonFollowsTheDifficultyAndTheDelay) {
    struct Case {
        SkipDifficulty difficulty;
        Duration after;  // seconds since the view came up
        const char* title;
        bool enabled;
        bool shown;
        const char* hint;
    };
    const Case cases[] = {
        {SkipDifficulty::casual, 0, "跳过休息", true, true, ""},
        {SkipDifficulty::balanced, 0, "20 秒", false, true, "20 秒后可以跳过这次休息"},
        {SkipDifficulty::balanced, 0.5, "20 秒", false, true, "20 秒后可以跳过这次休息"},
        {SkipDifficulty::balanced, 1, "19 秒", false, true, "19 秒后可以跳过这次休息"},
        {SkipDifficulty::balanced, 19.5, "1 秒", false, true, "1 秒后可以跳过这次休息"},
        {SkipDifficulty::balanced, 20, "跳过休息", true, true, ""},
        {SkipDifficulty::hardcore, 0, "跳过休息", true, false, ""},
    };
    for (const Case& c : cases) {
        // A harness of its own for each case, so that neither the running break nor the elapsed
        // time carries over. The break of 120 s is long enough that its closing seconds, which
        // change the title, stay out of reach.
        UiHarness h;
        h.configure([&](AppConfig& a) {
            a.focusSeconds = 60;
            a.breakSeconds = 120;
            a.skipDifficulty = c.difficulty;
            a.skipDelaySeconds = 20;
        });
        h.runIntoBreak();
        BreakOverlayModel m(h.engine, h.settings, h.clock, h.scheduler, true);
        h.advance(c.after);
        SCOPED_TRACE(std::string(caseName(h.engine.phase())) + " after " + std::to_string(c.after));
        EXPECT_EQ(s(m.skipTitle()), c.title);
        EXPECT_EQ(m.skipEnabled(), c.enabled);
        EXPECT_EQ(m.showSkip(), c.shown);
        EXPECT_EQ(s(m.skipHint()), c.hint);
        EXPECT_EQ(s(m.skipSymbol()), "forward.end.fill");
    }
}

// The locked button counts down in the words of the line under it, in every language, and
// names every title it will show, so that the view can keep its width.
TEST_F(OverlayModelTest, SkipCountdownSpeaksTheLanguageOfItsHintLine) {
    configure([](AppConfig& c) { c.skipDelaySeconds = 12; });
    // The catalogue is keyed by the Chinese source text, and %@ takes the number.
    L10n::install(
        L10n(AppLanguage::de, {{"%@ 秒", "%@ Sek."},
                               {"%@ 秒后可以跳过这次休息", "In %@ Sek. kannst du überspringen"},
                               {"跳过休息", "Pause überspringen"},
                               {"结束休息", "Pause beenden"}}));
    runIntoBreak();
    auto m = model();
    advance(8);
    EXPECT_EQ(s(m.skipTitle()), "4 Sek.");
    EXPECT_EQ(s(m.skipHint()), "In 4 Sek. kannst du überspringen");
    // The countdown is listed with the full delay of 12 s, not the 4 s now left, as the first
    // number is the one with the most digits.
    EXPECT_EQ(m.skipTitleChoices(),
              (QStringList{"Pause beenden", "Pause überspringen", "12 Sek."}));
    // Drops the German catalogue, so the titles below are the source strings again.
    L10n::install(std::function<L10n()>{});

    // Without a delay there is no countdown to make room for.
    configure([](AppConfig& c) { c.skipDifficulty = SkipDifficulty::casual; });
    EXPECT_EQ(model().skipTitleChoices(), (QStringList{"结束休息", "跳过休息"}));
}

TEST_F(OverlayModelTest, SkipCountdownRunsOnItsOwnWhenTheEngineIsQuiet) {
    configure([](AppConfig& c) { c.skipDelaySeconds = 3; });
    auto m = model();  // the engine has not started: nothing else refreshes the model
    EXPECT_EQ(s(m.skipTitle()), "3 秒");
    advance(1);
    EXPECT_EQ(s(m.skipTitle()), "2 秒");
    advance(2);
    EXPECT_EQ(s(m.skipTitle()), "跳过休息");
    EXPECT_TRUE(m.skipEnabled());
}

TEST_F(OverlayModelTest, NearlyDoneOffersToEndTheBreakDespiteTheDelay) {
    // The delay outlasts the break on purpose. After 9 s the button still waits 60 - 9 = 51 s; one
    // second later 10 s of the break are left, and the offer to end it wins over the 50 s of delay
    // that remain.
    configure([](AppConfig& c) {
        c.breakSeconds = 20;
        c.skipDelaySeconds = 60;
    });
    runIntoBreak();
    auto m = model();
    advance(9);
    EXPECT_EQ(s(m.skipTitle()), "51 秒");
    advance(1);  // the last 10 s of a 20 s break
    EXPECT_EQ(s(m.skipTitle()), "结束休息");
    EXPECT_EQ(s(m.skipSymbol()), "checkmark");
    EXPECT_TRUE(m.skipEnabled());
    EXPECT_EQ(s(m.skipHint()), "");
    m.skip();
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    // Ending the break early through this button still counts as a skip.
    EXPECT_EQ(today().breaksSkipped, 1);
}

TEST_F(OverlayModelTest, SkipWhileHeldBackDoesNothing) {
    configure([](AppConfig& c) { c.skipDelaySeconds = 10; });
    runIntoBreak();
    auto m = model();
    // Calls skip() directly, past the disabled button: the model itself has to refuse while the
    // delay runs.
    m.skip();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    advance(10);
    m.skip();
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
}

// The line counts the short breaks still to come before the long one: with every 4th long and 1
// done, 4 - 1 - 1 = 2; with 3 done none is left, so the next is long. When each break is long, or
// long breaks are off, there is no rhythm to tell and the line is empty.
TEST_F(OverlayModelTest, LongBreakRhythmLine) {
    struct Case {
        bool enabled;
        std::int64_t every;
        std::int64_t sinceLong;
        BreakKind kind;
        const char* line;
    };
    const Case cases[] = {
        {true, 4, 1, BreakKind::short_, "再 2 次短休息后进入长休息"},
        {true, 4, 3, BreakKind::short_, "下一次休息就是长休息"},
        {true, 4, 0, BreakKind::long_, "长休息结束，节奏重新开始"},
        {true, 1, 0, BreakKind::short_, ""},
        {false, 4, 1, BreakKind::short_, ""},
    };
    for (const Case& c : cases) {
        configure([&](AppConfig& a) {
            a.longBreakEnabled = c.enabled;
            a.longBreaksEvery = c.every;
        });
        // Written straight into the engine, which is not running here, and before the model is
        // built.
        engine.shortBreaksSinceLong = c.sinceLong;
        engine.breakKind = c.kind;
        auto m = model();
        EXPECT_EQ(s(m.progressLine()), c.line) << c.every << "/" << c.sinceLong;
    }
}

// A custom break has a headline of its own but shares the footer of the short break.
TEST_F(OverlayModelTest, TextsOfTheBreakKinds) {
    struct Case {
        BreakKind kind;
        const char* headline;
        const char* footer;
    };
    const Case cases[] = {
        {BreakKind::short_, "休息一下", "站起来活动一下 · 看向 6 米外 · 深呼吸"},
        {BreakKind::long_, "长休息", "站起来走动一下 · 接杯水 · 看看远处"},
        {BreakKind::custom, "即兴休息", "站起来活动一下 · 看向 6 米外 · 深呼吸"},
    };
    for (const Case& c : cases) {
        engine.breakKind = c.kind;
        auto m = model();
        EXPECT_EQ(s(m.headline()), c.headline);
        EXPECT_EQ(s(m.footerHint()), c.footer);
    }
}

TEST_F(OverlayModelTest, ClockRingAndMessage) {
    configure([](AppConfig& c) { c.messages = {"看向窗外，深呼吸", "喝口水"}; });
    runIntoBreak();
    auto m = model();
    // With two messages, 3 wraps to 3 % 2 = 1, the second one.
    m.setMessageIndex(3);  // wraps around the list
    advance(15);
    EXPECT_EQ(s(m.clockText()), "00:45");
    EXPECT_EQ(s(m.elapsedText()), "已休息 0:15");
    EXPECT_NEAR(m.progress(), 0.25, 0.01);
    // The ring steps with the clock, and only with it: no change between the clock's steps.
    int steps = 0;
    // Thirty steps of 0.1 s cover about 3 s. Sums of 0.1 are not exact, so the last change may
    // fall just outside the loop, and two changes are enough below.
    for (int i = 0; i < 30; ++i) {
        const std::string shownClock = s(m.clockText());
        const double ring = m.progress();
        advance(0.1);
        const bool clockMoved = s(m.clockText()) != shownClock;
        EXPECT_EQ(m.progress() != ring, clockMoved) << "at step " << i;
        steps += clockMoved ? 1 : 0;
    }
    EXPECT_GE(steps, 2);
    EXPECT_EQ(s(m.message()), "喝口水");

    configure([](AppConfig& c) { c.showMessage = false; });
    settle();
    EXPECT_EQ(s(m.message()), "");
    // An empty list has to give an empty text too, where there is no length to wrap the index by.
    configure([](AppConfig& c) {
        c.showMessage = true;
        c.messages.clear();
    });
    settle();
    EXPECT_EQ(s(m.message()), "");
}

TEST_F(OverlayModelTest, PostponeChoices) {
    configure([](AppConfig& c) { c.postponeMinutes = {2, 4, 6, 8}; });
    runIntoBreak();
    auto m = model();
    // Only the first three of the four configured choices are offered.
    EXPECT_EQ(titles(m.postponeOptions()),
              (std::vector<std::string>{"推迟 2 分", "推迟 4 分", "推迟 6 分"}));
    m.postpone(4);
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    // Postponing by 4 minutes ends the break and leaves 4 x 60 = 240 s of focus.
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), 240);

    configure([](AppConfig& c) { c.allowPostpone = false; });
    settle();
    EXPECT_TRUE(m.postponeOptions().isEmpty());
}

TEST_F(OverlayModelTest, PictureBackgroundFallsBackToTheGradient) {
    configure([](AppConfig& c) {
        c.backgroundKind = BreakBackgroundKind::image;
        c.customImagePath = "/nonexistent/picture.png";
        c.gradientID = "no-such-gradient";
        c.imageDimming = 1.0;
    });
    auto m = model();
    EXPECT_TRUE(m.imageSource().isEmpty());
    // The fallback preset, first stop to last.
    ASSERT_EQ(m.gradientColors().size(), 3);
    EXPECT_EQ(m.gradientColors().front().value<QColor>(), QColor(0x0F, 0x20, 0x27));
    // The dimming is held between 0 and 0.85: the configured 1.0 comes out as 0.85, and -0.3 below
    // as 0.
    EXPECT_DOUBLE_EQ(m.imageDimming(), 0.85);
    configure([](AppConfig& c) { c.imageDimming = -0.3; });
    settle();
    EXPECT_DOUBLE_EQ(m.imageDimming(), 0.0);
}

TEST_F(OverlayModelTest, NotifiesOnlyWhatChanged) {
    runIntoBreak();
    auto m = model();
    // The spies are attached after the model has its first values, so they count later changes
    // alone.
    QSignalSpy headline(&m, &BreakOverlayModel::headlineChanged);
    QSignalSpy clockSpy(&m, &BreakOverlayModel::clockTextChanged);
    QSignalSpy colors(&m, &BreakOverlayModel::gradientColorsChanged);
    settings.setConfig(settings.config());  // an equal record is still a change notification
    settle();
    EXPECT_EQ(clockSpy.count(), 0);
    advance(3);
    EXPECT_EQ(headline.count(), 0);
    EXPECT_EQ(colors.count(), 0);
    EXPECT_EQ(clockSpy.count(), 3);  // once per whole second, not per tick
}

// --- heads-up card and capsule ---

class ReminderModelTest : public ::testing::Test, public UiHarness {
protected:
    void SetUp() override {
        configure([](AppConfig& c) {
            c.focusSeconds = 600;
            c.breakSeconds = 20;
            c.headsUpLeadSeconds = 60;
        });
    }
};

// Urgency is 1 - left / lead, not below 0: 45 of 60 s gives 0.25, and 90 s left gives 0. The
// wording follows the urgency, not the seconds: 1 s left with a lead of 0 is 1 - 1/5 = 0.8 and
// still reads as "nearly", while 5 s of 60 is 11/12 and reads as "starting now".
TEST_F(ReminderModelTest, UrgencyAndSubtitle) {
    struct Case {
        double left;
        std::int64_t lead;
        double urgency;
        const char* subtitle;
    };
    const Case cases[] = {
        {45, 60, 0.25, "让眼睛离开屏幕 20 秒，手上这段收个尾"},
        {20, 60, 2.0 / 3, "快到了，让眼睛离开屏幕 20 秒"},
        {5, 60, 11.0 / 12, "马上开始，让眼睛离开屏幕 20 秒"},
        {90, 60, 0, "让眼睛离开屏幕 20 秒，手上这段收个尾"},
        {1, 0, 0.8, "快到了，让眼睛离开屏幕 20 秒"},  // a lead of 0 counts as 5 s
    };
    for (const Case& c : cases) {
        configure([&](AppConfig& a) { a.headsUpLeadSeconds = c.lead; });
        engine.focusRemaining = c.left;
        HeadsUpModel m(engine, settings, clock, scheduler);
        SCOPED_TRACE(c.left);
        EXPECT_NEAR(m.urgency(), c.urgency, 1e-9);
        EXPECT_EQ(s(m.subtitle()), c.subtitle);
        EXPECT_EQ(s(m.clockText()), Format::clock(c.left));
        EXPECT_FALSE(m.isLongBreak());
    }
}

TEST_F(ReminderModelTest, UrgencyColourBlendsTheTheme) {
    configure([](AppConfig& c) { c.themeID = "dawn"; });
    // Half of the 60 s lead gives an urgency of 0.5, the middle of the blend: red is (77 + 255) /
    // 2 = 166 of 255.
    engine.focusRemaining = 30;
    HeadsUpModel m(engine, settings, clock, scheduler);
    EXPECT_EQ(m.calm(), QColor(0x4D, 0x8C, 0xFF));
    EXPECT_EQ(m.hot(), QColor(0xFF, 0x59, 0x85));
    const QColor mid = m.urgencyColor();
    EXPECT_NEAR(mid.redF(), (0x4D + 0xFF) / 2.0 / 255, 0.01);
}

TEST_F(ReminderModelTest, LongBreakIsAnnounced) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        c.longBreakSeconds = 300;
        c.longBreaksEvery = 2;
    });
    // One short break done with every second one long makes the coming break the long one.
    engine.shortBreaksSinceLong = 1;
    engine.focusRemaining = 40;
    HeadsUpModel m(engine, settings, clock, scheduler);
    EXPECT_TRUE(m.isLongBreak());
    EXPECT_EQ(s(m.longBadge()), "长休息");
    EXPECT_EQ(s(m.subtitle()), "这次是长休息 5 分钟，起来走动一下");
    // 3 s of 60 is an urgency of 0.95, which brings the last wording. The model already exists, so
    // it needs settle() to take up the new value.
    engine.focusRemaining = 3;
    settle();
    EXPECT_EQ(s(m.subtitle()), "长休息 5 分钟 马上开始，站起来活动一下");
}

TEST_F(ReminderModelTest, ButtonsAndTheirActions) {
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> recorded;
    engine.start();
    // Leaves 600 - 550 = 50 s of focus, to which extend(5) adds 300 s.
    advance(550);
    HeadsUpModel m(engine, settings, clock, scheduler,
                   [&](const std::string& action, std::optional<std::int64_t> minutes) {
                       recorded.emplace_back(action, minutes);
                   });
    EXPECT_EQ(s(m.startTitle()), "现在开始");
    EXPECT_EQ(titles(m.extendOptions()), (std::vector<std::string>{"+1分", "+5分", "+15分"}));

    m.extend(5);
    EXPECT_DOUBLE_EQ(engine.focusRemaining(), 50 + 300);
    m.startNow();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0], std::make_pair(std::string("extend"), std::optional<std::int64_t>(5)));
    // Starting now has no minutes to report, so the callback gets an empty optional.
    EXPECT_EQ(recorded[1], std::make_pair(std::string("start_now"), std::optional<std::int64_t>()));

    // With postponing off the choices are empty even though minutes are configured.
    configure([](AppConfig& c) {
        c.allowPostpone = false;
        c.postponeMinutes = {2, 3};
    });
    settle();
    EXPECT_TRUE(m.extendOptions().isEmpty());
}

TEST_F(ReminderModelTest, CapsuleShowsTheRunningCountdown) {
    configure([](AppConfig& c) { c.focusSeconds = 30; });
    engine.start();
    advance(20);
    FloatingCountdownModel m(engine, settings, clock, scheduler);
    EXPECT_EQ(s(m.clockText()), "00:10");
    EXPECT_EQ(s(m.symbol()), "eye.fill");
    // The 15 s cross the phase change: 10 s finish the focus and 5 s go into the 20 s break, which
    // leaves 15.
    advance(15);
    ASSERT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(s(m.clockText()), "00:15");

    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        c.longBreaksEvery = 1;
    });
    settle();
    EXPECT_EQ(s(m.symbol()), "figure.walk.motion");
}

}  // namespace
}  // namespace davezor::testing
