#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/Clock.h"
#include "text/AppLanguage.h"
#include "text/DayKey.h"
#include "text/Format.h"
#include "text/L10n.h"

using namespace davezor;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // Random names can collide, also with folders left by other runs. create_directory returns
    // false when the folder already exists, so the loop draws another number and never adopts a
    // folder it didn't create. Other failures throw and end the test.
    TempFolder() {
        std::random_device rd;
        for (;;) {
            path_ = fs::temp_directory_path() / ("davezor-text-" + std::to_string(rd()));
            if (fs::create_directory(path_)) break;
        }
    }
    // The error_code overload keeps remove_all from throwing, since an exception leaving a
    // destructor would terminate the whole test run. A folder that can't be removed is left
    // behind.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Each object owns its folder. A copy would delete the same folder when destroyed, while the
    // other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    // Creates the folder, including intermediate levels as in "build/debug/src", before returning
    // its path. Use path() / name instead when the folder must not exist.
    fs::path sub(const std::string& name) const {
        fs::create_directories(path_ / name);
        return path_ / name;
    }
    // Replaces earlier contents, so a test can rewrite one file in a loop. Binary mode writes
    // bytes such as \xff unchanged, and the temporary stream closes at the end of the statement,
    // so the file is complete before it is read.
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    fs::path path_;
};

// Joins a context and a source text into one table key: "score" + kSep + "分" is the entry for 分 in
// the context "score".
const std::string kSep = "\x1f";

// ---- Choosing the language ----

struct LanguageCase {
    // Printed when the expectation fails, to tell which row broke.
    const char* name;
    // The only variables the code under test sees in this row; the real process environment is not
    // changed.
    std::map<std::string, std::string> env;
    AppLanguage configured;
    AppLanguage expected;
};

// A valid ZU_LANGUAGE beats the configured language, and the system's languages count only when
// the result of those two is "system". In the row "override system resolves from system", the
// override displaces ja, then LANG=es_ES.UTF-8 gives es. An override that isn't an exact code,
// such as "DE" or "pt", is ignored and the configured language stands. When nothing matches, the
// result is zhHans.
TEST(L10nLanguage, ChoiceFollowsOverrideThenConfigurationThenSystem) {
    const std::vector<LanguageCase> cases{
        {"system list fr-CA then en",
         {{"LANGUAGE", "fr_CA:en_US"}},
         AppLanguage::system,
         AppLanguage::fr},
        {"system locale variable", {{"LANG", "fr_CA.UTF-8"}}, AppLanguage::system, AppLanguage::fr},
        {"unsupported system language",
         {{"LANG", "pt_BR.UTF-8"}},
         AppLanguage::system,
         AppLanguage::zhHans},
        {"C locale names no language",
         {{"LANG", "C.UTF-8"}},
         AppLanguage::system,
         AppLanguage::zhHans},
        {"nothing set", {}, AppLanguage::system, AppLanguage::zhHans},
        {"configured wins over system",
         {{"LANG", "fr_FR.UTF-8"}},
         AppLanguage::en,
         AppLanguage::en},
        {"override wins over configured",
         {{"ZU_LANGUAGE", "de"}},
         AppLanguage::ja,
         AppLanguage::de},
        {"override is case-sensitive", {{"ZU_LANGUAGE", "DE"}}, AppLanguage::ja, AppLanguage::ja},
        {"unknown override ignored", {{"ZU_LANGUAGE", "pt"}}, AppLanguage::es, AppLanguage::es},
        {"override system resolves from system",
         {{"ZU_LANGUAGE", "system"}, {"LANG", "es_ES.UTF-8"}},
         AppLanguage::ja,
         AppLanguage::es},
        {"override to Chinese", {{"ZU_LANGUAGE", "zh-Hans"}}, AppLanguage::en, AppLanguage::zhHans},
        {"traditional Chinese gives simplified",
         {{"LANGUAGE", "zh_TW"}},
         AppLanguage::system,
         AppLanguage::zhHans},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L10n::chooseLanguage(c.configured, fixedEnvironment(c.env)), c.expected)
            << c.name;
    }
}

