/*
 * Checks what the engine shows the user: labels of breaks and pauses, the countdown clock,
 * progress, the status symbol, the menu text and the pause button. Countdown tests move the
 * fixture's engine along with run() and read the display after each step. The status table builds
 * a fresh EngineHarness for each row, applies the row's setup and compares the results. Most
 * expected texts are the Chinese source strings, so they depend on no translation being in force;
 * the one test that installs a table replaces it before it ends.
 */
#include "analytics/VuvazavOvivizara.h"
#include "engine/EngineHarness.h"
#include "text/L10n.h"

using namespace davezor;
using namespace davezor::testing;

namespace {

TEST(EngineEnums, LabelsAreTheSourceTexts) {
    EXPECT_EQ(label(BreakKind::short_), "休息");
    EXPECT_EQ(label(BreakKind::long_), "长休息");
    EXPECT_EQ(label(BreakKind::custom), "即兴休息");
    // The last row has a name that itself contains the placeholder %@. It must come through
    // unchanged, so the inserted name may not be scanned for placeholders again.
    const std::pair<PauseReason, const char*> reasons[] = {
        {PauseReason::manual(), "已暂停"},
        {PauseReason::idle(), "自动暂停 · 你离开了"},
        {PauseReason::fullscreen(), "自动暂停 · 全屏中"},
        {PauseReason::meeting(), "自动暂停 · 通话中"},
        {PauseReason::screenRecording(), "自动暂停 · 正在录屏/共享"},
        {PauseReason::outsideWorkHours(), "自动暂停 · 工作时间外"},
        {PauseReason::cooldown(), "活动刚结束，稍等片刻"},
        {PauseReason::doNotDisturb(), "自动暂停 · 勿扰模式"},
        {PauseReason::app("Zoom"), "自动暂停 · Zoom"},
        {PauseReason::app("50%@ off"), "自动暂停 · 50%@ off"},
    };
    for (const auto& [reason, text] : reasons) EXPECT_EQ(label(reason), text);
}

TEST(EngineEnums, LabelsAndButtonTitlesGoThroughTheTranslationTable) {
    // The key for an app pause is the pattern with %@ still in it, so the lookup comes before the
    // name is filled in. The Zoom entry is a decoy: were the name looked up as well, the label
    // would read "Paused for not me".
    L10n::install(L10n(AppLanguage::en, {{"自动暂停 · %@", "Paused for %@"},
                                         {"Zoom", "not me"},
                                         {"长休息", "Long break"},
                                         {"继续", "Resume"}}));
    EXPECT_EQ(label(PauseReason::app("Zoom")), "Paused for Zoom");  // the name is not looked up
    EXPECT_EQ(label(BreakKind::long_), "Long break");
    {
        EngineHarness h;
        h.engine.start();
        h.engine.togglePause();
        EXPECT_EQ(h.engine.pauseButtonTitle(), "Resume");
    }
    // The table outlives the test unless it is replaced. With the English one still installed,
    // rows elsewhere that expect 继续 on the button would get Resume. The checks above are EXPECTs,
    // which do not return early, so a failed one still reaches this line.
    L10n::install(std::function<L10n()>{});
}

TEST(EngineEnums, PauseReasonsCompareByKindAndAppName) {
    EXPECT_EQ(PauseReason::app("VLC"), PauseReason::app("VLC"));
    EXPECT_NE(PauseReason::app("VLC"), PauseReason::app("mpv"));
    // An app pause with an empty name is still an app pause; the kind is compared, not just the
    // name.
    EXPECT_NE(PauseReason::app(""), PauseReason::manual());
    PauseReason idleWithName = PauseReason::idle();
    // The name counts only for the app kind, so a leftover name on another kind must not make two
    // equal reasons differ.
    idleWithName.appName = "ignored";
    EXPECT_EQ(idleWithName, PauseReason::idle());
}

TEST_F(EngineTest, ProgressClockAndNearlyDoneFollowTheCountdown) {
    engine.start();
    EXPECT_EQ(engine.progress(), 0);
    EXPECT_EQ(engine.displayClock(), "20:00");
    run(0.5);
    EXPECT_EQ(engine.displayClock(), "20:00");  // rounded up
    run(299.5);
    // 300 s of the 1200 s focus have passed, a quarter exactly, and 900 s are left, which reads
    // 15:00.
    EXPECT_EQ(engine.progress(), 0.25);
    EXPECT_EQ(engine.displayClock(), "15:00");
    EXPECT_FALSE(engine.isBreakNearlyDone());
    // Typing has to begin before the countdown ends. The 900 s below use up the rest of the focus
    // with keys still down, so the break is held back and progress stays at 1 instead of starting
    // over.
    input.startTyping();
    run(900);
    EXPECT_TRUE(engine.isWaitingForInput());
    EXPECT_EQ(engine.progress(), 1);
    input.stopTyping();
    // Two seconds without a key let the break begin. None of its 20 s has been counted yet, hence
    // progress 0 and a full clock.
    run(2);
    ASSERT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.progress(), 0);
    EXPECT_EQ(engine.displayClock(), "00:20");
    run(9.5);
    EXPECT_FALSE(engine.isBreakNearlyDone());  // 10.5 s left of 20
    run(0.5);
    EXPECT_TRUE(engine.isBreakNearlyDone());  // the last 10 s, not the last quarter
    EXPECT_EQ(engine.progress(), 0.5);
}

