// The user's files against the real file store: what cannot be read is left alone, what is
// damaged is copied aside before it is replaced, links stay links, folders keep their modes,
// and every failure is told once.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsStorage.h"
#include "app/StorageNotices.h"
#include "config/AppSettings.h"
#include "config/DefaultsStore.h"
#include "config/StoredJson.h"
#include "fakes/FakeWindowControllers.h"
#include "fakes/RecordingSystemLog.h"
#include "runtime/Calendar.h"
#include "runtime/VirtualScheduler.h"
#include "stats/StatsStore.h"

using namespace davezor;
namespace fs = std::filesystem;

namespace {

// A key is also the name of its file inside the store's folder, which is why paths can be built
// from it below.
constexpr const char* kStats = "com.davezor.stats.v1";
constexpr const char* kConfig = "com.davezor.config.v1";
// 2026-12-13 19:13:00 UTC, in a UTC clock: copies are stamped 20261213T191300.
constexpr TimePoint kNow = 1'797'189'180.0;

// Owns a uniquely named temporary folder and deletes it at the end of its scope. If the folder
// cannot be created, the path stays empty and the destructor does nothing. Copying is disabled
// because two owners would both delete the same tree.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "davezor-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        if (path_.empty()) return;
        std::error_code ec;
        // Modes set by a test must not keep the cleanup out.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // chmod follows links, so links are passed over; otherwise the mode of a file outside
            // the folder could change. A directory is opened up before the iterator steps into it,
            // so one that a test had closed can still be emptied.
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0700);
        }
        // Failures go into ec, because an exception must not leave a destructor.
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The substitute text matches no expected content, so an absent or unreadable file fails a
// comparison without ending the test in an exception.
std::string fileText(const std::string& path) {
    return readFile(path).value_or("<unreadable>");
}

// Writes directly, past the store, so that a test can plant any bytes it likes. An existing file
// is emptied first.
void putFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// lstat looks at the entry itself and not through a link. A path that does not exist gives -1,
// which equals no mode.
int modeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The focus time goes into both the day and the total, so the total alone tells whether a store
// loaded this record or started empty.
std::string validStats(double focus) {
    StatsStore::Snapshot s;
    s.today.dayKey = "2026-12-13";
    s.today.focusSeconds = focus;
    s.totalFocusSeconds = focus;
    s.today.breaksCompleted = 3;
    s.totalBreaksCompleted = 3;
    return *StatsStore::encode(s);
}

// All three fields must match: the right path with another errno counts as not reported.
bool hasProblem(const StorageProblems& problems, StorageAction action, const std::string& path,
                int error) {
    for (const auto& p : problems.all()) {
        if (p.action == action && p.path == path && p.error == error) return true;
    }
    return false;
}

// Runs `body` as an unprivileged user, so that permission cases test what a user sees even
// when the suite runs as root. `body` answers "" or what went wrong.
std::string asUser(const std::function<std::string()>& body) {
    // Root bypasses the permission bits these cases rely on. Any other user can run the body right
    // here.
    if (::geteuid() != 0) return body();
    // A check that fails in a forked child is recorded only in the child's memory and never
    // reaches the parent, so the verdict travels back as text through this pipe.
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    // The child leaves through _exit, which skips exit handlers and the destructors of static
    // objects. Those belong to the parent, which is still running the suite.
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // The order matters: groups are dropped first and the user id last, because after setuid
        // the process no longer has the right to change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            result = "SKIP";
        } else {
            result = body();
        }
        (void)!::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own writing end, so read returns 0 once the child is gone. Reading
    // comes before waitpid because a child blocked on a full pipe would never exit.
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, and without this check the empty text
    // would pass for success.
    if (!WIFEXITED(status)) return "the user's process crashed";
    return out;
}