TEST(L10nLanguage, PreferredLanguagesFromSessionVariables) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> expected;
    };
    // Encoding and modifier are cut and the underscore becomes a hyphen, so de_DE.UTF-8@euro gives
    // de-DE. In the second row the empty entry and C are dropped from LANGUAGE, and the locale
    // from LANG is appended after the list. An empty LC_ALL counts as unset, so LC_MESSAGES is
    // used.
    const std::vector<Case> cases{
        {{{"LANG", "fr_CA.UTF-8"}}, {"fr-CA"}},
        {{{"LANGUAGE", "fr_CA:en_US::C"}, {"LANG", "de_DE.UTF-8@euro"}},
         {"fr-CA", "en-US", "de-DE"}},
        // The C library's precedence: LC_ALL, then LC_MESSAGES, then LANG; only one counts.
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, {"ja-JP"}},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, {"es-ES"}},
        {{{"LANG", "POSIX"}}, {}},
        {{{"LANGUAGE", ""}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemPreferredLanguages(fixedEnvironment(c.env)), c.expected);
    }
}

// Entries are tried in order, ignoring case and region: pt-BR is passed over, then JA-jp matches
// ja. zh-Hant-TW already matches zhHans, so the en behind it is not reached. An empty list also
// gives zhHans.
TEST(L10nLanguage, ResolvedFromSystemTakesFirstSupportedPrefix) {
    using V = std::vector<std::string>;
    EXPECT_EQ(resolvedFromSystem(V{"fr-CA", "en"}), AppLanguage::fr);
    EXPECT_EQ(resolvedFromSystem(V{"pt-BR"}), AppLanguage::zhHans);
    EXPECT_EQ(resolvedFromSystem(V{"pt-BR", "JA-jp"}), AppLanguage::ja);
    EXPECT_EQ(resolvedFromSystem(V{"zh-Hant-TW", "en"}), AppLanguage::zhHans);
    EXPECT_EQ(resolvedFromSystem(V{}), AppLanguage::zhHans);
}

// ---- Loading the table ----

class L10nTable : public ::testing::Test {
protected:
    // Must stay the first member: the folders below are created through it while the fixture is
    // constructed, and members are initialised in declaration order. GoogleTest builds a new
    // fixture for each test, so files don't carry over.
    TempFolder tmp;
    fs::path overrideDir = tmp.sub("override");
    fs::path resources = tmp.sub("resources");
    fs::path later = tmp.sub("later");

    Environment envWithOverride() const {
        return fixedEnvironment({{"ZU_LOCALIZATION_DIR", overrideDir.string()}});
    }
    // Searches override, resources and later, in that order. The language is given directly, so no
    // language choice takes part.
    L10n::Table load(AppLanguage language) const {
        return L10n::loadTable(language, envWithOverride(), {resources, later});
    }
};

TEST_F(L10nTable, SystemFrenchReadsFrenchTable) {
    TempFolder::write(resources / "fr.json", R"({"休息": "Pause"})");
    const auto env = fixedEnvironment({{"LANGUAGE", "fr_CA:en_US"}});
    // Runs the whole path: fr_CA from the list selects fr, which selects fr.json in the given
    // folder, whose entry then answers text().
    const L10n l = L10n::load(AppLanguage::system, env, {resources});
    EXPECT_EQ(l.language(), AppLanguage::fr);
    EXPECT_EQ(l.text("休息"), "Pause");
}

TEST_F(L10nTable, OverrideFolderIsTriedFirst) {
    TempFolder::write(overrideDir / "de.json", R"({"休息": "Pause override"})");
    TempFolder::write(resources / "de.json", R"({"休息": "Pause"})");
    EXPECT_EQ(load(AppLanguage::de).at("休息"), "Pause override");
}

// The fallback works per file, not per folder: the override folder exists and holds en.json, but a
// request for de still moves on to resources.
TEST_F(L10nTable, OverrideFolderWithoutTheFileFallsToResources) {
    TempFolder::write(overrideDir / "en.json", R"({"休息": "Break"})");
    TempFolder::write(resources / "de.json", R"({"休息": "Pause"})");
    EXPECT_EQ(load(AppLanguage::de).at("休息"), "Pause");
}