// Together with the 20 s break of the test above, the expected values fit a threshold of 10 s or a
// quarter of the break, whichever is longer: 10 s of 20, 75 s of 300, and the whole of a 10 s
// break.
TEST_F(EngineTest, NearlyDoneIsTheLastQuarterOfALongBreakAndAllOfAShortCustomOne) {
    configure([](AppConfig& c) {
        c.longBreakEnabled = true;
        // With a long break due every time, the first one is already long and no short breaks need
        // to be run through.
        c.longBreaksEvery = 1;
    });
    engine.start();
    engine.startBreakNow();
    ASSERT_EQ(engine.currentBreakTotal(), 300);
    // Leaves 75.5 s of 300, half a second more than the last quarter; the next half second reaches
    // 75 s.
    run(224.5);
    EXPECT_FALSE(engine.isBreakNearlyDone());
    run(0.5);
    EXPECT_TRUE(engine.isBreakNearlyDone());
    engine.startCustomBreak(10);
    EXPECT_TRUE(engine.isBreakNearlyDone());
}

// One row of the status table: how to bring a new engine into a state, and the four things it must
// then show. The name only labels failures.
struct StatusCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; all they work on comes
    // through the harness.
    void (*setup)(EngineHarness&);
    const char* symbol;
    const char* menuText;
    const char* buttonTitle;
    const char* buttonSymbol;
};

void autoPaused(EngineHarness& h, PauseReason r) {
    h.engine.start();
    h.engine.setAutoPause(std::move(r));
}

TEST(EngineStatus, SymbolsTextsAndButtonFollowTheState) {
    const StatusCase cases[] = {
        {"disabled",
         [](EngineHarness& h) { h.configure([](AppConfig& c) { c.isEnabled = false; }); },
         "eye.slash", "\u2014", "已关闭", "play.fill"},
        {"stopped", [](EngineHarness&) {}, "pause.circle", "20:00", "开始", "play.fill"},
        {"stopped keeps its frozen countdown",
         [](EngineHarness& h) {
             // Stopping keeps what was left: 1200 - 100 = 1100 s, shown as 18:20.
             h.engine.start();
             h.run(100);
             h.engine.stop();
         },
         "pause.circle", "18:20", "开始", "play.fill"},
        {"focus",
         [](EngineHarness& h) {
             h.engine.start();
             h.run(60);
         },
         "eye", "19:00", "暂停", "pause.fill"},
        {"manual pause",
         [](EngineHarness& h) {
             h.engine.start();
             h.engine.togglePause();
         },
         "pause.circle.fill", "\u23F8", "继续", "play.fill"},
        {"manual and automatic pause",
         [](EngineHarness& h) {
             // Both pauses are in force here. The manual one decides the symbol, which is not the
             // microphone, and the button, which offers to resume. In the rows with only an
             // automatic pause the button still offers to pause.
             autoPaused(h, PauseReason::meeting());
             h.engine.togglePause();
         },
         "pause.circle.fill", "\u23F8", "继续", "play.fill"},
        {"meeting", [](EngineHarness& h) { autoPaused(h, PauseReason::meeting()); }, "mic.fill",
         "\u23F8", "暂停", "pause.fill"},
        {"idle", [](EngineHarness& h) { autoPaused(h, PauseReason::idle()); }, "moon.zzz.fill",
         "\u23F8", "暂停", "pause.fill"},
        {"fullscreen", [](EngineHarness& h) { autoPaused(h, PauseReason::fullscreen()); },
         "rectangle.inset.filled", "\u23F8", "暂停", "pause.fill"},
        {"recording", [](EngineHarness& h) { autoPaused(h, PauseReason::screenRecording()); },
         "record.circle", "\u23F8", "暂停", "pause.fill"},
        {"outside hours", [](EngineHarness& h) { autoPaused(h, PauseReason::outsideWorkHours()); },
         "clock.badge.xmark", "\u23F8", "暂停", "pause.fill"},
        {"cooldown", [](EngineHarness& h) { autoPaused(h, PauseReason::cooldown()); }, "hourglass",
         "\u23F8", "暂停", "pause.fill"},
        {"do not disturb", [](EngineHarness& h) { autoPaused(h, PauseReason::doNotDisturb()); },
         "moon.fill", "\u23F8", "暂停", "pause.fill"},
        {"app", [](EngineHarness& h) { autoPaused(h, PauseReason::app("VLC")); },
         "app.badge.checkmark", "\u23F8", "暂停", "pause.fill"},
        {"short break",
         [](EngineHarness& h) {
             h.engine.start();
             // Nobody is typing, so the break begins as the 1200 s run out, with its full 20 s on
             // the clock.
             h.run(1200);
         },
         "figure.walk", "00:20", "暂停", "pause.fill"},
        {"long break",
         [](EngineHarness& h) {
             h.configure([](AppConfig& c) {
                 c.longBreakEnabled = true;
                 c.longBreaksEvery = 1;
             });
             h.engine.startBreakNow();
         },
         "figure.walk.motion", "05:00", "暂停", "pause.fill"},
        {"custom break", [](EngineHarness& h) { h.engine.startCustomBreak(90); }, "figure.walk",
         "01:30", "暂停", "pause.fill"},
        {"minimal",
         [](EngineHarness& h) {
             h.configure([](AppConfig& c) { c.menuBarStyle = MenuBarStyle::minimal; });
             h.engine.start();
             // Leaves 1200 - 1141 = 59 s, just under a minute, where the minimal style shows plain
             // seconds.
             h.run(1141);
         },
         "eye", "59s", "暂停", "pause.fill"},
        {"icon only",
         [](EngineHarness& h) {
             h.configure([](AppConfig& c) { c.menuBarStyle = MenuBarStyle::iconOnly; });
         },
         "pause.circle", "", "开始", "play.fill"},
        {"icon only still shows the pause mark",
         [](EngineHarness& h) {
             h.configure([](AppConfig& c) { c.menuBarStyle = MenuBarStyle::iconOnly; });
             h.engine.start();
             // The icon-only style leaves the text empty in the row above, but a pause still puts
             // its mark there.
             h.engine.togglePause();
         },
         "pause.circle.fill", "\u23F8", "继续", "play.fill"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A new engine for each row, so that configuration, pauses and elapsed time do not carry
        // over to the next.
        EngineHarness h;
        tc.setup(h);
        EXPECT_EQ(h.engine.statusSymbol(), tc.symbol);
        EXPECT_EQ(h.engine.menuBarText(), tc.menuText);
        EXPECT_EQ(h.engine.pauseButtonTitle(), tc.buttonTitle);
        EXPECT_EQ(h.engine.pauseButtonSymbol(), tc.buttonSymbol);
    }
}

TEST_F(EngineTest, PauseReasonPrefersTheManualPause) {
    engine.start();
    EXPECT_FALSE(engine.pauseReason().has_value());
    // The automatic pause comes first, so the manual one has to take precedence over a reason
    // already in force, not merely fill an empty place.
    engine.setAutoPause(PauseReason::app("VLC"));
    EXPECT_EQ(engine.pauseReason(), PauseReason::app("VLC"));
    engine.togglePause();
    EXPECT_EQ(engine.pauseReason(), PauseReason::manual());
}

}  // namespace