// Returns from the enclosing function with the condition's own text, so it fits only functions
// that return a string. The do-while wrapper makes it behave as one statement, even under an if
// without braces.
#define CHECK_OR_SAY(cond)                                \
    do {                                                  \
        if (!(cond)) return std::string("failed: " #cond); \
    } while (0)

// --- permission cases, each as a user ---

struct PermissionCase {
    // run gives an empty string for success and otherwise the condition that failed, so it works
    // the same in this process and in a forked child.
    const char* name;
    std::function<std::string()> run;
};

// A record that cannot be opened is not the same as none at all: replacing it would destroy three
// days of statistics. The folder stays writable, so the file's mode alone would not stop a save
// that puts a new file under the name. The store has to remember the failed read and refuse.
std::string unreadableStatistics() {
    Folder dir;
    StorageProblems problems;
    FileDefaultsStore files(dir.path(), &problems);
    const std::string old = validStats(3 * 86400.0);
    CHECK_OR_SAY(files.setData(kStats, old));
    ::chmod((dir / kStats).c_str(), 0);
    ManualClock clock(kNow);
    {
        StatsStore stats(clock, files);
        CHECK_OR_SAY(stats.live().totalFocusSeconds == 0);  // runs on an empty day
        // Tries three ways in which a save can start: a publish, an outcome that is saved at once
        // and an explicit persist.
        stats.addFocusSeconds(5);
        stats.publish(false);
        stats.recordCompletedBreak();
        stats.persist();
    }
    CHECK_OR_SAY(hasProblem(problems, StorageAction::read, dir / kStats, EACCES));
    ::chmod((dir / kStats).c_str(), 0600);
    // The mode had to be given back first, or reading the file here would fail as well.
    CHECK_OR_SAY(fileText(dir / kStats) == old);
    CHECK_OR_SAY(files.keysWithPrefix(kStats).size() == 1);  // nothing kept aside either
    return "";
}

std::string unreadableConfiguration() {
    Folder dir;
    StorageProblems problems;
    FileDefaultsStore files(dir.path(), &problems);
    const std::string old = R"({"focusSeconds":900})";
    CHECK_OR_SAY(files.setData(kConfig, old));
    ::chmod((dir / kConfig).c_str(), 0);
    AppSettings settings(files);
    // 1200 is the default, so the 900 in the file was not seen.
    CHECK_OR_SAY(settings.config().focusSeconds == 1200);
    // Makes the settings in memory differ from the defaults, so the refusal below concerns a real
    // change.
    settings.update([](AppConfig& c) { c.breakSeconds = 30; });
    CHECK_OR_SAY(!settings.persist());
    CHECK_OR_SAY(hasProblem(problems, StorageAction::read, dir / kConfig, EACCES));
    ::chmod((dir / kConfig).c_str(), 0600);
    CHECK_OR_SAY(fileText(dir / kConfig) == old);
    return "";
}

// Here the file can be read and only replacing it fails: a folder of mode 0500 can be listed and
// entered, but no entry can be created or renamed in it. The first write must therefore come
// before the chmod.
std::string readOnlyConfigurationFolder() {
    Folder dir;
    const std::string folder = dir / "cfg";
    StorageProblems problems;
    FileDefaultsStore files(folder, &problems);
    CHECK_OR_SAY(files.setData(kConfig, R"({"focusSeconds":900})"));
    ::chmod(folder.c_str(), 0500);
    {
        AppSettings settings(files);
        CHECK_OR_SAY(settings.config().focusSeconds == 900);
        CHECK_OR_SAY(!settings.persist());
    }
    CHECK_OR_SAY(modeOf(folder) == 0500);  // reported, not repaired
    CHECK_OR_SAY(hasProblem(problems, StorageAction::write, folder + "/" + kConfig, EACCES));
    CHECK_OR_SAY(fileText(folder + "/" + kConfig) == R"({"focusSeconds":900})");
    return "";
}

// The folder exists beforehand without write permission, so the first event fails when
// events.jsonl has to be created. The failure is reported under that file's path, and the folder's
// mode stays as found.
std::string readOnlyAnalyticsFolder() {
    Folder dir;
    const std::string folder = dir / "analytics";
    ::mkdir(folder.c_str(), 0500);
    StorageProblems problems;
    AnalyticsStorage storage(folder, AnalyticsStorage::maxStorageBytes, &problems);
    storage.append(AnalyticsEvent::make("e", "user_action", kNow));
    CHECK_OR_SAY(modeOf(folder) == 0500);
    CHECK_OR_SAY(hasProblem(problems, StorageAction::write, folder + "/events.jsonl", EACCES));
    return "";
}

// The cases build their Folder inside run, after the change of user, so the unprivileged user owns
// the files and may change their modes.
TEST(StorageAsUser, UnreadableOrReadOnlyIsLeftAloneAndReported) {
    const std::vector<PermissionCase> cases{
        {"statistics of mode 000", unreadableStatistics},
        {"configuration of mode 000", unreadableConfiguration},
        {"configuration folder of mode 0500", readOnlyConfigurationFolder},
        {"analytics folder of mode 0500", readOnlyAnalyticsFolder},
    };
    for (const auto& c : cases) {
        const std::string result = asUser(c.run);
        // A skip leaves the whole test, so later cases do not run either; a process that cannot
        // change user once cannot do it for them.
        if (result == "SKIP") GTEST_SKIP() << "cannot become an unprivileged user to test " << c.name;
        EXPECT_EQ(result, "") << c.name;
    }
}

// --- damaged, unreadable and linked files, whoever runs ---

struct StoreFixture : ::testing::Test {
    // Later members take their paths and addresses from earlier ones, so the order of declaration
    // is the order of set-up. The store's own folder does not exist yet; the first write creates
    // it.
    Folder dir;
    std::string folder = dir / "com.davezor.menubar";
    StorageProblems problems;
    FileDefaultsStore files{folder, &problems};
    ManualClock clock{kNow};

    std::string at(const std::string& key) const { return folder + "/" + key; }
};

TEST_F(StoreFixture, ADirectoryInTheFilesPlaceIsLeftAloneAndReported) {
    // Reading a directory as a file fails with EISDIR even for root, so this refusal can be tested
    // without changing users.
    fs::create_directories(at(kStats));
    fs::create_directories(at(kConfig));
    {
        StatsStore stats(clock, files);
        stats.recordCompletedBreak();
        stats.persist();
        AppSettings settings(files, &clock);
        EXPECT_FALSE(settings.persist());
    }
    EXPECT_TRUE(fs::is_directory(at(kStats)));
    EXPECT_TRUE(fs::is_directory(at(kConfig)));
    EXPECT_TRUE(hasProblem(problems, StorageAction::read, at(kStats), EISDIR));
    EXPECT_TRUE(hasProblem(problems, StorageAction::read, at(kConfig), EISDIR));
    EXPECT_EQ(problems.all().size(), 2u);  // the refused saves add nothing
}

TEST_F(StoreFixture, DamagedConfigurationIsKeptAsideBeforeDefaultsReplaceIt) {
    // The bytes run through 0 to 250 over and over, zeros and invalid UTF-8 included, so the copy
    // has to be exact in binary. At 1,048,576 bytes the text is below the 4 MiB bound of the next
    // test, so it is refused for its content.
    std::string garbage(1 << 20, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 % 251);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"truncated", R"({"focusSeconds":900,"breakSec)"},
        {"an array", "[1,2,3]"},
        {"a megabyte of garbage", garbage},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        putFile(at(kConfig), bytes);
        // The clock stands still, so the cases all want the same stamped name, and removing
        // earlier copies keeps it free. The dot in the prefix leaves out the configuration itself.
        for (const auto& k : files.keysWithPrefix(std::string(kConfig) + ".")) files.remove(k);
        AppSettings settings(files, &clock);
        EXPECT_EQ(settings.config(), AppConfig{});
        // The damaged file may be replaced by now because its copy exists; without that copy this
        // save would have to be refused.
        ASSERT_TRUE(settings.persist());
        EXPECT_TRUE(decodeConfig(fileText(at(kConfig))).has_value());
        const std::string kept = std::string(kConfig) + ".unreadable-20261213T191300";
        EXPECT_EQ(fileText(at(kept)), bytes);
        EXPECT_TRUE(hasProblem(problems, StorageAction::damaged, at(kept), 0));
    }
}

