/*
 * Drives the tray item's controller with a real engine and settings store, and with fakes in place
 * of the tray item and the panel. Changes flow from the engine or the settings through the
 * scheduler into update(), which sends the item a new title, symbol, detail or menu. Clicks and
 * menu choices go the other way, through the item's callbacks or perform(), and act on the engine
 * at once. A test therefore runs the pending work after an action before it reads the menu again.
 * The last test covers the functions that turn a title into shorter text, a symbol or a
 * description.
 */
#include <gmock/gmock.h>

#include "engine/EngineHarness.h"
#include "ui/StatusItemController.h"

using namespace davezor;
using namespace davezor::testing;
using A = StatusMenuItem::Action;

namespace {

// Records what the controller tells the tray item.
struct FakeStatusItem final : StatusItem {
    // Each list keeps every call in order, so a test can check how often something was sent as
    // well as the latest value.
    std::vector<std::string> titles;
    std::vector<std::string> symbols;
    std::vector<std::string> details;
    std::vector<StatusMenu> menus;
    std::vector<std::optional<ScreenRect>> popUps;

    void setTitle(const std::string& t) override { titles.push_back(t); }
    void setSymbol(const std::string& s) override { symbols.push_back(s); }
    void setDetail(const std::string& d) override { details.push_back(d); }
    void setMenu(const StatusMenu& m) override { menus.push_back(m); }
    void popUpMenu(std::optional<ScreenRect> anchor) override { popUps.push_back(anchor); }
};

struct FakePanel final : PanelWindow {
    bool shown = false;
    // Keeps the last anchor after close(), so read it together with shown.
    std::optional<ScreenRect> anchor;
    bool isShown() const override { return shown; }
    void show(std::optional<ScreenRect> a) override {
        shown = true;
        anchor = a;
    }
    void close() override { shown = false; }
};

// The controller wired as the application controller does it: every change of the engine
// or of the configuration reaches update() on a later pass of the main loop.
class StatusItemTest : public EngineTest {
protected:
    // The engine's signal posts refresh() instead of calling it, so the controller reads the
    // engine once the announced change is complete. The last line delivers what is already queued,
    // before a test begins.
    StatusItemTest() {
        subs += engine.objectWillChange.connect([this] { scheduler.post([this] { refresh(); }); });
        subs += settings.subscribeDeferred(scheduler, [this](const AppConfig&) { refresh(); });
        scheduler.runPending();
    }
    void refresh() { controller.update(engine, settings.config()); }
    // Needs at least one menu to have been sent, since back() on an empty vector is undefined. Do
    // not keep the reference across a scheduler pass: the next setMenu may move the elements, and
    // the latest menu is then another one.
    const StatusMenu& menu() const { return item.menus.back(); }
    // Separators become "-", so order and grouping can be compared in a single list.
    std::vector<std::string> titles(const StatusMenu& m) const {
        std::vector<std::string> out;
        for (const auto& i : m)
            out.push_back(i.kind == StatusMenuItem::Kind::separator ? "-" : i.title);
        return out;
    }
    // Searches the top level and not the submenus, and returns the first match.
    const StatusMenuItem& find(A action) const {
        for (const auto& i : menu()) {
            if (i.action == action) return i;
        }
        // A function that returns a value cannot use a fatal assertion, so the test goes on after
        // the failure. The static item gives the caller a valid reference until then.
        static StatusMenuItem none;
        ADD_FAILURE() << "no such item";
        return none;
    }

