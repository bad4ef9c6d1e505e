// GNOME's custom keyboard shortcuts written through the gsettings tool, against a private
// settings backend in a temporary folder (never the user's own settings).
#include <gtest/gtest.h>

#include <QProcess>

#include "ProbeSupport.h"
#include "TestSupport.h"
#include "platform/linux/gnome/GnomeCustomShortcuts.h"

using namespace davezor;
using probes_test::waitFor;

namespace {

const QString schema = QString::fromLatin1(GnomeCustomShortcuts::schema);
// The first slot GNOME's own settings would use, standing for an entry the program did not make
// and must leave alone.
const QString userPath =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

// Runs the real gsettings tool against a keyfile in a temporary folder, so that what the class
// writes can be read back independently of it. Both sides get the same env_, which is what makes
// them see the same settings.
class GnomeShortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!probes_test::haveProgram("gsettings")) GTEST_SKIP() << "no gsettings";
        // Only child processes get these values; the test program's own environment stays as it
        // is. The two inserts below choose the file backend and the folder it writes to.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"),
                    QString::fromStdString(dir_.path().string()));
        // Listing the keys fails when the schema is not installed, and then no test here could say
        // anything about the class.
        if (!gsettings({QStringLiteral("list-keys"), schema})) {
            GTEST_SKIP() << "the schema is missing (Debian package gnome-settings-daemon-common)";
        }
    }

    // The tool's output; nothing when it failed.
    std::optional<QString> gsettings(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("gsettings"), args);
        // A tool that cannot be started also ends here, since waitForFinished returns false for
        // it. A crash is told apart from a normal exit before the exit code is read.
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The placeholder is no text gsettings prints for a value, so a failed read shows up as a
    // mismatch and not as an empty setting.
    QString get(const QString& s, const char* key) {
        return gsettings({QStringLiteral("get"), s, QString::fromLatin1(key)})
            .value_or(QStringLiteral("<failed>"));
    }
    // The entries share one relocatable schema, which gsettings addresses as schema:path, for
    // example the entry schema followed by a colon and userPath.
    QString entry(const QString& path) {
        return QString::fromLatin1(GnomeCustomShortcuts::entrySchema) + QLatin1Char(':') + path;
    }
    // A list that cannot be read becomes a one-element list, so it cannot pass for an empty one.
    QStringList list() {
        return GnomeCustomShortcuts::parseList(get(schema, "custom-keybindings"))
            .value_or(QStringList{QStringLiteral("<unreadable>")});
    }

    GnomeCustomShortcuts::Options options(std::string command) {
        GnomeCustomShortcuts::Options o;
        o.environment = env_;
        o.commandName = std::move(command);
        return o;
    }

    davezor::test::TempDir dir_;
    QProcessEnvironment env_;
};

TEST(GnomeShortcutText, ListsAreReadAndWrittenAsGVariantText) {
    using G = GnomeCustomShortcuts;
    struct Case {
        const char* printed;
        std::optional<QStringList> expected;
    };
    const std::vector<Case> cases{
        {"@as []", QStringList{}},
        {"[]", QStringList{}},
        {"['/a/', '/b/']", QStringList{"/a/", "/b/"}},
        {"[\"it's\", 'x\\\\y']", QStringList{"it's", "x\\y"}},
        {"['unclosed]", std::nullopt},
        {"nothing", std::nullopt},
    };
    // The last two cases have to be refused and not read as empty. In the fourth the tool's text
    // holds two backslashes, which stand for one in the value.
    for (const Case& c : cases)
        EXPECT_EQ(G::parseList(QString::fromLatin1(c.printed)), c.expected) << c.printed;
    const QStringList odd{QStringLiteral("it's"), QStringLiteral("a\\b"), QStringLiteral("plain")};
    // Written and read again, the quote and the backslash must survive.
    EXPECT_EQ(G::parseList(G::listText(odd)), odd);
    // A bare [] names no element type, so the writer adds it; the reader takes both forms, as the
    // first two cases show.
    EXPECT_EQ(G::listText({}), QStringLiteral("@as []"));
    EXPECT_EQ(G::quoted(QStringLiteral("'x' \\")), QStringLiteral("'\\'x\\' \\\\'"));
}