// A record past what the program ever writes is not parsed: it would cost seconds and
// gigabytes. Each case is otherwise a record the program would take as it is, with a member
// it does not know.
TEST_F(StoreFixture, RecordsPastTheBoundsAreKeptAsideUnparsed) {
    // Drops the closing brace and appends one member, so the configuration becomes
    // {"focusSeconds":900,"extra":...} and stays well formed.
    auto withExtra = [](std::string record, const std::string& extra) {
        record.pop_back();  // the closing brace
        return record + ",\"extra\":" + extra + "}";
    };
    // 200 000 bytes in all, far below the size bound, so the depth alone must trip the check. A
    // parser that recurses would need a stack frame for each bracket.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    // The string's content alone is as long as a whole record may be, so the quotes and the other
    // members push it over.
    const std::string large = '"' + std::string(maxStoredRecordBytes, 'x') + '"';
    std::string many = "[0";
    // The leading 0 plus one element per turn makes maxStoredRecordValues + 1 numbers, one too
    // many even before the other members count.
    for (std::size_t i = 0; i < maxStoredRecordValues; ++i) many += ",0";
    many += "]";
    const std::string config = R"({"focusSeconds":900})";
    const std::string statistics = validStats(600);
    struct Case {
        const char* name;
        const char* key;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"configuration nested 100 000 deep", kConfig, withExtra(config, deep)},
        {"configuration past 4 MiB", kConfig, withExtra(config, large)},
        {"statistics nested 100 000 deep", kStats, withExtra(statistics, deep)},
        {"statistics past 4 MiB", kStats, withExtra(statistics, large)},
        {"statistics of too many values", kStats, withExtra(statistics, many)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& k : files.keysWithPrefix(std::string(c.key) + ".")) files.remove(k);
        putFile(at(c.key), c.bytes);
        // Going through std::string compares the characters; two plain pointers would compare
        // addresses.
        if (c.key == std::string(kConfig)) {
            AppSettings settings(files, &clock);
            // A parsed record would give 900 s of focus, so equality with the defaults shows that
            // it was refused whole.
            EXPECT_EQ(settings.config(), AppConfig{});
            ASSERT_TRUE(settings.persist());
        } else {
            StatsStore stats(clock, files);
            EXPECT_EQ(stats.live().totalFocusSeconds, 0);
            stats.persist();
        }
        const std::string kept = std::string(c.key) + ".unreadable-20261213T191300";
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
        EXPECT_TRUE(fileText(at(kept)) == c.bytes);
        EXPECT_TRUE(hasProblem(problems, StorageAction::damaged, at(kept), 0));
    }
}