    FakeStatusItem item;
    // The order of these members matters. The controller holds on to the item above it, and subs
    // comes last so that it is destroyed first, before the controller its callbacks use.
    StatusItemController controller{item, engine, settings, stats};
    SubscriptionSet subs;
};

// Five seconds give six titles: 20:00 is sent once, although starting the engine triggers another
// update with the same text. The symbol does change at the start, from the paused one to the eye,
// and then stays.
TEST_F(StatusItemTest, TitleCountsDownOncePerSecond) {
    engine.start();
    run(5);
    EXPECT_THAT(item.titles,
                ::testing::ElementsAre("20:00", "19:59", "19:58", "19:57", "19:56", "19:55"));
    EXPECT_THAT(item.symbols, ::testing::ElementsAre("pause.circle", "eye"));
}

TEST_F(StatusItemTest, TitleShowsPauseAndTypingMarks) {
    // A short focus time, so that the 61 seconds of typing below run past its end.
    configure([](AppConfig& c) { c.focusSeconds = 60; });
    engine.start();
    engine.togglePause();
    scheduler.runPending();
    EXPECT_EQ(controller.lastTitle(), "\u23F8");
    EXPECT_EQ(controller.lastSymbol(), "pause.circle.fill");

    engine.togglePause();
    // A manual and an automatic pause share the same title mark; the symbol tells them apart and
    // names the reason.
    engine.setAutoPause(PauseReason::meeting());
    scheduler.runPending();
    EXPECT_EQ(controller.lastTitle(), "\u23F8");
    EXPECT_EQ(controller.lastSymbol(), "mic.fill");

    engine.setAutoPause(std::nullopt);
    input.startTyping();
    // The focus time is used up after 60 seconds, but the break waits while typing goes on, and
    // the title shows the waiting mark instead of a time.
    run(61);
    EXPECT_EQ(controller.lastTitle(), "\u2026");
    EXPECT_EQ(controller.lastSymbol(), "keyboard");
    input.stopTyping();
    run(3);
    EXPECT_EQ(controller.lastTitle(), "00:19");  // the 20 s break is running
}

TEST_F(StatusItemTest, SymbolFollowsStyleAndIconSwitch) {
    struct Case {
        MenuBarStyle style;
        bool showIcon;
        const char* title;
        const char* symbol;
    };
    // Icon-only style ignores the icon switch: with neither title nor symbol the item would be
    // blank and could not be found in the tray.
    const Case cases[] = {
        {MenuBarStyle::full, true, "20:00", "eye"},  {MenuBarStyle::full, false, "20:00", ""},
        {MenuBarStyle::minimal, true, "20m", "eye"}, {MenuBarStyle::minimal, false, "20m", ""},
        {MenuBarStyle::iconOnly, false, "", "eye"},  {MenuBarStyle::iconOnly, true, "", "eye"},
    };
    // The clock is not advanced in this test, only pending work is run, so the full 20 minutes
    // remain for every row.
    engine.start();
    for (const auto& c : cases) {
        configure([&](AppConfig& cfg) {
            cfg.menuBarStyle = c.style;
            cfg.showIconInMenuBar = c.showIcon;
        });
        scheduler.runPending();
        EXPECT_EQ(controller.lastTitle(), c.title) << rawValue(c.style) << c.showIcon;
        EXPECT_EQ(controller.lastSymbol(), c.symbol) << rawValue(c.style) << c.showIcon;
    }
    // Switching the icon off took the image away: the item was told "no symbol".
    EXPECT_THAT(item.symbols, ::testing::Contains(""));

    // The marks show even in icon-only style.
    engine.togglePause();
    scheduler.runPending();
    EXPECT_EQ(controller.lastTitle(), "\u23F8");
}

TEST_F(StatusItemTest, MenuLayoutInFocusAndInABreak) {
    // Seven lengths are configured but the submenu offers the first six, so 30 is missing from the
    // expected titles.
    configure([](AppConfig& c) { c.customBreakMinutes = {1, 2, 3, 5, 10, 15, 30}; });
    engine.start();
    scheduler.runPending();
    EXPECT_THAT(titles(menu()),
                ::testing::ElementsAre("立即休息", "休息一段时间", "-", "暂停", "暂停一段时间",
                                       "重置本轮", "-", "设置…", "-", "退出 Davezor"));
    // A tray menu cannot take key presses: no entry shows a shortcut it would not honour.
    EXPECT_EQ(find(A::settings).keyEquivalent, "");
    EXPECT_EQ(find(A::quit).keyEquivalent, "");
    const auto& custom = menu()[1];
    ASSERT_EQ(custom.kind, StatusMenuItem::Kind::submenu);
    EXPECT_THAT(titles(custom.children), ::testing::ElementsAre("1 分钟", "2 分钟", "3 分钟",
                                                                "5 分钟", "10 分钟", "15 分钟"));

    // Child 5 is the 15-minute entry, hence the break of 15 * 60 = 900 seconds below.
    controller.perform(custom.children[5]);
    scheduler.runPending();
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.breakKind(), BreakKind::custom);
    EXPECT_EQ(engine.currentBreakTotal(), 900);
    EXPECT_EQ(menu()[0].title, "结束休息");
    EXPECT_EQ(menu()[0].action, A::endBreak);

