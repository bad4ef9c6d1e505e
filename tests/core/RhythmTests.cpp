/*
 * Covers the rhythm lists and their display texts, then the operations that choose, edit, save and
 * remove rhythms in the settings. The configuration holds the timing in use and, separately, a
 * label naming the active rhythm; many checks are about how these two move together or apart.
 * Tests of the operations run on a Fixture, which pairs settings with an in-memory store and
 * counts record writes and switch callbacks. Choosing a different known rhythm fires the callback,
 * while editing a duration only relabels the record as custom.
 */
#include <gtest/gtest.h>

#include <regex>

#include "config/AppSettings.h"
#include "config/OptionLabels.h"
#include "config/RhythmActions.h"
#include "config/Theme.h"
#include "text/L10n.h"

using namespace davezor;

namespace {

std::vector<std::string> ids(const std::vector<Rhythm>& rhythms) {
    std::vector<std::string> out;
    for (const auto& r : rhythms) out.push_back(r.id);
    return out;
}

// Throws on an unknown id, so a mistyped id fails the test instead of comparing with a wrong
// rhythm. The returned reference relies on presets() handing out storage that outlives this call.
const Rhythm& preset(const std::string& id) {
    for (const auto& r : Rhythm::presets()) {
        if (r.id == id) return r;
    }
    throw std::out_of_range(id);
}

// A store seeded with `config`, counting the records it publishes.
struct Fixture {
    explicit Fixture(AppConfig config = {}) {
        settings.setConfig(std::move(config));
        // Taken after seeding, so writes() leaves out whatever setConfig itself has written.
        writesBefore = store.writeCount();
    }
    int writes() const { return store.writeCount() - writesBefore; }