// The bounds leave room for the largest statistics the program can write: thirty days and
// today of a one-minute rhythm around the clock, with a hundred applications.
TEST(StoredRecordBounds, TheLargestRealStatisticsAreWithinThem) {
    StatsStore::Snapshot s;
    auto day = [](int n) {
        StatsStore::DayRecord d;
        // The day number runs from 10 to 29, which keeps the key at its full length. Some keys
        // repeat among the thirty days, and decoding accepts that.
        d.dayKey = "2026-11-" + std::to_string(10 + n % 20);
        d.focusSeconds = 86400.123456789;
        d.breakSeconds = 1234.56789;
        // 1440 sessions of a minute fill a day, and this value takes 17 characters as text. With
        // commas, 31 days make 44 640 numbers of 18 bytes, about 800 kB.
        d.sessionLengths.assign(1440, 60.49999999999999);
        return d;
    };
    for (int i = 0; i < static_cast<int>(StatsStore::maxHistoryDays); ++i) {
        s.history.push_back(day(i));
    }
    s.today = day(31);
    for (int i = 0; i < 100; ++i) {
        const std::string id = "org.example.application-with-a-long-name-" + std::to_string(i);
        s.appUsage[id] = 12345.678901;
        s.appNames[id] = std::string(60, 'n');
    }
    const auto bytes = StatsStore::encode(s);
    ASSERT_TRUE(bytes);
    // Asking for half the bound leaves a margin in case records grow.
    EXPECT_LT(bytes->size(), maxStoredRecordBytes / 2);
    EXPECT_TRUE(withinStoredRecordBounds(*bytes));
    const auto back = StatsStore::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->history.size(), StatsStore::maxHistoryDays);
}

// Past a size no record comes near, a file is not even read into memory: it is left alone
// for the run, as an unreadable one is, and told.
TEST_F(StoreFixture, AFileTooLargeToReadIsLeftAloneAndReported) {
    // One byte over the limit is the smallest size that must be refused.
    putFile(at(kConfig), std::string(FileDefaultsStore::maxFileBytes + 1, '['));
    {
        AppSettings settings(files, &clock);
        EXPECT_EQ(settings.config(), AppConfig{});
        EXPECT_FALSE(settings.persist());
    }
    EXPECT_EQ(fs::file_size(at(kConfig)), FileDefaultsStore::maxFileBytes + 1);
    EXPECT_TRUE(hasProblem(problems, StorageAction::read, at(kConfig), EFBIG));
    // No copy is made, since nothing was read and the original stays in its place.
    EXPECT_EQ(files.keysWithPrefix(std::string(kConfig) + ".").size(), 0u);
}

