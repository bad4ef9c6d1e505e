/*
 * Checks how the settings record is written, read back, repaired and stored. The decoding tests
 * feed JSON text to decodeConfig() and expect an unusable member to take its default, while text
 * that is no JSON object fails as a whole. The work-hours tests turn civil dates into moments and
 * ask whether these fall in a period. The store tests run AppSettings over a memory store and over
 * files in a temporary folder, and the last test covers the folders derived from the environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "config/AppConfig.h"
#include "config/AppSettings.h"
#include "config/Paths.h"
#include "runtime/Calendar.h"

using namespace davezor;
using nlohmann::json;

namespace {

// Reports a failed decode with its text, then hands back a default record so that the calling test
// can go on without touching an empty optional.
AppConfig decodeOrFail(const std::string& text) {
    auto c = decodeConfig(text);
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(AppConfig{});
}

TEST(ConfigJson, WritesEveryMemberInDeclarationOrder) {
    const std::string text = encodeConfig(AppConfig{});
    // ordered_json keeps the members as they stand in the text; plain json would sort the keys and
    // hide a wrong order.
    const auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    // ASSERT rather than EXPECT, because the fixed indexes below need a list of this length.
    ASSERT_EQ(keys.size(), 67u);  // 68 fields, customImagePath omitted while none
    EXPECT_EQ(keys.front(), "isEnabled");
    EXPECT_EQ(keys[33], "imageDimming");  // right after gradientID when there is no picture
    // The two later members come after every older one.
    EXPECT_EQ(keys[64], "breakEndScript");
    EXPECT_EQ(keys[65], "naturalBreakEnabled");
    EXPECT_EQ(keys.back(), "doNotDisturbMode");
    // These two searches run over the whole text, so they also rely on the default strings holding
    // neither sequence.
    EXPECT_EQ(text.find(": "), std::string::npos);  // compact
    EXPECT_EQ(text.find(", "), std::string::npos);
    EXPECT_EQ(text.find("customImagePath"), std::string::npos);

    AppConfig withPicture;
    withPicture.customImagePath = "/home/u/pic.png";
    const auto j2 = nlohmann::ordered_json::parse(encodeConfig(withPicture));
    std::vector<std::string> keys2;
    for (const auto& [k, v] : j2.items()) keys2.push_back(k);
    // The picture path takes index 33 and pushes imageDimming one place back, so its place in the
    // order is fixed even though it is often left out.
    EXPECT_EQ(keys2[33], "customImagePath");
}

// Compares whole records with ==. The values include ones that a careless decoder would lose: a
// very short duration, a path with a space, non-ASCII text, and an empty message list that must
// not turn back into the default messages.
TEST(ConfigJson, RoundTripKeepsEveryField) {
    AppConfig c;
    c.isEnabled = false;
    c.menuBarStyle = MenuBarStyle::iconOnly;
    c.language = AppLanguage::ja;
    c.focusSeconds = 5;
    c.savedRhythms.push_back(Rhythm{"custom-X", "我的", 600, 30, 120, 2, "star", true});
    c.customImagePath = "/tmp/a b.png";
    c.imageDimming = 0.25;
    c.messages = {};
    c.pauseApps = {{"org.videolan.VLC", "VLC", DeepFocusMode::open}};
    c.workDays = {1, 7};
    c.breakEndAutomation = AutomationKind::shortcut;
    c.breakEndScript = "notify-done";
    c.naturalBreakEnabled = false;
    c.doNotDisturbMode = DoNotDisturbMode::pause;
    EXPECT_EQ(decodeConfig(encodeConfig(c)), c);
}

TEST(ConfigJson, RecordStoredBeforeTheAwayAndDoNotDisturbMembersDecodesWithTheirDefaults) {
    // A record as an older version wrote it: every member up to breakEndScript, no more.
    AppConfig old;
    old.focusSeconds = 1500;
    old.pauseWhenIdle = false;
    old.breakEndScript = "notify-done";
    auto j = nlohmann::ordered_json::parse(encodeConfig(old));
    j.erase("naturalBreakEnabled");
    j.erase("doNotDisturbMode");
    // Makes sure the shortened record really ends where the older one did; a member added later
    // without an erase above would be noticed here.
    ASSERT_EQ((--j.end()).key(), "breakEndScript");
    const AppConfig c = decodeOrFail(j.dump());
    EXPECT_TRUE(c.naturalBreakEnabled);
    EXPECT_EQ(c.doNotDisturbMode, DoNotDisturbMode::quiet);
    // Holds because `old` never changed the two erased members, so their defaults are equal to
    // what it had.
    EXPECT_EQ(c, old);  // everything it did store is kept

    // Written again, it gains the two members at the end and keeps the order before them.
    const auto rewritten = nlohmann::ordered_json::parse(encodeConfig(c));
    // Walks the new record in step with the shortened one. After the loop `it` stands on the first
    // member the old record lacked.
    auto it = rewritten.begin();
    for (const auto& [k, v] : j.items()) {
        ASSERT_EQ(it.key(), k);
        ++it;
    }
    EXPECT_EQ(it.key(), "naturalBreakEnabled");
    EXPECT_EQ((++it).key(), "doNotDisturbMode");

    // Raw values are matched by exact case, so "Pause" gives the default quiet, as does the number
    // 3. The string "no" is not a boolean and leaves naturalBreakEnabled at true.
    const std::vector<std::pair<const char*, DoNotDisturbMode>> modes = {
        {R"({"doNotDisturbMode":"pause","naturalBreakEnabled":false})", DoNotDisturbMode::pause},
        {R"({"doNotDisturbMode":"ignore"})", DoNotDisturbMode::ignore},
        {R"({"doNotDisturbMode":"Pause","naturalBreakEnabled":"no"})", DoNotDisturbMode::quiet},
        {R"({"doNotDisturbMode":3})", DoNotDisturbMode::quiet},
    };
    for (const auto& [text, mode] : modes) {
        const AppConfig d = decodeOrFail(text);
        EXPECT_EQ(d.doNotDisturbMode, mode) << text;
        // The expected value is read off the input: only the first row contains the word false,
        // and the other rows must come out as true.
        EXPECT_EQ(d.naturalBreakEnabled, std::string(text).find("false") == std::string::npos)
            << text;
    }
}

// One row of the decoding table: the name labels a failure, the JSON text is decoded, and the
// check looks at the resulting record.
struct DecodeCase {
    const char* name;
    const char* json;
    std::function<void(const AppConfig&)> check;
};

// Each row spoils or omits some members and checks what they become. A wrong type or an unknown
// raw value costs only that member, so valid neighbours in the same object must keep their stored
// values.
TEST(ConfigJson, TolerantMemberByMember) {
    const std::vector<DecodeCase> cases = {
        {"empty object", "{}", [](const AppConfig& c) { EXPECT_EQ(c, AppConfig{}); }},
        {"digits in a string", R"({"focusSeconds":"900"})",
         [](const AppConfig& c) { EXPECT_EQ(c, AppConfig{}); }},
        {"unknown reminder style", R"({"reminderStyle":"loud","breakSeconds":30})",
         [](const AppConfig& c) {
             // The unknown style falls back to both, while the valid breakSeconds beside it is
             // kept.
             EXPECT_EQ(c.reminderStyle, ReminderStyle::both);
             EXPECT_EQ(c.breakSeconds, 30);
         }},
        {"language not in the table", R"({"language":"zh-Hant"})",
         [](const AppConfig& c) { EXPECT_EQ(c.language, AppLanguage::system); }},
        {"wrong case", R"({"menuBarStyle":"Minimal","skipDifficulty":"HARDCORE"})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.menuBarStyle, MenuBarStyle::full);
             EXPECT_EQ(c.skipDifficulty, SkipDifficulty::balanced);
         }},
        {"empty messages stay empty", R"({"messages":[]})",
         [](const AppConfig& c) { EXPECT_TRUE(c.messages.empty()); }},
        {"mixed messages fall back", R"({"messages":["a",1]})",
         [](const AppConfig& c) { EXPECT_EQ(c.messages, defaultMessages()); }},
        {"null path is none", R"({"customImagePath":null})",
         [](const AppConfig& c) { EXPECT_FALSE(c.customImagePath); }},
        {"pause app with only an id", R"({"pauseApps":[{"id":"mpv"}]})",
         [](const AppConfig& c) {
             // ASSERT leaves only this lambda, which is enough to avoid indexing an empty list.
             // The missing name is taken from the id, and the missing mode becomes foreground.
             ASSERT_EQ(c.pauseApps.size(), 1u);
             EXPECT_EQ(c.pauseApps[0], (PauseApp{"mpv", "mpv", DeepFocusMode::foreground}));
         }},
        {"non-object pause app drops the list", R"({"pauseApps":[{"id":"a"},3]})",
         [](const AppConfig& c) { EXPECT_TRUE(c.pauseApps.empty()); }},
        {"rhythm with id and name only", R"({"savedRhythms":[{"id":"r1","name":"n"}]})",
         [](const AppConfig& c) {
             // An element with only its id and name is accepted, and the remaining members are
             // filled in one by one.
             ASSERT_EQ(c.savedRhythms.size(), 1u);
             EXPECT_EQ(c.savedRhythms[0], (Rhythm{"r1", "n", 1200, 20, 0, 0, "star", true}));
         }},
        {"huge numbers are kept; beyond 64 bits is unusable",
         R"({"focusSeconds":-40,"breakSeconds":9223372036854775807,"longBreakSeconds":18446744073709551615,"cooldownSeconds":1e300})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.focusSeconds, 1200);  // not a usable duration
             // 9223372036854775807 is the largest signed 64-bit value and is kept as it is.
             // 18446744073709551615 fits only an unsigned integer, so longBreakSeconds below takes
             // its default of 300.
             EXPECT_EQ(c.breakSeconds, INT64_MAX);
             EXPECT_EQ(c.longBreakSeconds, 300);
             EXPECT_EQ(c.cooldownSeconds, 60);
         }},
        {"durations of zero or less take their defaults; short positive ones stay",
         R"({"focusSeconds":0,"breakSeconds":-1,"idleThresholdSeconds":-120,"postureIntervalMinutes":0,"cooldownSeconds":-5,"headsUpLeadSeconds":1,"longBreakSeconds":2})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.focusSeconds, 1200);
             EXPECT_EQ(c.breakSeconds, 20);
             EXPECT_EQ(c.idleThresholdSeconds, 120);
             EXPECT_EQ(c.postureIntervalMinutes, 30);
             // The cool-down differs from the other durations: -5 gives the default 60, but zero
             // is accepted, as the next row shows.
             EXPECT_EQ(c.cooldownSeconds, 60);
             EXPECT_EQ(c.headsUpLeadSeconds, 1);
             EXPECT_EQ(c.longBreakSeconds, 2);
         }},
        {"a cool-down of zero is a choice", R"({"cooldownSeconds":0})",
         [](const AppConfig& c) { EXPECT_EQ(c.cooldownSeconds, 0); }},
        {"fraction where an integer is expected", R"({"idleThresholdSeconds":30.5})",
         [](const AppConfig& c) { EXPECT_EQ(c.idleThresholdSeconds, 120); }},
        {"whole numbers written with a fraction or an exponent are integers",
         R"({"focusSeconds":1500.0,"breakSeconds":1.5e3,"longBreakSeconds":6E2,"workDays":[2.0,3]})",
         [](const AppConfig& c) {
             // What counts is the value and not the spelling: 1.5e3 is 1500 and 6E2 is 600, also
             // inside a list, where 2.0 becomes 2. By contrast 30.5 in the row above has no whole
             // value and is refused.
             EXPECT_EQ(c.focusSeconds, 1500);
             EXPECT_EQ(c.breakSeconds, 1500);
             EXPECT_EQ(c.longBreakSeconds, 600);
             EXPECT_EQ(c.workDays, (std::vector<std::int64_t>{2, 3}));
         }},
        {"a whole number just past 64 bits is unusable", R"({"breakSeconds":9.3e18})",
         [](const AppConfig& c) { EXPECT_EQ(c.breakSeconds, 20); }},
        {"integer dimming is a number", R"({"imageDimming":0})",
         [](const AppConfig& c) { EXPECT_EQ(c.imageDimming, 0.0); }},
        {"one bad list element", R"({"workDays":[2,"3"],"postponeMinutes":[2]})",
         [](const AppConfig& c) {
             // A list is taken whole or not at all. The string "3" makes workDays fall back to its
             // default, days 2 to 6, while the sound postponeMinutes is kept.
             EXPECT_EQ(c.workDays, (std::vector<std::int64_t>{2, 3, 4, 5, 6}));
             EXPECT_EQ(c.postponeMinutes, (std::vector<std::int64_t>{2}));
         }},
        {"unknown members ignored", R"({"future":{"x":[1,2]},"isEnabled":false})",
         [](const AppConfig& c) { EXPECT_FALSE(c.isEnabled); }},
    };
    for (const auto& tc : cases) {
        // Adds the row's name to each failure message, since the checks themselves do not say
        // which row they belong to.
        SCOPED_TRACE(tc.name);
        tc.check(decodeOrFail(tc.json));
    }
}

TEST(ConfigJson, NonObjectsFailAsAWhole) {
    // Covers other JSON types, the empty text, truncated and malformed text, and an object that is
    // complete but has bytes in a string that are not UTF-8. None of them may yield a default
    // record, because the caller has to tell them from a readable one.
    for (const char* bad : {"[]", "[{}]", "\"text\"", "42", "null", "", "{\"a\":", "not json",
                            "{\"messages\":[\"\xff\xfe\"]}"}) {
        EXPECT_FALSE(decodeConfig(bad).has_value()) << bad;
    }
}

// The JSON library's dump() throws on invalid UTF-8 by default, so one bad byte in a script could
// keep the whole record from being saved. The test asks only that the text can be decoded again,
// not what becomes of the byte.
TEST(ConfigJson, InvalidUtf8InARecordStillEncodes) {
    AppConfig c;
    c.breakStartScript = "echo \xff";
    const std::string text = encodeConfig(c);
    ASSERT_TRUE(decodeConfig(text).has_value());
}

TEST(ConfigOptions, RawStringsAndCases) {
    EXPECT_EQ(rawValue(AppLanguage::zhHans), "zh-Hans");
    EXPECT_EQ(allCases<AppLanguage>().size(), 7u);
    EXPECT_EQ(fromRaw<DeepFocusMode>("foregroundFullscreen"), DeepFocusMode::foregroundFullscreen);
    // Raw values are case-sensitive, and an unknown one gives an empty result rather than some
    // default case.
    EXPECT_FALSE(fromRaw<AutomationKind>("Off"));
    EXPECT_TRUE(showsCard(ReminderStyle::both));
    EXPECT_FALSE(showsCard(ReminderStyle::dim));
    EXPECT_TRUE(showsDim(ReminderStyle::dim));
    EXPECT_FALSE(showsDim(ReminderStyle::headsUp));
}

// With a duplicate id the earlier entry decides, so "a" is open and not foregroundFullscreen. An
// id that is not in the list gets foreground.
TEST(ConfigPauseApps, ModeByIdTakesFirstMatch) {
    AppConfig c;
    c.pauseApps = {{"a", "A", DeepFocusMode::open},
                   {"a", "A2", DeepFocusMode::foregroundFullscreen}};
    EXPECT_EQ(c.pauseModeFor("a"), DeepFocusMode::open);
    EXPECT_EQ(c.pauseModeFor("b"), DeepFocusMode::foreground);
}

// Local moment helper: a UTC offset of +8 h and a civil date/time.
TimePoint at(int year, int month, int day, int hour, int minute, std::int64_t offset) {
    // The civil time is local, so the offset is taken off to reach UTC: 09:00 with an offset of
    // 28800 seconds is 01:00 UTC.
    return static_cast<double>(calendar::daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                               minute * 60 - offset);
}

TEST(WorkHours, DaytimeOvernightAndFullDayPeriods) {
    constexpr std::int64_t tz = 8 * 3600;
    // 2026-12-14 is a Monday, 2026-12-18 a Friday, 2026-12-19 a Saturday.
    struct Case {
        // Minutes after local midnight: 540 is 09:00, 1080 is 18:00, 1320 is 22:00 and 360 is
        // 06:00.
        std::int64_t start, end;
        // Weekday numbers start with Sunday as 1, so {2, 3, 4, 5, 6} is Monday to Friday and {6}
        // is Friday alone.
        std::vector<std::int64_t> days;
        // The day of the month in December 2026, not a weekday number.
        int day, hour, minute;
        bool expected;
    };
    // The start minute is inside the period and the end minute outside: 17:59 counts, 18:00 does
    // not. A period past midnight belongs to the day it began, so with Friday chosen Saturday
    // 02:00 is inside but Friday 02:00 is not. An equal start and end mean 24 hours: Monday 09:00
    // runs on to Tuesday 08:00, and Tuesday 10:00 is outside.
    const std::vector<Case> cases = {
        {540, 1080, {2, 3, 4, 5, 6}, 14, 8, 59, false},
        {540, 1080, {2, 3, 4, 5, 6}, 14, 9, 0, true},
        {540, 1080, {2, 3, 4, 5, 6}, 14, 17, 59, true},
        {540, 1080, {2, 3, 4, 5, 6}, 14, 18, 0, false},
        {540, 1080, {2, 3, 4, 5, 6}, 19, 10, 0, false},
        {1320, 360, {6}, 18, 23, 0, true},
        {1320, 360, {6}, 19, 2, 0, true},
        {1320, 360, {6}, 18, 2, 0, false},
        {1320, 360, {6}, 18, 12, 0, false},
        {540, 540, {2}, 14, 10, 0, true},
        {540, 540, {2}, 15, 8, 0, true},
        {540, 540, {2}, 15, 10, 0, false},
        {1320, 360, {1}, 14, 3, 0, true},  // Monday early morning belongs to Sunday
    };
    for (const auto& tc : cases) {
        AppConfig c;
        c.workHoursEnabled = true;
        c.workStartMinute = tc.start;
        c.workEndMinute = tc.end;
        c.workDays = tc.days;
        EXPECT_EQ(c.isWithinWorkHours(at(2026, 12, tc.day, tc.hour, tc.minute, tz), tz),
                  tc.expected)
            << tc.start << "-" << tc.end << " day " << tc.day << " " << tc.hour << ":" << tc.minute;
    }
    // workHoursEnabled is left at its default here. The answer is then true at any time, even with
    // no work days and a start minute beyond the end of a day.
    AppConfig off;
    off.workDays = {};
    off.workStartMinute = 5000;
    EXPECT_TRUE(off.isWithinWorkHours(at(2026, 12, 19, 3, 0, tz), tz));
}

TEST(WorkHours, UsesTheClocksTimeZone) {
    AppConfig c;
    c.workHoursEnabled = true;
    // The moment stays the same for both checks and only the clock's offset changes: 09:30 UTC on
    // Monday is 23:30 on Sunday at ten hours behind.
    const TimePoint nineUtcMonday = at(2026, 12, 14, 9, 30, 0);
    ManualClock clock(nineUtcMonday, 0);
    EXPECT_TRUE(c.isWithinWorkHours(nineUtcMonday, clock));
    clock.setUtcOffset(-10 * 3600);  // Hawaii: still Sunday night
    EXPECT_FALSE(c.isWithinWorkHours(nineUtcMonday, clock));
}

TEST(AppSettings, LoadsFreshRecordFromNothingOrGarbageAndLeavesTheStoredValue) {
    // Three starting points: nothing stored, valid JSON of the wrong type, and raw bytes. The last
    // one is given its length of 9 because it begins with a NUL, which would otherwise end the
    // string at once.
    for (std::optional<std::string> stored :
         {std::optional<std::string>{}, std::optional<std::string>{"[1,2]"},
          std::optional<std::string>{std::string("\x00\x01garbage", 9)}}) {
        MemoryDefaultsStore store;
        if (stored) store.setData(AppSettings::storageKey, *stored);
        // This moment is 2026-12-13 19:13:00 UTC, which gives the time stamp in the key of the
        // copy below.
        ManualClock clock(1'797'189'180.0);
        AppSettings settings(store, &clock);
        EXPECT_EQ(settings.config(), AppConfig{});
        // Loading alone must not write over the stored value, even when that value could not be
        // read.
        EXPECT_EQ(store.data(AppSettings::storageKey), stored);
        // Only a damaged value is copied aside, at once.
        const auto kept = store.data(std::string(AppSettings::storageKey) +
                                     ".unreadable-20261213T191300");
        // One comparison serves all three rounds: with nothing stored both sides are empty,
        // otherwise the copy must match the damaged value byte for byte.
        EXPECT_EQ(kept, stored);
    }
}

TEST(AppSettings, RepairsPartialRecordOnPersist) {
    MemoryDefaultsStore store;
    store.setData(AppSettings::storageKey, R"({"focusSeconds":600,"blinkIntervalMinutes":"x"})");
    AppSettings settings(store);
    EXPECT_EQ(settings.config().focusSeconds, 600);
    EXPECT_EQ(settings.config().blinkIntervalMinutes, 15);
    // Persisting writes the whole record from memory, so the unusable interval is replaced by 15
    // in the store and the members that were absent are added.
    ASSERT_TRUE(settings.persist());
    const auto j = json::parse(*store.data(AppSettings::storageKey));
    EXPECT_EQ(j.size(), 67u);  // every member but the unset picture path
    EXPECT_EQ(j["focusSeconds"], 600);
    EXPECT_EQ(j["blinkIntervalMinutes"], 15);
}

TEST(AppSettings, UpdateNotifiesOnceAndWritesOnceEvenWithoutChange) {
    MemoryDefaultsStore store;
    AppSettings settings(store);
    std::vector<std::int64_t> seen;
    int willChange = 0;
    auto w = settings.objectWillChange.connect([&] { ++willChange; });
    // Subscribing calls back at once with the current record, which is why 1200 is already in
    // `seen` before the first update.
    auto s = settings.subscribe([&](const AppConfig& c) {
        seen.push_back(c.focusSeconds);
        // A subscriber reading the store inside the notification sees the old record.
        EXPECT_EQ(settings.config().focusSeconds, 1200);
    });
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1200}));
    settings.update([](AppConfig&) {});
    // The count of 1 also shows that constructing the settings and subscribing wrote nothing.
    EXPECT_EQ(store.writeCount(), 1);
    EXPECT_EQ(willChange, 1);
    settings.update([](AppConfig& c) { c.focusSeconds = 900; });
    // The second 1200 comes from the update that changed nothing: it notifies and writes like any
    // other.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1200, 1200, 900}));
    EXPECT_EQ(settings.config().focusSeconds, 900);
    EXPECT_EQ(decodeConfig(*store.data(AppSettings::storageKey))->focusSeconds, 900);
}

TEST(AppSettings, FailedWriteKeepsRecordInMemory) {
    MemoryDefaultsStore store;
    AppSettings settings(store);
    store.setFailWrites(true);
    settings.update([](AppConfig& c) { c.breakSeconds = 45; });
    // The change stays in effect for the running program although the store refused it and still
    // holds nothing.
    EXPECT_EQ(settings.config().breakSeconds, 45);
    EXPECT_FALSE(store.data(AppSettings::storageKey));
}

// A temporary path for one test, removed with its contents when the object goes. The folder itself
// is not created here; the store under test does that. Declare it before the store that uses it,
// so that it is destroyed after that store.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("davezor-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        // Clears what an earlier run with the same process id may have left behind.
        std::filesystem::remove_all(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

TEST(FileDefaultsStore, PrivateAtomicFilesPerKey) {
    TempDir dir;
    const auto folder = dir.path() / "com.davezor.menubar";
    FileDefaultsStore store(folder.string());
    EXPECT_FALSE(store.data("k"));
    // The explicit length keeps the NUL and the byte after it; a plain literal would pass only
    // "a".
    ASSERT_TRUE(store.setData("k", std::string("a\0b", 3)));
    ASSERT_TRUE(store.setData("k", "second"));
    EXPECT_EQ(store.data("k"), "second");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask leaves just the permission bits, since st_mode also holds the file type. The folder
    // and the file must be open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "k").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    store.remove("k");
    EXPECT_FALSE(store.data("k"));
}

TEST(FileDefaultsStore, KeysCannotEscapeTheFolder) {
    TempDir dir;
    // The store gets a subfolder, so a key that climbed one level would land inside the temporary
    // folder, where the last check looks and the clean-up still reaches it.
    FileDefaultsStore store((dir.path() / "d").string());
    EXPECT_FALSE(store.setData("../escape", "x"));
    EXPECT_FALSE(store.setData("..", "x"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
}

TEST(FileDefaultsStore, UnwritableFolderFailsWithoutLosingOldValue) {
    // Root could write to the folder whatever its mode, and the refusal expected below would not
    // happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    TempDir dir;
    FileDefaultsStore store(dir.path().string());
    ASSERT_TRUE(store.setData("k", "old"));
    ::chmod(dir.path().c_str(), 0500);
    // Mode 0500 stops new entries in the folder but leaves the existing file writable. The
    // expected failure therefore means that setData() needs to create something in the folder
    // rather than writing over the old file in place.
    EXPECT_FALSE(store.setData("k", "new"));
    ::chmod(dir.path().c_str(), 0700);
    // The folder's mode is restored before this check, which also lets the clean-up delete its
    // contents.
    EXPECT_EQ(store.data("k"), "old");
}

TEST(AppSettings, EndToEndWithFileStore) {
    TempDir dir;
    FileDefaultsStore store(dir.path().string());
    {
        // The inner scope ends this object before the second one loads, so the theme can reach it
        // only through the file. No call to persist() is needed, because update() writes by
        // itself.
        AppSettings settings(store);
        settings.update([](AppConfig& c) { c.themeID = "ocean"; });
    }
    AppSettings again(store);
    EXPECT_EQ(again.config().themeID, "ocean");
}

}  // namespace

namespace {

TEST(Paths, FollowXdgAndIgnoreRelativeValues) {
    const auto p = davezor::Paths::fromEnvironment(
        davezor::fixedEnvironment({{"HOME", "/home/ann/"}, {"XDG_CONFIG_HOME", "relative/cfg"}}),
        "/fallback");
    // The relative XDG_CONFIG_HOME is passed over in favour of .config under the home folder, and
    // the trailing slash of HOME does not lead to a double one.
    EXPECT_EQ(p.defaultsFolder(), "/home/ann/.config/com.davezor.menubar");
    EXPECT_EQ(p.applicationSupportFolder(), "/home/ann/.local/share/com.davezor.menubar");
    EXPECT_EQ(p.abbreviated("/home/ann/.config/autostart/x.desktop"), "~/.config/autostart/x.desktop");
    // The home folder is matched as a whole path component: /home/annie begins with the same
    // letters as /home/ann but must not be shortened.
    EXPECT_EQ(p.abbreviated("/home/annie/x"), "/home/annie/x");
    const auto q = davezor::Paths::fromEnvironment(
        davezor::fixedEnvironment({{"XDG_DATA_HOME", "/data"}}), "/fallback");
    // Without HOME the second argument serves as the home folder, while an absolute XDG_DATA_HOME
    // is used as given.
    EXPECT_EQ(q.home, "/fallback");
    EXPECT_EQ(q.applicationSupportFolder(), "/data/com.davezor.menubar");
}

}  // namespace
