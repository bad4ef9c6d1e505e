#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/linux/system/AutostartLoginItem.h"

using namespace davezor;
using namespace davezor::test;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Reads an Exec value back the way the Desktop Entry rules say: string escapes, then the
// quoting of one argument, then "%%". Nothing when it is not exactly one argument.
std::optional<std::string> decodeExec(const std::string& value) {
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            s += value[i];
            continue;
        }
        const char c = value[++i];
        s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    std::string arg;
    if (!s.empty() && s.front() == '"') {
        if (s.size() < 2 || s.back() != '"') return std::nullopt;
        for (std::size_t i = 1; i + 1 < s.size(); ++i) {
            if (s[i] == '\\' && i + 2 < s.size() &&
                std::string("\"`$\\").find(s[i + 1]) != std::string::npos) {
                arg += s[++i];
            } else if (s[i] == '"' || s[i] == '`' || s[i] == '$' || s[i] == '\\') {
                return std::nullopt;  // must have been escaped
            } else {
                arg += s[i];
            }
        }
    } else {
        if (s.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos) return std::nullopt;
        arg = s;
    }
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] == '%') {
            if (i + 1 == arg.size() || arg[i + 1] != '%') return std::nullopt;  // a field code
            ++i;
        }
        out += arg[i];
    }
    return out;
}

std::string execLine(const std::string& entry) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    }
    return {};
}

class LoginItemTest : public ::testing::Test {
protected:
    fs::path autostart() const { return dir / "config" / "autostart"; }
    fs::path entry() const { return autostart() / "com.davezor.menubar.login.desktop"; }
    TempDir dir;
};

TEST_F(LoginItemTest, SwitchingOnWritesTheEntryAndCreatesMissingFolders) {
    AutostartLoginItem item(autostart().string(), "/opt/Davezor/davezor");
    EXPECT_EQ(item.entryPath(), entry().string());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(readAll(entry()),
              "[Desktop Entry]\nType=Application\nName=Davezor\n"
              "Comment=Break reminder in the system tray\nTryExec=/opt/Davezor/davezor\n"
              "Exec=/opt/Davezor/davezor\nX-GNOME-Autostart-enabled=true\nNoDisplay=true\n");
    EXPECT_EQ(modeOf(entry()), 0600u);
    EXPECT_EQ(modeOf(autostart()), 0700u);
    if (hasProgram("desktop-file-validate")) {
        const auto r = run(QStringLiteral("desktop-file-validate"),
                           {QString::fromStdString(entry().string())});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }

    // Again: the same file, rewritten. Off: gone, and off again still reports off.
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_EQ(execLine(readAll(entry())), "/opt/Davezor/davezor");
    EXPECT_FALSE(item.setEnabled(false));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_FALSE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(LoginItemTest, AnyEntryThereCountsAsOnWhateverItHolds) {
    AutostartLoginItem item(autostart().string(), "/usr/bin/davezor");
    fs::create_directories(autostart());
    std::ofstream(entry()) << "not a desktop entry";
    EXPECT_TRUE(item.isEnabled());
    fs::remove(entry());
    fs::create_symlink(dir / "nowhere", entry());  // even a link to nothing
    EXPECT_TRUE(item.isEnabled());
    EXPECT_FALSE(item.setEnabled(false));
    EXPECT_FALSE(item.isEnabled());
}

// Executable paths with every character that needs care, the Exec value written for each,
// and the value read back by the rules (and by desktop-file-validate).
TEST_F(LoginItemTest, ExecStartsExactlyThatFileWhateverThePathHolds) {
    struct Case {
        std::string folder;  // under the temporary folder
        std::string exec;    // expected value, with <dir> for the temporary folder
    };
    const std::vector<Case> cases{
        {"plain", "<dir>/plain/davezor"},
        {"My Apps", "\"<dir>/My Apps/davezor\""},
        {"it's \"quoted\"", "\"<dir>/it's \\\\\"quoted\\\\\"/davezor\""},
        {"100%", "<dir>/100%%/davezor"},
        {"50% off", "\"<dir>/50%% off/davezor\""},
        {"$HOME", "\"<dir>/\\\\$HOME/davezor\""},
        {"back\\slash", "\"<dir>/back\\\\\\\\slash/davezor\""},
        {"tick`s", "\"<dir>/tick\\\\`s/davezor\""},
        {"semi;colon&amp", "\"<dir>/semi;colon&amp/davezor\""},
        {"line\nbreak", "\"<dir>/line\\nbreak/davezor\""},
        {"中文 目录", "\"<dir>/中文 目录/davezor\""},
    };
    const bool canValidate = hasProgram("desktop-file-validate");
    const bool canLaunch = hasProgram("gio");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = dir / c.folder;
        const fs::path program = folder / "davezor";
        fs::create_directories(folder);
        const fs::path marker = dir / "started";
        fs::remove(marker);
        std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\" > '" << marker.string() << "'\n";
        ::chmod(program.c_str(), 0755);

        AutostartLoginItem item(autostart().string(), program.string());
        ASSERT_TRUE(item.setEnabled(true));
        const std::string text = readAll(entry());
        std::string expected = c.exec;
        expected.replace(expected.find("<dir>"), 5, dir.path().string());
        EXPECT_EQ(execLine(text), expected);
        EXPECT_EQ(decodeExec(execLine(text)), program.string());
        if (canValidate) {
            const auto r = run(QStringLiteral("desktop-file-validate"),
                               {QString::fromStdString(entry().string())});
            EXPECT_EQ(r.status, 0) << r.out << r.err;
        }
        // A real launcher starts it. GLib looks for the program before it undoes "%%", so it
        // cannot start a path with "%" at all; those are covered by the rules above.
        if (canLaunch && c.folder.find('%') == std::string::npos) {
            const auto r = run(QStringLiteral("gio"), {QStringLiteral("launch"),
                                                       QString::fromStdString(entry().string())});
            EXPECT_EQ(r.status, 0) << r.err;
            ASSERT_TRUE(spinUntil([&] { return !readAll(marker).empty(); }));
            EXPECT_EQ(readAll(marker), program.string());
        }
    }
}