// Moving a new file over the key's own name would replace the link. The store has to follow it to
// the end and replace the file found there.
TEST_F(StoreFixture, LinkedFilesStayLinksAndTheirTargetsAreReplaced) {
    const std::string elsewhere = dir / "dotfiles";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        std::string key;
        std::string linkText;   // what the link says
        std::string target;     // the file it finally names
        bool chain = false;
    };
    // A relative link is resolved from the folder that holds it, not from the working directory:
    // ../dotfiles seen from com.davezor.menubar is the dotfiles folder beside it.
    const std::vector<Case> cases{
        {"absolute link", kStats, elsewhere + "/stats.json", elsewhere + "/stats.json"},
        {"relative link", kConfig, "../dotfiles/config.json", elsewhere + "/config.json"},
        {"link to a link", "chained", elsewhere + "/hop", elsewhere + "/chained.json", true},
        {"dangling link", "dangling", elsewhere + "/new.json", elsewhere + "/new.json"},
    };
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key leads to hop and hop to chained.json, so following one step only would overwrite
        // hop.
        if (c.chain) fs::create_symlink(c.target, elsewhere + "/hop");
        // The dangling link's target does not exist until the store writes through the link.
        if (std::string(c.name) != "dangling link") putFile(c.target, "old");
        fs::create_symlink(c.linkText, at(c.key));
        ASSERT_TRUE(files.setData(c.key, "new"));
        EXPECT_TRUE(fs::is_symlink(at(c.key)));
        EXPECT_EQ(fs::read_symlink(at(c.key)).string(), c.linkText);
        EXPECT_EQ(fileText(c.target), "new");
        EXPECT_EQ(files.data(c.key), "new");
    }
    // No temporary files are left beside the targets.
    for (const auto& e : fs::directory_iterator(elsewhere)) {
        // A rename works only within one file system, so a temporary file belongs beside its
        // target, and one left behind would show here by its leading dot.
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
}

TEST_F(StoreFixture, MissingFoldersAreCreatedPrivateAndExistingOnesKeepTheirMode) {
    const std::string nested = dir / "a/b/com.davezor.menubar";
    FileDefaultsStore fresh(nested);
    ASSERT_TRUE(fresh.setData("k", "v"));
    // Both the first and the last of the new levels are checked, because private modes must not be
    // limited to the innermost folder.
    EXPECT_EQ(modeOf(dir / "a"), 0700);
    EXPECT_EQ(modeOf(nested), 0700);
    EXPECT_EQ(modeOf(nested + "/k"), 0600);

    // mkdir is subject to the process's umask, so a chmod follows to make the mode 0755 exactly.
    // The defaults store and the analytics queue then both write here and must leave it so.
    const std::string open = dir / "open";
    ::mkdir(open.c_str(), 0755);
    ::chmod(open.c_str(), 0755);
    FileDefaultsStore shared(open);
    ASSERT_TRUE(shared.setData("k", "v"));
    AnalyticsStorage queue(open);
    queue.append(AnalyticsEvent::make("e", "user_action", kNow));
    EXPECT_EQ(modeOf(open), 0755);
}

// --- kept-aside copies ---

TEST(KeptAside, OnlyTheNewestCopiesStayPerKey) {
    MemoryDefaultsStore defaults;
    ManualClock clock(kNow);
    // Five launches a minute apart each meet new damage, stamped 19:13 to 19:17, and leave the
    // clock at 19:18.
    for (int i = 0; i < 5; ++i) {
        defaults.setData(kStats, "damage " + std::to_string(i));
        StatsStore stats(clock, defaults);
        defaults.setData(kConfig, "[" + std::to_string(i) + "]");
        AppSettings settings(defaults, &clock);
        clock.advance(60);
    }
    // Two extra in one second get numbered names and still count in order.
    defaults.setData(kStats, "damage 5");
    { StatsStore stats(clock, defaults); }
    defaults.setData(kStats, "damage 6");
    { StatsStore stats(clock, defaults); }

    // Seven copies were made and three remain: damage 4 from 19:17 and the two from 19:18. The
    // name ending in -2 sorts after the plain one, so the order of names is also the order of age.
    const auto stats = defaults.keysWithPrefix(std::string(kStats) + ".unreadable-");
    EXPECT_EQ(stats, (std::vector<std::string>{kStats + std::string(".unreadable-20261213T191700"),
                                               kStats + std::string(".unreadable-20261213T191800"),
                                               kStats + std::string(".unreadable-20261213T191800-2")}));
    EXPECT_EQ(defaults.data(stats[2]), "damage 6");
    const auto configs = defaults.keysWithPrefix(std::string(kConfig) + ".unreadable-");
    // The limit applies per key: the later statistics copies pushed out no configuration copy, and
    // the newest of those is still [4].
    ASSERT_EQ(configs.size(), keptAsideCopies);
    EXPECT_EQ(defaults.data(configs.back()), "[4]");
}