    controller.perform(find(A::togglePause));
    scheduler.runPending();
    EXPECT_EQ(find(A::togglePause).title, "继续");
    EXPECT_TRUE(engine.manualPaused());

    // Ending the break from the menu works under the hardest difficulty too.
    configure([](AppConfig& c) { c.skipDifficulty = SkipDifficulty::hardcore; });
    controller.perform(find(A::endBreak));
    scheduler.runPending();
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    // Ending a break early from the menu is recorded as a skip.
    EXPECT_EQ(today().breaksSkipped, 1);
    EXPECT_EQ(menu()[0].action, A::startBreak);

    controller.perform(find(A::startBreak));
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_EQ(engine.breakTrigger(), BreakTrigger::manual);
    // No scheduler pass is needed between these two calls. The engine has already started the
    // break, while the reset entry is found in the menu sent before it.
    controller.perform(find(A::reset));
    EXPECT_EQ(engine.phase(), BreakPhase::focus);
    EXPECT_EQ(engine.focusRemaining(), 1200);
}

// Beside the pause entry while the cycle runs: pauses that end by themselves, and the tool
// tip says when.
TEST_F(StatusItemTest, PauseForAWhileEntriesPauseUntilTheirMoment) {
    // Looks the entry up again on each call, because every change brings a new menu. Index 4
    // relies on the order of break, custom break, separator, pause and then this entry.
    const auto pauseFor = [this]() -> const StatusMenuItem& { return menu()[4]; };
    configure([](AppConfig& c) { c.isEnabled = false; });
    scheduler.runPending();
    for (const auto& i : menu()) EXPECT_NE(i.title, "暂停一段时间") << "nothing to pause";

    configure([](AppConfig& c) { c.isEnabled = true; });
    scheduler.runPending();
    ASSERT_EQ(pauseFor().kind, StatusMenuItem::Kind::submenu);
    ASSERT_EQ(pauseFor().title, "暂停一段时间");
    EXPECT_THAT(titles(pauseFor().children),
                ::testing::ElementsAre("30 分钟", "1 小时", "直到明天"));

    struct Case {
        std::size_t entry;
        TimePoint until;
        const char* detail;
    };
    // The morning starts at 09:00, so 1800 seconds later is 09:30, and 15 hours later is midnight,
    // where "until tomorrow" ends.
    const Case cases[] = {
        {0, morning + 1800, "暂停至 09:30"},
        {1, morning + 3600, "暂停至 10:00"},
        {2, morning + 15 * 3600, "暂停至明天"},
    };
    // The rows follow one another without resuming in between, so each choice must also replace
    // the end time of the pause before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        item.onMenuItem(pauseFor().children[c.entry]);
        scheduler.runPending();
        EXPECT_TRUE(engine.manualPaused());
        EXPECT_EQ(engine.pausedUntil(), c.until);
        EXPECT_EQ(item.details.back(), c.detail);
        EXPECT_EQ(find(A::togglePause).title, "继续");
    }

    // Resuming by hand: the tool tip drops the line, and the entries stay on offer.
    item.onMenuItem(find(A::togglePause));
    scheduler.runPending();
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(item.details.back(), "");
    EXPECT_EQ(pauseFor().title, "暂停一段时间");
}