namespace {

// Each kind of pause keeps the forms stored, reported and shown for it, byte for byte.
TEST(PauseKinds, EveryFormOfEveryKind) {
    struct Row {
        PauseReason reason;
        // The case name and the analytics value differ for kinds of several words, as in
        // screenRecording and screen_recording, so neither can stand in for the other.
        const char *caseName, *analytics, *symbol, *label;
    };
    const Row rows[] = {
        {PauseReason::app("Zoom"), "app", "app", "app.badge.checkmark", "自动暂停 · Zoom"},
        {PauseReason::manual(), "manual", "manual", "pause.circle.fill", "已暂停"},
        {PauseReason::idle(), "idle", "idle", "moon.zzz.fill", "自动暂停 · 你离开了"},
        {PauseReason::fullscreen(), "fullscreen", "fullscreen", "rectangle.inset.filled",
         "自动暂停 · 全屏中"},
        {PauseReason::meeting(), "meeting", "meeting", "mic.fill", "自动暂停 · 通话中"},
        {PauseReason::screenRecording(), "screenRecording", "screen_recording", "record.circle",
         "自动暂停 · 正在录屏/共享"},
        {PauseReason::outsideWorkHours(), "outsideWorkHours", "outside_work_hours",
         "clock.badge.xmark", "自动暂停 · 工作时间外"},
        {PauseReason::cooldown(), "cooldown", "cooldown", "hourglass", "活动刚结束，稍等片刻"},
        {PauseReason::doNotDisturb(), "doNotDisturb", "do_not_disturb", "moon.fill",
         "自动暂停 · 勿扰模式"},
    };
    // A kind added to pauseKinds() without a row here fails at this count instead of going
    // unchecked.
    ASSERT_EQ(std::size(rows), pauseKinds().size());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caseName);
        EXPECT_EQ(caseName(r.reason.kind), r.caseName);
        EXPECT_EQ(VuvazavOvivizara::pauseReasonValue(r.reason), r.analytics);
        EXPECT_EQ(pauseKindInfo(r.reason.kind).symbol, r.symbol);
        EXPECT_EQ(label(r.reason), r.label);
    }
    // No pause at all has a value of its own, not an empty string.
    EXPECT_EQ(VuvazavOvivizara::pauseReasonValue(std::nullopt), "none");
}

// The status symbol while paused is the kind's.
TEST_F(EngineTest, StatusSymbolWhilePausedIsTheKinds) {
    engine.start();
    engine.setAutoPause(PauseReason::meeting());
    EXPECT_EQ(engine.statusSymbol(), "mic.fill");
}

}  // namespace