TEST_F(L10nTable, RelativeOverrideIsTakenFromWorkingDirectory) {
    TempFolder::write(overrideDir / "ja.json", R"({"休息": "休憩"})");
    const auto relative = fs::relative(overrideDir, fs::current_path());
    ASSERT_TRUE(relative.is_relative());
    const auto env = fixedEnvironment({{"ZU_LOCALIZATION_DIR", relative.string()}});
    // With no other folders given, the translation can only come from the relative override path.
    EXPECT_EQ(L10n::loadTable(AppLanguage::ja, env, {}).at("休息"), "休憩");
}

TEST_F(L10nTable, UnusableFilesAreSkipped) {
    const std::vector<std::string> unusable{
        R"({"休息": "Pause", "次数": 3})",  // one value is not a string
        R"({"休息": "Pause",)",             // invalid JSON
        R"(["休息", "Pause"])",             // not an object
        "",                                 // empty file
        "{\"\xff\": \"x\"}",                // not UTF-8
    };
    for (const auto& bytes : unusable) {
        // Both earlier folders get the bad file, so the loader has to skip two in a row before it
        // reaches the good one.
        TempFolder::write(overrideDir / "fr.json", bytes);
        TempFolder::write(resources / "fr.json", bytes);
        TempFolder::write(later / "fr.json", R"({"休息": "Pause later"})");
        // Comparing the whole table shows that a bad file is dropped entirely. The first sample
        // has a valid "Pause" entry before the number, and that entry must not survive or be
        // merged.
        EXPECT_EQ(load(AppLanguage::fr), (L10n::Table{{"休息", "Pause later"}})) << bytes;
    }
}

TEST_F(L10nTable, NoUsableTableLeavesChinese) {
    TempFolder::write(resources / "es.json", R"({"休息": 1})");
    const auto env = fixedEnvironment({{"ZU_LANGUAGE", "es"}});
    // The missing folder is never created, so this also covers a search path that doesn't exist.
    // The language stays es although no table was found; only the texts fall back to Chinese.
    const L10n l = L10n::load(AppLanguage::system, env, {resources, tmp.path() / "missing"});
    EXPECT_EQ(l.language(), AppLanguage::es);
    EXPECT_TRUE(l.table().empty());
    EXPECT_EQ(l.text("休息"), "休息");
}

// The keys are already simplified Chinese, so a zh-Hans.json is ignored even in the override
// folder, which is otherwise tried first.
TEST_F(L10nTable, SimplifiedChineseReadsNoTable) {
    TempFolder::write(overrideDir / "zh-Hans.json", R"({"休息": "X"})");
    EXPECT_TRUE(load(AppLanguage::zhHans).empty());
}

TEST_F(L10nTable, BuildTreeExecutablePrefersSourceTables) {
    const auto build = tmp.sub("build/debug/src");
    // CMakeCache.txt in a folder above the executable marks a build tree. It is written empty, so
    // its presence is what counts. The executable itself is never created, as only its path is
    // used.
    TempFolder::write(tmp.path() / "build" / "debug" / "CMakeCache.txt", "");
    const auto fromBuild = L10n::resourceFolders(build / "davezor");
    // ASSERT stops the test here on a wrong size, so front() is not called on an empty vector.
    ASSERT_EQ(fromBuild.size(), 2u);
    EXPECT_EQ(fromBuild.front(), fs::path(DAVEZOR_SOURCE_LOCALIZATION_DIR));

    // An installed program finds the tables beside it, under any prefix.
    const auto prefix = tmp.sub("opt/any prefix");
    const auto installed = L10n::resourceFolders(prefix / "bin" / "davezor");
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed.front(), prefix / "share" / "davezor" / "Localization");

    EXPECT_TRUE(L10n::resourceFolders(fs::path()).empty());
}

// ---- Lookup and placeholders ----

TEST(L10nLookup, ContextKeyTranslatesOnlyInItsContext) {
    const L10n l(AppLanguage::en, {{"score" + kSep + "分", "pts"}, {"分", "min"}});
    EXPECT_EQ(l.text("分", "score"), "pts");
    EXPECT_EQ(l.text("分"), "min");
    EXPECT_EQ(l.text("分", "other"), "min");
    const L10n plain(AppLanguage::en, {{"分", "min"}});
    EXPECT_EQ(plain.text("分", "score"), "min");
    EXPECT_EQ(plain.text("秒", "score"), "秒");
}