TEST_F(StatusItemTest, TheToolTipsTomorrowBecomesTodayAtMidnight) {
    engine.start();
    // 14.5 hours after 09:00.
    run(14.5 * 3600);  // 23:30
    // One hour from 23:30 ends at 00:30 on the next day, so the text names tomorrow. From here on
    // just time passes: the wording has to change at midnight although the pause itself does not,
    // and the line disappears when the pause runs out.
    engine.pauseFor(3600);
    scheduler.runPending();
    EXPECT_EQ(item.details.back(), "暂停至明天 00:30");
    run(1800);
    EXPECT_EQ(item.details.back(), "暂停至 00:30");
    run(1800);
    EXPECT_EQ(item.details.back(), "");
}

// The submenu stays without children instead of being dropped, so the entries after it keep their
// positions.
TEST_F(StatusItemTest, EmptyCustomListGivesAnEmptySubmenu) {
    configure([](AppConfig& c) { c.customBreakMinutes.clear(); });
    engine.start();
    scheduler.runPending();
    EXPECT_EQ(menu()[1].kind, StatusMenuItem::Kind::submenu);
    EXPECT_TRUE(menu()[1].children.empty());
}

TEST_F(StatusItemTest, AdvanceSkipItemShowsWhatIsLeftAndWhetherItApplies) {
    configure([](AppConfig& c) {
        c.advanceSkipEnabled = true;
        c.advanceSkipDailyLimit = 3;
    });
    engine.start();
    scheduler.runPending();
    EXPECT_EQ(find(A::advanceSkip).title, "提前跳过下一次休息（今天还剩 3 次）");
    EXPECT_TRUE(find(A::advanceSkip).enabled);
    EXPECT_EQ(titles(menu())[6], find(A::advanceSkip).title);  // after reset

    controller.perform(find(A::advanceSkip));
    scheduler.runPending();
    EXPECT_TRUE(engine.advanceSkipPending());
    EXPECT_EQ(find(A::advanceSkip).title, "取消提前跳过");
    EXPECT_TRUE(find(A::advanceSkip).enabled);

    // Used up (5 of 3): the count reads 0, and cancelling a pending one still works.
    for (int i = 0; i < 5; ++i) stats.recordAdvanceSkip();
    // Updates the controller directly, so the menu takes in the new count without a scheduler
    // pass.
    controller.update(engine, settings.config());
    // The entry now cancels, and that must stay possible with no skips left. Once it has been
    // cancelled the same entry offers a new skip again, and with 0 left it is disabled.
    EXPECT_TRUE(find(A::advanceSkip).enabled);
    controller.perform(find(A::advanceSkip));
    scheduler.runPending();
    EXPECT_FALSE(engine.advanceSkipPending());
    EXPECT_EQ(find(A::advanceSkip).title, "提前跳过下一次休息（今天还剩 0 次）");
    EXPECT_FALSE(find(A::advanceSkip).enabled);

    configure([](AppConfig& c) { c.advanceSkipEnabled = false; });
    scheduler.runPending();
    for (const auto& i : menu()) EXPECT_NE(i.action, A::advanceSkip);
}

// Whatever opens the panel or the menu, both of which can start a break, says so; closing
// the panel does not.
TEST_F(StatusItemTest, ClicksOpenThePanelOrTheMenu) {
    FakePanel panel;
    controller.setPanel(&panel);
    int offered = 0;
    controller.onBreakOffered = [&] { ++offered; };
    const ScreenRect icon{1800, 0, 24, 24};

    item.onClick(StatusClick::primary, false, icon);
    EXPECT_TRUE(panel.shown);
    EXPECT_EQ(panel.anchor, icon);
    EXPECT_EQ(offered, 1);
    // A second primary click closes the open panel, so it offers no break and the count stays at
    // 1.
    item.onClick(StatusClick::primary, false, std::nullopt);
    EXPECT_FALSE(panel.shown);
    EXPECT_EQ(offered, 1);

    item.onClick(StatusClick::secondary, false, icon);
    item.onClick(StatusClick::primary, true, std::nullopt);  // Control-click
    EXPECT_FALSE(panel.shown);
    ASSERT_EQ(item.popUps.size(), 2u);
    EXPECT_EQ(item.popUps[0], icon);
    // The two menu requests add one each to the single opening of the panel.
    EXPECT_EQ(offered, 3);
    item.onMenuAboutToOpen();  // a host's own menu
    EXPECT_EQ(offered, 4);
}