TEST(KeptAside, WithoutACopyTheDamagedValueIsNotReplacedUntilOneIsMade) {
    for (const char* key : {kStats, kConfig}) {
        SCOPED_TRACE(key);
        MemoryDefaultsStore defaults;
        ManualClock clock(kNow);
        const std::string kept = std::string(key) + ".unreadable-20261213T191300";
        defaults.setData(key, "{damaged");
        // Only the copy's name fails. A write to the key itself would succeed, so nothing but the
        // store's own rule protects the damaged value.
        defaults.setFailWrites(kept, true);
        // One call acts as one launch: the object is built, changed and destroyed. The clock
        // stands still, so the second launch tries the same name for its copy.
        auto save = [&] {
            if (std::string(key) == kStats) {
                StatsStore stats(clock, defaults);
                stats.recordCompletedBreak();
                stats.persist();
            } else {
                AppSettings settings(defaults, &clock);
                settings.update([](AppConfig& c) { c.breakSeconds = 30; });
            }
        };
        save();
        EXPECT_EQ(defaults.data(key), "{damaged");
        EXPECT_FALSE(defaults.data(kept));

        defaults.setFailWrites(kept, false);  // space again: the next save goes through
        save();
        EXPECT_EQ(defaults.data(kept), "{damaged");
        // The two keys end up with different records, so the check is only that the damaged text
        // is gone.
        EXPECT_NE(defaults.data(key), "{damaged");
    }
}

// A full disk, for real, where a small file system can be mounted here.
TEST(KeptAside, FullDiskKeepsTheDamagedStatisticsInPlace) {
    Folder dir;
    const std::string mnt = dir / "small";
    fs::create_directories(mnt);
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here (" << errorText(errno)
                     << "); the copy failure is covered by the fault-injecting store";
    }
    // Declared after dir and therefore destroyed before it, so the file system is detached before
    // the folder is deleted, also when an assertion ends the test early. MNT_DETACH works even
    // while a file there is still open.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mnt};

    const std::string folder = mnt + "/com.davezor.menubar";
    StorageProblems problems;
    FileDefaultsStore files(folder, &problems);
    // About 100 KiB of the 256: the file itself fits, but once the filler has taken the rest there
    // is no room for a copy.
    const std::string damaged = "{" + std::string(100 * 1024, 'x');
    ASSERT_TRUE(files.setData(kStats, damaged));
    // Fill what is left.
    {
        std::ofstream fill(mnt + "/filler", std::ios::binary);
        // The flush sends each block to the file system at once, so the stream fails as soon as
        // space runs out and the loop ends. 1024 blocks are 4 MiB, far more than fits.
        const std::string block(4096, 'f');
        for (int i = 0; i < 1024 && fill; ++i) fill << block << std::flush;
    }
    ManualClock clock(kNow);
    {
        StatsStore stats(clock, files);
        stats.recordCompletedBreak();
        stats.persist();
    }
    // The copy could not be made, so neither the completed break nor the explicit persist was
    // allowed to touch the original.
    EXPECT_EQ(fileText(folder + "/" + kStats), damaged);
    EXPECT_TRUE(hasProblem(problems, StorageAction::keepAside,
                           folder + "/" + kStats + ".unreadable-20261213T191300", ENOSPC));

    // With room again, a fresh store meets the same damage, makes the copy under the same stamp
    // and only then replaces the record.
    fs::remove(mnt + "/filler");
    {
        StatsStore stats(clock, files);
        stats.persist();
    }
    EXPECT_EQ(fileText(folder + "/" + kStats + ".unreadable-20261213T191300"), damaged);
    EXPECT_TRUE(StatsStore::decode(fileText(folder + "/" + kStats)));
}

// --- statistics saved at once ---