// Fallback is decided per format string, not per language. 150 seconds uses "%@ 分钟", which is
// translated; 45 and 3725 use other formats and stay Chinese, with their arguments still filled
// in.
TEST(L10nLookup, TableWithOneFormatLeavesEverythingElseChinese) {
    const L10n l(AppLanguage::de, {{"%@ 分钟", "%@ Min."}});
    EXPECT_EQ(Format::human(150, l), "2 Min.");
    EXPECT_EQ(Format::human(45, l), "45 秒");
    EXPECT_EQ(Format::human(3725, l), "1 小时 2 分");
    EXPECT_EQ(l.text("专注 %@ · 休息 %@", std::nullopt, {"20 分钟", "20 秒"}),
              "专注 20 分钟 · 休息 20 秒");
}

// Arguments are numbered from 1 in the order of the source text, so a translation can put %2$@
// before %1$@. Here "20s" comes first although it was passed second.
TEST(L10nLookup, TranslationMayReorderArguments) {
    const L10n l(AppLanguage::ja, {{"专注 %@ · 休息 %@", "休憩 %2$@ / 集中 %1$@"}});
    EXPECT_EQ(l.text("专注 %@ · 休息 %@", std::nullopt, {"20m", "20s"}), "休憩 20s / 集中 20m");
}

// Without arguments no filling takes place, so %% stays doubled and %@ stays visible.
// fillPlaceholders would turn %% into a single percent sign.
TEST(L10nLookup, NoArgumentsLeavesTextUnchanged) {
    const L10n l;
    EXPECT_EQ(l.text("100%% %@"), "100%% %@");
}

TEST(Placeholders, FillRules) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    };
    // Plain %@ takes the next argument in turn, while %n$@ picks one by position, counting from 1,
    // and may repeat it: "%2$@-%1$@-%2$@" with a and b gives "b-a-b". Surplus arguments are
    // dropped.
    const std::vector<Case> cases{
        {"%@ 小时 %@ 分", {"1", "2"}, "1 小时 2 分"},
        {"%2$@-%1$@-%2$@", {"a", "b"}, "b-a-b"},
        {"%@ and %@", {"only"}, "only and "},         // missing argument: empty
        {"%3$@|%0$@|%1$@", {"x"}, "||x"},             // out of range positions: empty
        {"%99999999999999999999999$@!", {"x"}, "!"},  // huge position does not overflow
        {"50%% %@", {"x"}, "50% x"},
        {"%d %s 100% done%", {"x"}, "%d %s 100% done%"},  // other % sequences are kept
        {"%1$", {"x"}, "%1$"},
        {"%@", {"a", "extra"}, "a"},
        {"%@%@", {"%@", "%1$@"}, "%@%1$@"},  // arguments are not reinterpreted
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillPlaceholders(c.format, c.args), c.expected) << c.format;
    }
}

// ---- The process-wide instance ----

class L10nShared : public ::testing::Test {
protected:
    // The instance outlives a single test. If one stayed installed, later tests that expect
    // Chinese would fail, among them the Format::human rows in Format.Examples. The explicit
    // std::function type selects the factory form of install; an empty one means no instance.
    void TearDown() override { L10n::install(std::function<L10n()>{}); }
};

TEST_F(L10nShared, WithoutInstanceShowsSourceText) {
    EXPECT_EQ(L10n::shared(), nullptr);
    EXPECT_EQ(L10n::t("休息"), "休息");
    EXPECT_EQ(L10n::t("%@ 分钟", {"3"}), "3 分钟");
    EXPECT_EQ(L10n::t("分", "score"), "分");
    EXPECT_EQ(Format::human(3725), "1 小时 2 分");
}

// The last two checks give the same text because Format::human without a second argument uses the
// shared instance.
TEST_F(L10nShared, InstalledInstanceTranslates) {
    L10n::install(L10n(AppLanguage::en, {{"%@ 秒", "%@ s"}, {"score" + kSep + "分", "pts"}}));
    EXPECT_EQ(L10n::shared()->language(), AppLanguage::en);
    EXPECT_EQ(L10n::t("%@ 秒", {"5"}), "5 s");
    EXPECT_EQ(L10n::t("分", "score"), "pts");
    EXPECT_EQ(Format::human(7, *L10n::shared()), "7 s");
    EXPECT_EQ(Format::human(7), "7 s");
}

