/*
 * Pins down the fixed data behind each hot-key action and the table that maps numeric ids to
 * handlers. The first tests compare ids, letters and key texts, with and without a translation
 * table; the last two register handlers by action and fire them by the id that action carries.
 * L10n::install is a static call shared by the tests, so those that install translations put an
 * empty function back at their end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/HotKeys.h"
#include "text/L10n.h"

using namespace davezor;
using Action = HotKeys::Action;

namespace {

TEST(HotKeys, ActionsCarryTheirIdsLettersAndTexts) {
    struct Row {
        Action action;
        std::uint32_t id;
        char letter;
        const char* keys;
    };
    const std::vector<Row> rows{{Action::toggleBreak, 1, 'B', "Ctrl+Alt+B"},
                                {Action::togglePause, 2, 'P', "Ctrl+Alt+P"},
                                {Action::reset, 3, 'R', "Ctrl+Alt+R"}};
    // Stops the test on a size mismatch, because the loop below indexes allActions by the row
    // count.
    ASSERT_EQ(HotKeys::allActions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(HotKeys::allActions[i], rows[i].action);
        EXPECT_EQ(HotKeys::id(rows[i].action), rows[i].id);
        EXPECT_EQ(HotKeys::letter(rows[i].action), rows[i].letter);
        EXPECT_EQ(HotKeys::keyCombinationText(rows[i].action), rows[i].keys);
    }
}

TEST(HotKeys, KeyTextsAreTranslated) {
    L10n::install(L10n(AppLanguage::de, {{"Ctrl+Alt+B", "Strg+Alt+B"}}));
    EXPECT_EQ(HotKeys::keyCombinationDisplayText(Action::toggleBreak), "Strg+Alt+B");
    // The untranslated text stays the same while a translation is installed; it serves as the
    // lookup key.
    EXPECT_EQ(HotKeys::keyCombinationText(Action::toggleBreak), "Ctrl+Alt+B");
    L10n::install(std::function<L10n()>{});
}

TEST(HotKeys, DescriptionIsTheLocalisedTitle) {
    L10n::install(L10n(AppLanguage::en, {{"暂停 / 继续", "Pause / Resume"}}));
    EXPECT_EQ(HotKeys::description(Action::togglePause), "Pause / Resume");
    EXPECT_EQ(HotKeys::description(Action::reset), "重置本轮");  // no entry: the source text
    L10n::install(std::function<L10n()>{});
}

TEST(HotKeyHandlerTable, FiresByIdReplacesAndIgnoresUnknownIds) {
    HotKeyHandlerTable table;
    std::vector<int> calls;
    table.set(Action::togglePause, [&] { calls.push_back(1); });
    table.set(Action::togglePause, [&] { calls.push_back(2); });
    // Id 2 is togglePause, and its second handler replaced the first, so calls ends as {2} and not
    // {1, 2}.
    EXPECT_TRUE(table.fire(2));
    // Id 3 is a real action (reset) with no handler set here, while 0 matches none of the actions;
    // both report false.
    EXPECT_FALSE(table.fire(3));
    EXPECT_FALSE(table.fire(0));
    EXPECT_EQ(calls, std::vector<int>{2});
}

TEST(HotKeyHandlerTable, HandlerMayClearTheTableWhileRunning) {
    HotKeyHandlerTable table;
    int calls = 0;
    table.set(Action::reset, [&] {
        ++calls;
        table.clear();  // destroys the stored handler while it runs
    });
    EXPECT_TRUE(table.fire(3));
    EXPECT_FALSE(table.fire(3));
    EXPECT_EQ(calls, 1);
}

}  // namespace