TEST(StatsSaving, BreakOutcomesAndTheNewDayAreSavedAtOnce) {
    MemoryDefaultsStore defaults;
    ManualClock clock(kNow);
    StatsStore stats(clock, defaults);
    stats.addFocusSeconds(1);
    stats.publish(false);  // the first change goes out at once
    // From this count on, each step must add exactly one write: none lost to the throttle and none
    // doubled.
    const int first = defaults.writeCount();
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"completed", [&] { stats.recordCompletedBreak(); }},
        {"skipped", [&] { stats.recordSkippedBreak(); }},
        {"postponed", [&] { stats.recordPostponedBreak(); }},
        {"advance skip", [&] { stats.recordAdvanceSkip(); }},
        {"new day", [&] {
             // The change of day is noticed inside the recording call and is what saves here; the
             // same call on an unchanged day would wait.
             clock.advance(86400);
             stats.addFocusSeconds(1);
         }},
    };
    int expected = first;
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        clock.advance(1);  // well inside the 10 s throttle
        step();
        EXPECT_EQ(defaults.writeCount(), ++expected);
    }
    auto saved = StatsStore::decode(*defaults.data(kStats));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->totalBreaksCompleted, 1);
    // The finished day moved into the history with its own counts, while the completed break also
    // stays in the running total.
    EXPECT_EQ(saved->history.size(), 1u);
    EXPECT_EQ(saved->history[0].breaksSkipped, 1);
    EXPECT_EQ(saved->history[0].breaksPostponed, 1);
    // Time alone still waits for the throttle.
    clock.advance(1);
    stats.addFocusSeconds(3);
    stats.publish(false);
    EXPECT_EQ(defaults.writeCount(), expected);
}

// Remembers, for every write, whether it had to reach the disk before returning.
class SyncRecordingStore final : public DefaultsStore {
public:
    Read read(const std::string& key) const override { return memory_.read(key); }
    bool setData(const std::string& key, const std::string& bytes) override {
        synced.push_back(true);
        return memory_.setData(key, bytes);
    }
    bool setDataRelaxed(const std::string& key, const std::string& bytes) override {
        // The bytes land in the same memory as a synced write, so only the recorded flag differs.
        synced.push_back(false);
        return memory_.setData(key, bytes);
    }
    void remove(const std::string& key) override { memory_.remove(key); }
    std::vector<std::string> keysWithPrefix(const std::string& prefix) const override {
        return memory_.keysWithPrefix(prefix);
    }
    // Holds one entry per write in order, so back() tells about the latest one.
    std::vector<bool> synced;

private:
    MemoryDefaultsStore memory_;
};

TEST(StatsSaving, RunningTimeIsSyncedEveryFiveMinutesCountedEventsAndQuitAtOnce) {
    SyncRecordingStore defaults;
    ManualClock clock(kNow);
    VirtualScheduler scheduler(clock);
    StatsStore stats(clock, defaults);
    // Publishing before adding leaves a change behind for the next tick, so a save always finds
    // something to write when it falls due.
    auto tick = scheduler.scheduleRepeating(0.5, 0.15, [&] {
        stats.publish(false);
        stats.addFocusSeconds(0.5);
    });
    scheduler.advance(610);
    // A save every 10.5 s; two of them (after 5 and after 10 minutes) synced.
    ASSERT_GE(defaults.synced.size(), 57u);
    EXPECT_EQ(std::count(defaults.synced.begin(), defaults.synced.end(), true), 2);
    EXPECT_FALSE(defaults.synced.front());

    const std::vector<std::pair<const char*, std::function<void()>>> events{
        {"completed", [&] { stats.recordCompletedBreak(); }},
        {"skipped", [&] { stats.recordSkippedBreak(); }},
        {"postponed", [&] { stats.recordPostponedBreak(); }},
        {"advance skip", [&] { stats.recordAdvanceSkip(); }},
        {"time away", [&] { stats.recordNaturalBreak(clock.now() - 600, 1200, 0); }},
        {"quit", [&] { stats.persist(); }},
    };
    for (const auto& [name, event] : events) {
        SCOPED_TRACE(name);
        // Both rounds matter: inside the throttle the event must save in spite of it, and
        // afterwards, when a relaxed save would be due anyway, it must still be a synced one.
        for (const bool late : {false, true}) {  // inside the 10 s throttle, and after it
            scheduler.advance(late ? 11 : 1);
            // Read after the ticks have run, so that their saves are not taken for the event's
            // own.
            const std::size_t before = defaults.synced.size();
            event();
            ASSERT_GT(defaults.synced.size(), before);
            EXPECT_TRUE(defaults.synced.back());
        }
    }
    // A clock set back does not hold the sync off until it catches up again.
    tick.reset();
    // The time since the last sync is now negative and would stay below five minutes for over an
    // hour. Such a jump has to count as due.
    clock.advance(-3600);
    stats.addFocusSeconds(1);
    stats.publish(false);
    EXPECT_TRUE(defaults.synced.back());
}