TEST_F(L10nShared, FactoryRunsOnceAcrossThreads) {
    std::atomic<int> runs{0};
    L10n::install([&] {
        ++runs;
        return L10n(AppLanguage::fr, {{"休息", "Pause"}});
    });
    // The threads spin until this is set, so they call shared() as close together as possible
    // instead of one after another as they start.
    std::atomic<bool> go{false};
    // Sized before the threads start, so the vector never reallocates under them. Each thread
    // writes only its own element, and the elements are read after join, so no lock is needed.
    std::vector<const L10n*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop changes i while the threads run; the
        // rest is captured by reference and outlives them through the join below.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = L10n::shared();
        });
    }
    go = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(runs.load(), 1);
    for (const L10n* l : seen) EXPECT_EQ(l, seen.front());
    EXPECT_EQ(L10n::t("休息"), "Pause");
    // Translating a text after the instance exists must not run the factory again.
    EXPECT_EQ(runs.load(), 1);
}

// The factory calls L10n::t while its own instance is still being built. That inner call must
// return the source text at once, neither waiting for the unfinished instance nor starting the
// factory a second time.
TEST_F(L10nShared, FactoryAskingForTextGetsSourceText) {
    std::string during;
    L10n::install([&] {
        during = L10n::t("休息");
        return L10n(AppLanguage::fr, {{"休息", "Pause"}});
    });
    EXPECT_EQ(L10n::t("休息"), "Pause");
    EXPECT_EQ(during, "休息");
}

TEST_F(L10nShared, DisplayNamesAndCodes) {
    // The table deliberately has an entry for 简体中文, to show that displayName doesn't look it up.
    // Language names appear in their own language; only the "follow the system" choice is
    // translated.
    L10n::install(L10n(AppLanguage::en, {{"跟随系统", "System"}, {"简体中文", "Chinese"}}));
    EXPECT_EQ(displayName(AppLanguage::system), "System");
    EXPECT_EQ(displayName(AppLanguage::zhHans), "简体中文");  // never translated
    EXPECT_EQ(displayName(AppLanguage::fr), "Français");
    L10n::install(std::function<L10n()>{});  // none installed
    EXPECT_EQ(displayName(AppLanguage::system), "跟随系统");
    EXPECT_EQ(languageCode(AppLanguage::zhHans), "zh-Hans");
    EXPECT_EQ(languageCode(AppLanguage::es), "es");
}

// ---- Formatting ----