TEST_F(GnomeShortcuts, AddedWithConsentRemovableAndTheUsersOwnEntryUntouched) {
    // The user's own shortcut, made in GNOME's settings.
    ASSERT_TRUE(gsettings({QStringLiteral("set"), schema, QStringLiteral("custom-keybindings"),
                           GnomeCustomShortcuts::listText({userPath})}));
    // gsettings takes values as GVariant text, so the single quotes belong to the argument.
    ASSERT_TRUE(gsettings({QStringLiteral("set"), entry(userPath), QStringLiteral("command"),
                           QStringLiteral("'terminal'")}));

    // A program in a folder whose name needs quoting reaches GNOME as one string.
    const std::string command = "'/opt/it'\\''s here/davezor'";
    GnomeCustomShortcuts shortcuts(options(command));
    int changes = 0;
    auto sub = shortcuts.changed.connect([&] { ++changes; });
    // The state is found by running the tool in the background, so it has to be waited for.
    ASSERT_TRUE(
        waitFor([&] { return shortcuts.state() == DesktopShortcuts::State::absent; }, 10000));
    EXPECT_EQ(list(), QStringList{userPath}) << "reading changes nothing";

    shortcuts.install();
    ASSERT_TRUE(
        waitFor([&] { return shortcuts.state() == DesktopShortcuts::State::installed; }, 20000));
    EXPECT_TRUE(shortcuts.failure().empty());
    // The program's own entries come after the user's, in the order of allActions; the order
    // matters to the comparison.
    QStringList expected{userPath};
    for (HotKeys::Action a : HotKeys::allActions) expected.append(GnomeCustomShortcuts::pathOf(a));
    EXPECT_EQ(list(), expected);
    const QString togglePath = GnomeCustomShortcuts::pathOf(HotKeys::Action::toggleBreak);
    // gsettings prints one quoted string. Put in brackets it becomes a list of one, so parseList
    // can undo the quoting and the command is compared as GNOME would read it, with the shell
    // quotes still in it.
    EXPECT_EQ(GnomeCustomShortcuts::parseList(QLatin1Char('[') + get(entry(togglePath), "command") +
                                              QLatin1Char(']')),
              QStringList{QString::fromStdString(command + " toggle-break")});
    EXPECT_EQ(get(entry(togglePath), "binding"), QStringLiteral("'<Control><Alt>b'"));
    EXPECT_EQ(get(entry(GnomeCustomShortcuts::pathOf(HotKeys::Action::reset)), "binding"),
              QStringLiteral("'<Control><Alt>r'"));
    EXPECT_EQ(get(entry(userPath), "command"), QStringLiteral("'terminal'"));

    shortcuts.install();  // already there: nothing doubles
    ASSERT_TRUE(
        waitFor([&] { return shortcuts.state() == DesktopShortcuts::State::installed; }, 20000));
    EXPECT_EQ(list(), expected);

    shortcuts.remove();
    ASSERT_TRUE(
        waitFor([&] { return shortcuts.state() == DesktopShortcuts::State::absent; }, 20000));
    EXPECT_EQ(list(), QStringList{userPath});
    // Taking the path off the list would leave the entry's values behind in the settings; an empty
    // command shows that they were cleared too.
    EXPECT_EQ(get(entry(togglePath), "command"), QStringLiteral("''")) << "nothing left behind";
    EXPECT_EQ(get(entry(userPath), "command"), QStringLiteral("'terminal'"));
    EXPECT_GE(changes, 4);
}

TEST_F(GnomeShortcuts, WithoutTheToolNothingIsOffered) {
    auto o = options("davezor");
    o.program = QStringLiteral("/nonexistent/gsettings");
    GnomeCustomShortcuts shortcuts(o);
    ASSERT_TRUE(waitFor([&] { return shortcuts.state() == DesktopShortcuts::State::unavailable; }));
    // Asking for an install without the tool must leave the state as it is.
    shortcuts.install();
    EXPECT_EQ(shortcuts.state(), DesktopShortcuts::State::unavailable);
}

}  // namespace