TEST_F(LoginItemTest, PathsThatCannotBeWrittenLeaveTheSwitchOff) {
    for (const std::string bad :
         {"", "relative/davezor", "/opt/ctrl\x01/davezor", "/opt/\xff\xfe/davezor"}) {
        AutostartLoginItem item(autostart().string(), bad);
        EXPECT_FALSE(item.setEnabled(true)) << bad;
        EXPECT_FALSE(fs::exists(entry()));
    }
}

TEST_F(LoginItemTest, AFolderThatCannotBeMadeLeavesTheSwitchOff) {
    // A file stands where the autostart folder would go.
    fs::create_directories(dir / "config");
    std::ofstream(autostart()) << "";
    AutostartLoginItem blocked(autostart().string(), "/usr/bin/davezor");
    EXPECT_FALSE(blocked.setEnabled(true));
    EXPECT_FALSE(blocked.isEnabled());
}

TEST_F(LoginItemTest, AWriteProtectedFolderMakesTheSwitchShowTheRealState) {
    if (::geteuid() == 0) {
        GTEST_SKIP()
            << "permissions do not stop root; the write-protected folder cases need a normal user";
    }
    AutostartLoginItem item(autostart().string(), "/usr/bin/davezor");
    fs::create_directories(autostart());
    fs::permissions(autostart(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(item.setEnabled(true));  // cannot write: shows off, as it is
    EXPECT_FALSE(item.isEnabled());

    fs::permissions(autostart(), fs::perms::owner_all);
    ASSERT_TRUE(item.setEnabled(true));
    fs::permissions(autostart(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(item.setEnabled(false));  // cannot remove: still on, and says so
    EXPECT_TRUE(item.isEnabled());
}

TEST(LoginItem, RunningExecutableIsThisProgram) {
    const std::string self = AutostartLoginItem::runningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

// A package upgrade replaces the running file: the entry then starts the new one at the
// same path, never the gone one.
TEST_F(LoginItemTest, AfterAnUpgradeTheEntryStartsTheInstalledPath) {
    const fs::path bin = dir / "usr" / "bin";
    fs::create_directories(bin);
    const std::string installed = (bin / "davezor").string();
    const std::string replaced = installed + " (deleted)";

    // The file is gone and nothing is at its path yet (mid-upgrade, or removed).
    EXPECT_EQ(AutostartLoginItem::executableFromLink(replaced), replaced);
    std::ofstream(installed) << "new version";
    EXPECT_EQ(AutostartLoginItem::executableFromLink(replaced), installed);
    EXPECT_EQ(AutostartLoginItem::executableFromLink(installed), installed);
    // A file really named so is started as it is.
    std::ofstream(replaced) << "odd name";
    EXPECT_EQ(AutostartLoginItem::executableFromLink(replaced), replaced);
    fs::remove(replaced);

    AutostartLoginItem item(autostart().string(),
                            AutostartLoginItem::executableFromLink(installed + " (deleted)"));
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(execLine(readAll(entry())), installed);
}

}  // namespace