TEST_F(StoreFixture, RelaxedWritesReplaceTheFileWholeAndPrivately) {
    ASSERT_TRUE(files.setData(kStats, "{\"old\":1}"));
    // A relaxed write gives up only the wait for the disk; it must still replace the whole content
    // and keep the file private.
    ASSERT_TRUE(files.setDataRelaxed(kStats, "{\"new\":2}"));
    EXPECT_EQ(files.data(kStats), "{\"new\":2}");
    struct stat st {};
    ASSERT_EQ(::stat(at(kStats).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // No temporary file is left beside it.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// --- telling the user ---

TEST(StorageNoticesTest, EachProblemIsToldOnceInTheLogAToastAndTheSettingsLines) {
    RecordingSystemLog log;
    ManualClock clock(kNow);
    VirtualScheduler scheduler(clock);
    // The last argument shortens paths for display. This one merely puts ~ in front, which lets
    // the toast be seen to use it while the log keeps the full path.
    StorageNotices notices(log, scheduler, [](const std::string& p) { return "~" + p; });
    const StorageProblem full{StorageAction::write, "/home/u/.config/x/com.davezor.stats.v1",
                              ENOSPC};
    notices.report(full);
    notices.report(full);  // every save of a full disk: told once
    notices.report({StorageAction::read, "/home/u/.config/x/com.davezor.config.v1", EACCES});

    const auto lines = log.lines();
    // Three reports, but only two distinct problems.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_NE(lines[0].message.find("/home/u/.config/x/com.davezor.stats.v1"), std::string::npos);
    EXPECT_NE(lines[0].message.find(errorText(ENOSPC)), std::string::npos);

    // The windows come later; what was reported before waits for them.
    scheduler.runPending();
    EXPECT_EQ(notices.lines().size(), 2u);
    FakeToastWindowController toast;
    // Both waiting toasts appear with this call, without another turn of the scheduler.
    notices.setToast(&toast);
    ASSERT_EQ(toast.toasts.size(), 2u);
    // The title depends both on what failed and on which file the path names.
    EXPECT_EQ(toast.toasts[0].title, "无法保存统计数据");
    EXPECT_NE(toast.toasts[0].message.find("~/home/u/.config/x/com.davezor.stats.v1"),
              std::string::npos);
    EXPECT_EQ(toast.toasts[1].title, "无法读取设置");

    notices.report({StorageAction::keepAside, "/x/com.davezor.stats.v1.unreadable-1", EIO});
    scheduler.runPending();
    EXPECT_EQ(toast.toasts.size(), 3u);
    EXPECT_EQ(notices.lines().size(), 3u);
}

// A full disk under a damaged file: every save tries a copy with a new stamp in its name.
// It is still one problem of one file.
TEST(StorageNoticesTest, CopiesOfOneFileAreOneProblemWhateverTheirStamp) {
    RecordingSystemLog log;
    ManualClock clock(kNow);
    VirtualScheduler scheduler(clock);
    StorageNotices notices(log, scheduler);
    FakeToastWindowController toast;
    notices.setToast(&toast);
    const std::string stats = "/home/u/.config/x/com.davezor.stats.v1";
    const std::string config = "/home/u/.config/x/com.davezor.config.v1";
    for (const char* stamp : {"20261213T191300", "20261213T191310", "20261213T191320",
                              "20261213T191320-2", "20261213T191330"}) {
        // Ten reports in all, five per file, come down to two problems: the stamp and any number
        // after it are left out of the comparison, while the action and the file stay in it.
        notices.report({StorageAction::keepAside, stats + ".unreadable-" + stamp, ENOSPC});
        notices.report({StorageAction::damaged, config + ".unreadable-" + stamp, 0});
    }
    // Other kinds, and other files, are problems of their own.
    notices.report({StorageAction::write, stats, ENOSPC});
    notices.report({StorageAction::keepAside, config + ".unreadable-20261213T191400", ENOSPC});
    scheduler.runPending();
    // The two repeated problems and the two single ones make four. The configuration counts twice
    // because damaged and keepAside are different actions on the same file.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(toast.toasts.size(), 4u);
    EXPECT_EQ(notices.lines().size(), 4u);
    // The first copy's name is the one told.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines()[0].message.find(stats + ".unreadable-20261213T191300"),
              std::string::npos);
}

}  // namespace