    // Declared before settings, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    MemoryDefaultsStore store;
    AppSettings settings{store};
    int writesBefore = 0;
    int switches = 0;
    // Captures this, so a copied or moved Fixture would go on counting in the original object.
    // Tests construct it in place.
    std::function<void()> onSwitch = [this] { ++switches; };
};

TEST(Rhythms, FreshRecordRunsTheBalancedPreset) {
    const AppConfig c;
    EXPECT_EQ(activeRhythm(c), preset("balanced"));
    EXPECT_EQ(c.focusSeconds, preset("balanced").focusSeconds);
    EXPECT_EQ(c.breakSeconds, preset("balanced").breakSeconds);
    EXPECT_FALSE(c.longBreakEnabled);
    EXPECT_EQ(ids(allRhythms(c)), (std::vector<std::string>{"balanced", "deep-focus", "eye-care",
                                                            "wellness", "micro", "custom"}));
}

TEST(Rhythms, ActiveRhythmFollowsTheLabelAndFallsBackToCustom) {
    AppConfig c;
    c.savedRhythms = {Rhythm{"custom-A", "甲", 600, 30, 0, 0, "star", true},
                      Rhythm{"custom-A", "duplicate", 1, 1, 0, 0, "star", true}};
    EXPECT_EQ(ids(allRhythms(c)).back(), "custom-A");
    // Five presets, the custom entry and two saved rhythms make 8: saved entries with the same id
    // are listed separately, not merged.
    EXPECT_EQ(allRhythms(c).size(), 8u);

    c.activeRhythmID = "custom-A";
    EXPECT_EQ(activeRhythm(c).name, "甲");  // first match wins

    c.activeRhythmID = "deep-focus";
    c.focusSeconds = 1500;  // the timing is not compared with the label
    EXPECT_EQ(activeRhythm(c), preset("deep-focus"));

    // An id that matches nothing yields the custom entry, filled from the record's own timing:
    // focus 1500 from above and the default break of 20. Since long breaks are off, it reports 0
    // and 0 although the record holds 300 and 3.
    c.activeRhythmID = "deleted-long-ago";
    c.longBreakEnabled = false;
    c.longBreakSeconds = 300;
    c.longBreaksEvery = 3;
    const Rhythm custom = activeRhythm(c);
    EXPECT_EQ(custom, (Rhythm{"custom", "自定义", 1500, 20, 0, 0, "slider.horizontal.3", true}));

    c.activeRhythmID = "custom";
    c.longBreakEnabled = true;
    EXPECT_EQ(activeRhythm(c).longBreakSeconds, 300);
    EXPECT_EQ(activeRhythm(c).longBreaksEvery, 3);
}

TEST(Rhythms, DurationTextAndSubtitle) {
    // Minutes are the largest unit, so 3661 gives 61 minutes 1 second. A zero seconds part is
    // dropped (60), and values below one minute, including zero and negatives, are printed as
    // plain seconds.
    const std::vector<std::pair<std::int64_t, std::string>> durations{
        {59, "59 秒"}, {60, "1 分钟"}, {90, "1 分 30 秒"},  {3600, "60 分钟"},
        {0, "0 秒"},   {-5, "-5 秒"},  {3661, "61 分 1 秒"}};
    for (const auto& [seconds, text] : durations) {
        EXPECT_EQ(Rhythm::durationText(seconds), text) << seconds;
    }
    EXPECT_EQ(preset("micro").subtitle(), "专注 10 分钟 · 休息 20 秒");
    EXPECT_EQ(preset("eye-care").subtitle(), "专注 15 分钟 · 休息 15 秒 · 每 4 次后长休息 3 分钟");
    // Either long-break value below 1 means no long breaks.
    EXPECT_EQ((Rhythm{"x", "x", 600, 20, 300, 0, "star", true}).subtitle(),
              "专注 10 分钟 · 休息 20 秒");
    EXPECT_EQ(preset("wellness").displayName(), "健康");
}

// Leaves no table installed for the other tests, also when a check fails.
class TranslatedTexts : public ::testing::Test {
protected:
    void TearDown() override { L10n::install(std::function<L10n()>{}); }
};

TEST_F(TranslatedTexts, RhythmThemeAndOptionTextsAreLookedUp) {
    L10n::install(L10n(AppLanguage::en, {{"均衡", "Balanced"},
                                         {"专注 %@ · 休息 %@", "Focus %@, break %@"},
                                         {"%@ 分钟", "%@ min"},
                                         {"%@ 分 %@ 秒", "%2$@ s past %1$@ min"},
                                         {"晨光", "Dawn"},
                                         {"严格", "Strict"}}));
    EXPECT_EQ(preset("balanced").displayName(), "Balanced");
    // The subtitle is assembled from durations that are looked up on their own. The table has an
    // entry for whole minutes but none for plain seconds, so "20 秒" stays in its source form
    // inside the English sentence.
    EXPECT_EQ(preset("balanced").subtitle(), "Focus 20 min, break 20 秒");
    // Numbered placeholders let a translation reorder its arguments: 90 splits into 1 and 30, and
    // %2$@ puts the 30 first.
    EXPECT_EQ(Rhythm::durationText(90), "30 s past 1 min");
    EXPECT_EQ(ColorTheme::fallback().displayName(), "Dawn");
    EXPECT_EQ(title(SkipDifficulty::hardcore), "Strict");
}

TEST(RhythmActions, ChoosingTogglesLongBreaksButKeepsTheirValues) {
    AppConfig c;
    c.longBreakEnabled = true;
    c.longBreakSeconds = 300;
    c.longBreaksEvery = 3;
    c.activeRhythmID = "custom";
    Fixture f(c);

    EXPECT_TRUE(rhythms::chooseRhythm(f.settings, "balanced", f.onSwitch));
    EXPECT_EQ(f.settings.config().activeRhythmID, "balanced");
    // Balanced has no long breaks, so choosing it just turns the switch off; 300 and 3 stay in the
    // record.
    EXPECT_FALSE(f.settings.config().longBreakEnabled);
    EXPECT_EQ(f.settings.config().longBreakSeconds, 300);
    EXPECT_EQ(f.settings.config().longBreaksEvery, 3);

    // Moves the stored value away from 300, so the check for 300 below proves that deep-focus
    // brings its own long-break length.
    f.settings.update([](AppConfig& x) { x.longBreakSeconds = 120; });
    EXPECT_TRUE(rhythms::chooseRhythm(f.settings, "deep-focus", f.onSwitch));
    const AppConfig& after = f.settings.config();
    EXPECT_EQ(after.focusSeconds, 2700);
    EXPECT_EQ(after.breakSeconds, 30);
    EXPECT_TRUE(after.longBreakEnabled);
    EXPECT_EQ(after.longBreakSeconds, 300);
    EXPECT_EQ(after.longBreaksEvery, 3);
    EXPECT_EQ(f.switches, 2);
    // Two choices and one direct update make three writes, so a choice changes all its fields in a
    // single record.
    EXPECT_EQ(f.writes(), 3);
}

TEST(RhythmActions, ChoosingTheActiveOrAnUnknownRhythmDoesNothing) {
    Fixture f;
    int published = 0;
    const auto sub = f.settings.subscribe([&](const AppConfig&) { ++published; });
    EXPECT_FALSE(rhythms::chooseRhythm(f.settings, "balanced", f.onSwitch));
    EXPECT_FALSE(rhythms::chooseRhythm(f.settings, "no-such-rhythm", f.onSwitch));
    EXPECT_EQ(published, 1);  // only the delivery on subscribing
    EXPECT_EQ(f.writes(), 0);
    EXPECT_EQ(f.switches, 0);
}

TEST(RhythmActions, ChoosingCustomRelabelsAndSwitchesWithoutChangingTiming) {
    AppConfig c;
    c.focusSeconds = 1500;  // edited elsewhere while still labelled "balanced"
    Fixture f(c);
    EXPECT_TRUE(rhythms::chooseRhythm(f.settings, "custom", f.onSwitch));
    // Comparing whole records, with just the label changed in the expected one, catches a change
    // to any other field.
    AppConfig expected = c;
    expected.activeRhythmID = "custom";
    EXPECT_EQ(f.settings.config(), expected);
    EXPECT_EQ(f.switches, 1);
}

TEST(RhythmActions, EditingFocusOrBreakRelabelsAsCustomWithoutSwitching) {
    Fixture f;
    rhythms::editFocusSeconds(f.settings, 1800);
    EXPECT_EQ(f.settings.config().activeRhythmID, "custom");
    EXPECT_EQ(f.settings.config().focusSeconds, 1800);
    // Puts a preset label back first, so the break edit has something to relabel. Its focus of 600
    // must then survive that edit.
    rhythms::chooseRhythm(f.settings, "micro", f.onSwitch);
    rhythms::editBreakSeconds(f.settings, 40);
    EXPECT_EQ(f.settings.config().activeRhythmID, "custom");
    EXPECT_EQ(f.settings.config().breakSeconds, 40);
    EXPECT_EQ(f.settings.config().focusSeconds, 600);
    EXPECT_EQ(f.switches, 1);  // only the explicit choice
}

TEST(RhythmActions, SaveTrimsTheNameAndActivatesTheNewRhythm) {
    AppConfig c;
    c.focusSeconds = 1500;
    c.breakSeconds = 30;
    c.longBreakEnabled = false;
    c.longBreakSeconds = 600;
    c.longBreaksEvery = 4;
    Fixture f(c);

    EXPECT_EQ(rhythms::savePrompt(f.settings.config()).initialText, "我的节奏 1");
    // Long breaks are off, so the 600 and 4 held in the record do not show up in the prompt.
    EXPECT_EQ(rhythms::savePrompt(f.settings.config()).informativeText,
              "专注 25 分钟 · 休息 30 秒");

    // The name is padded with ASCII spaces, an ideographic space and a CR LF pair. Trimming
    // removes them at both ends but keeps the space inside the name.
    const auto id = rhythms::saveCurrentAsRhythm(f.settings, "  \u3000晨间 节奏\r\n");
    ASSERT_TRUE(id.has_value());
    // The new id is "custom-" followed by an upper-case hexadecimal UUID layout, which keeps it
    // distinct from the plain "custom" entry.
    EXPECT_TRUE(std::regex_match(
        *id, std::regex("custom-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    const AppConfig& after = f.settings.config();
    ASSERT_EQ(after.savedRhythms.size(), 1u);
    // Long breaks are switched off at this point, so 0 and 0 are saved instead of the record's 600
    // and 4.
    EXPECT_EQ(after.savedRhythms[0], (Rhythm{*id, "晨间 节奏", 1500, 30, 0, 0, "star", true}));
    EXPECT_EQ(after.activeRhythmID, *id);
    EXPECT_EQ(activeRhythm(after), after.savedRhythms[0]);
    EXPECT_EQ(f.writes(), 1);
    // The suggested number moves from 1 with nothing saved to 2 after the first save.
    EXPECT_EQ(rhythms::savePrompt(after).initialText, "我的节奏 2");

    // Same name again is allowed; long-break values are saved only while switched on.
    f.settings.update([](AppConfig& x) { x.longBreakEnabled = true; });
    const auto second = rhythms::saveCurrentAsRhythm(f.settings, "晨间 节奏");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *id);
    EXPECT_EQ(f.settings.config().savedRhythms[1].longBreakSeconds, 600);
    EXPECT_EQ(f.settings.config().savedRhythms[1].longBreaksEvery, 4);
}

TEST(RhythmActions, SaveWithABlankNameChangesNothing) {
    Fixture f;
    // U+3000 and U+00A0 lie outside ASCII whitespace, so a blank test limited to ASCII would
    // accept the last name.
    for (const char* blank : {"", "   ", "\n\t", "\u3000\u00A0"}) {
        EXPECT_FALSE(rhythms::saveCurrentAsRhythm(f.settings, blank).has_value()) << blank;
    }
    EXPECT_EQ(f.writes(), 0);
    EXPECT_EQ(f.settings.config(), AppConfig{});
}

TEST(RhythmActions, RemovingTheActiveRhythmFallsBackToBalanced) {
    AppConfig c;
    const Rhythm a{"custom-A", "甲", 600, 30, 0, 0, "star", true};
    const Rhythm b{"custom-B", "乙", 900, 40, 120, 2, "star", true};
    const Rhythm d{"custom-D", "丁", 700, 25, 0, 0, "star", true};
    // The second rhythm is listed twice on purpose: removing it must take out both copies, and
    // removing another must leave both in place.
    c.savedRhythms = {a, b, d, b};
    Fixture f(c);
    // Makes the rhythm active and copies its timing into the record, including the long-break
    // values 120 and 2 that the final checks find again.
    rhythms::applyRhythm(f.settings, b);

    // Another one: the timing stays.
    rhythms::removeRhythm(f.settings, a);
    EXPECT_EQ(f.settings.config().savedRhythms, (std::vector<Rhythm>{b, d, b}));
    EXPECT_EQ(f.settings.config().activeRhythmID, "custom-B");
    EXPECT_EQ(f.settings.config().focusSeconds, 900);

    // The active one: every copy goes, and the balanced timing comes back.
    rhythms::removeRhythm(f.settings, b);
    const AppConfig& after = f.settings.config();
    EXPECT_EQ(after.savedRhythms, (std::vector<Rhythm>{d}));
    EXPECT_EQ(after.activeRhythmID, "balanced");
    EXPECT_EQ(after.focusSeconds, 1200);
    EXPECT_EQ(after.breakSeconds, 20);
    EXPECT_FALSE(after.longBreakEnabled);
    EXPECT_EQ(after.longBreakSeconds, 120);  // kept for when long breaks come back
    EXPECT_EQ(after.longBreaksEvery, 2);
}

TEST(RhythmActions, PresetsAndTheCustomEntryCannotBeRemoved) {
    Fixture f;
    EXPECT_FALSE(rhythms::isRemovable(preset("balanced")));
    // The custom entry ends in the same true flag as a saved rhythm, so that flag alone cannot
    // decide what is removable.
    EXPECT_FALSE(rhythms::isRemovable(customRhythm(f.settings.config())));
    rhythms::removeRhythm(f.settings, preset("balanced"));
    rhythms::removeRhythm(f.settings, customRhythm(f.settings.config()));
    // Refused removals must not even rewrite the unchanged record.
    EXPECT_EQ(f.writes(), 0);
}

}  // namespace