TEST(Format, Examples) {
    struct Case {
        // A plain function pointer, so each row can name its formatter. Format::human also takes
        // an L10n, so its rows wrap it in a lambda without captures, which converts to this type.
        std::string (*format)(double);
        double seconds;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clock and minutes round up to whole seconds, while elapsed and human round down: 59.2 shows
    // as 01:00 on the clock, but 59.99 elapsed is 0:59. minutes rounds up first and then drops the
    // remainder, so 59.1 becomes 60 and "1m", while 119 is still "1m". Negative input counts as 0.
    // Huge input is capped at 1e15 seconds, which is 16666666666666 minutes and 40 seconds.
    const std::vector<Case> cases{
        {Format::clock, 59.2, "01:00"},
        {Format::clock, 0, "00:00"},
        {Format::clock, 3600, "60:00"},
        {Format::clock, 6000, "100:00"},
        {Format::clock, -5, "00:00"},
        {Format::clock, -0.5, "00:00"},
        {Format::clock, 0.001, "00:01"},
        {Format::elapsed, 65.9, "1:05"},
        {Format::elapsed, 600, "10:00"},
        {Format::elapsed, -5, "0:00"},
        {Format::elapsed, 59.99, "0:59"},
        {Format::minutes, 59, "59s"},
        {Format::minutes, 60, "1m"},
        {Format::minutes, 119, "1m"},
        {Format::minutes, 3600, "60m"},
        {Format::minutes, 0, "0s"},
        {Format::minutes, 59.1, "1m"},
        {Format::minutes, -3, "0s"},
        {[](double s) { return Format::human(s); }, 45, "45 秒"},
        {[](double s) { return Format::human(s); }, 150, "2 分钟"},
        {[](double s) { return Format::human(s); }, 3725, "1 小时 2 分"},
        {[](double s) { return Format::human(s); }, 3600, "1 小时 0 分"},
        {[](double s) { return Format::human(s); }, 0.9, "0 秒"},
        {[](double s) { return Format::human(s); }, -10, "0 秒"},
        // Not-a-number counts as nothing; huge values are pinned, never undefined.
        {Format::clock, nan, "00:00"},
        {Format::elapsed, nan, "0:00"},
        {Format::minutes, nan, "0s"},
        {Format::clock, -inf, "00:00"},
        {Format::minutes, -1e300, "0s"},
        {Format::clock, inf, "16666666666666:40"},
        {Format::elapsed, 1e300, "16666666666666:40"},
        {Format::minutes, inf, "16666666666666m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.seconds), c.expected) << c.seconds;
    }
    // Only requires that human copes with infinity and returns some text; the exact wording is
    // left open.
    EXPECT_FALSE(Format::human(inf).empty());
}

// ---- Day key ----

TEST(DayKey, LastSecondAndFirstSecondOfLocalDay) {
    // 2026-03-14 23:59:59 at UTC+8 is 15:59:59 UTC.
    const TimePoint lastSecond = 1'773'503'999.0;
    ManualClock clock(lastSecond, 8 * 3600);
    // The day is computed from the time shifted by the clock's offset, with fractions rounded
    // down: 0.999 past the last second is still the 14th, and one full second later is the 15th.
    EXPECT_EQ(DayKey::of(clock, lastSecond), "2026-03-14");
    EXPECT_EQ(DayKey::of(clock, lastSecond + 0.999), "2026-03-14");
    EXPECT_EQ(DayKey::of(clock, lastSecond + 1), "2026-03-15");
    EXPECT_EQ(DayKey::today(clock), "2026-03-14");
}

// The offset is read on each call, so one moment can belong to different days: 02:00 UTC is 21:00
// on the 13th at UTC-5, and 16:00 on the 14th at UTC+14.
TEST(DayKey, FollowsTimeZoneChange) {
    const TimePoint moment = 1'773'453'600.0;  // 2026-03-14 02:00 UTC
    ManualClock clock(moment, 0);
    EXPECT_EQ(DayKey::of(clock, moment), "2026-03-14");
    clock.setUtcOffset(-5 * 3600);  // travelled west: still the evening before
    EXPECT_EQ(DayKey::of(clock, moment), "2026-03-13");
    clock.setUtcOffset(14 * 3600);
    EXPECT_EQ(DayKey::of(clock, moment), "2026-03-14");
}

TEST(DayKey, PadsYearMonthAndDay) {
    // A moment far before 1970 is negative, so this also checks that the date calculation works
    // below zero.
    const TimePoint moment = -30'610'224'000.0;  // 1000-01-01 00:00 UTC
    ManualClock clock(moment, 0);
    EXPECT_EQ(DayKey::of(clock, moment), "1000-01-01");
    // 31 + 8 = 39 days after 1970-01-01: the first 31 reach 1 February and 8 more reach the 9th,
    // so month and day both need a leading zero.
    EXPECT_EQ(DayKey::of(clock, 86400.0 * 31 + 8 * 86400), "1970-02-09");
}

}  // namespace

// Paths in a message break at their separators, never inside a name or a number; the rest
// of the text is left as it is.
TEST(Format, PathsBreakAtTheirSeparators) {
    const std::string z = "\u200B";
    const std::pair<std::string, std::string> cases[] = {
        {"~/.config/a.v1 was kept", "~/" + z + "." + z + "config/" + z + "a." + z + "v1 was kept"},
        {"kept as x.unreadable-20270103T003836 (no slash)",
         "kept as x.unreadable-20270103T003836 (no slash)"},
        {"/tmp/a-b_c", "/" + z + "tmp/" + z + "a-" + z + "b_" + z + "c"},
        {"ends with /", "ends with /"},
        {"配置文件 ~/.config/x 无法读取",
         "配置文件 ~/" + z + "." + z + "config/" + z + "x 无法读取"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Format::breakablePaths(in), out) << in;
}