TEST_F(StatusItemTest, MenuIsRebuiltWhenItOpensAndSettingsAndQuitCallBack) {
    engine.start();
    scheduler.runPending();
    // The number of menus is compared, not their content: opening must send one new menu after a
    // change and none when nothing differs.
    const auto before = item.menus.size();
    // A change that no notification reported yet (the store counted an advance skip).
    configure([](AppConfig& c) { c.advanceSkipEnabled = true; });
    item.onMenuAboutToOpen();
    EXPECT_EQ(item.menus.size(), before + 1);
    item.onMenuAboutToOpen();
    EXPECT_EQ(item.menus.size(), before + 1);  // unchanged: not sent again

    int settingsOpened = 0;
    int quits = 0;
    item.onMenuItem(find(A::settings));  // no callback yet: nothing happens
    controller.onOpenSettings = [&] { ++settingsOpened; };
    controller.onQuit = [&] { ++quits; };
    item.onMenuItem(find(A::settings));
    item.onMenuItem(find(A::quit));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);
}

// The engine is switched off here without having been started. The pause entry remains in the
// menu, with a title that names the state.
TEST_F(StatusItemTest, DisabledEngineShowsTheDashAndStartTitle) {
    configure([](AppConfig& c) { c.isEnabled = false; });
    scheduler.runPending();
    EXPECT_EQ(controller.lastTitle(), "\u2014");
    EXPECT_EQ(controller.lastSymbol(), "eye.slash");
    EXPECT_EQ(find(A::togglePause).title, "已关闭");
}

TEST_F(StatusItemTest, HugeStoredMinuteCountIsPinned) {
    StatusMenuItem huge;
    huge.action = A::customBreak;
    // About 9.2e18 minutes: multiplied by 60 this does not fit in 64 bits, and signed overflow is
    // undefined. The test asks that the break starts and that its length stays huge, above 1e17,
    // instead of wrapping round to a small or negative one.
    huge.tag = std::numeric_limits<std::int64_t>::max();
    controller.perform(huge);
    EXPECT_EQ(engine.phase(), BreakPhase::breakTime);
    EXPECT_GT(engine.currentBreakTotal(), 1e17);
}

}  // namespace

namespace {

// The compact text keeps the largest unit and drops the rest, so 19:42 becomes 19m, and 59 seconds
// become 59s. The three marks have no compact form but give a symbol and words instead. The host
// tool tip takes the compact text where there is one and the description otherwise; an empty title
// gives empty text throughout.
TEST(StatusItemTexts, CompactTextMarksAndDescriptions) {
    struct Case {
        const char* title;
        const char* compact;
        const char* mark;
        const char* description;
        const char* hostToolTip;
    };
    const Case cases[] = {
        {"19:42", "19m", "", "19:42", "19m"},
        {"00:59", "59s", "", "00:59", "59s"},
        {"100:00", "100m", "", "100:00", "100m"},
        {"20m", "20m", "", "20m", "20m"},
        {"\u23F8", "", "pause.circle.fill", "已暂停", "已暂停"},
        {"\u2026", "", "keyboard", "等你停下来", "等你停下来"},
        {"\u2014", "", "eye.slash", "已关闭", "已关闭"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compactStatusText(c.title), c.compact) << c.title;
        // The symbol comes from the title alone, so the pause mark gives the plain pause symbol
        // here, whatever the reason for the pause.
        EXPECT_EQ(markSymbol(c.title), c.mark) << c.title;
        EXPECT_EQ(statusDescription(c.title), c.description) << c.title;
        EXPECT_EQ(statusHostToolTip(c.title), c.hostToolTip) << c.title;
    }
}

}  // namespace
