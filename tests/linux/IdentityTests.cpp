/*
 * Checks how processes and windows on Linux are given an application id and name, working upward
 * from single parsers to the whole chain. The first tests feed desktop entries, environment
 * settings and cgroup lines straight to the parsing functions. The middle ones build a fake /proc
 * in a temporary folder and ask an IdentityResolver about each pid, with a DesktopIndex supplying
 * ids and names. The last two use live pieces: a real child process read through the real /proc,
 * and backends built on a private D-Bus. In the scanner test order matters, since a list has to be
 * refreshed before a change in processes or window classes is expected to show in it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "ProbeSupport.h"
#include "platform/linux/ActivityBackends.h"
#include "platform/linux/LinuxSystemActivity.h"

using namespace davezor;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read as soon as this returns. An existing file is replaced, which the stat files written
// later do not rely on.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// The extra text lands in the same group right after the Name line, so it must bring its own
// newline for each key.
std::string entry(const std::string& name, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + extra;
}

TEST(DesktopEntries, AreIndexedByIdClassAndProgram) {
    QTemporaryDir tmp;
    const fs::path user = fs::path(tmp.path().toStdString()) / "user";
    const fs::path system = fs::path(tmp.path().toStdString()) / "system";
    // Both folders hold the same file name with a different Name, so the name found later tells
    // which copy was taken.
    write(user / "mpv.desktop", entry("My mpv", "Exec=mpv %U\n"));
    write(system / "mpv.desktop", entry("mpv Media Player", "Exec=mpv %U\n"));
    write(user / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write(system / "gone.desktop", entry("Gone Too"));
    write(system / "kde4/dolphin.desktop", entry("Dolphin", "StartupWMClass=DolphinWindow\n"));
    write(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    // Two rules meet here. No Name[de_DE] exists, so the second locale key, de, has to supply the
    // name. The program is the third word of Exec, /usr/bin/vlc, and is matched by its last path
    // part.
    write(
        system / "vlc.desktop",
        entry("VLC media player",
              "Name[de]=VLC-Medienwiedergabe\nExec=env A=1 /usr/bin/vlc --started-from-file %U\n"));
    // Cut at the first space, the program would be /opt/My; the quotes keep the path whole and
    // give "quoted". The id differs from the program, so a match must come from Exec.
    write(system / "app.desktop", entry("Quoted", "Exec=\"/opt/My App/bin/quoted\" %F\n"));
    // Many sandboxed applications start through the same launcher, so indexing this entry under
    // "flatpak" would tie that program to an arbitrary one of them.
    write(system / "org.example.Flat.desktop",
          entry("Flat", "Exec=/usr/bin/flatpak run --branch=stable org.example.Flat\n"));
    write(system / "ignored.txt", entry("Not a desktop file"));

    // The order of both lists is precedence: the user's folder before the system's, the fuller
    // locale before the bare language.
    const auto index = DesktopIndex::load({user, system}, {"de_DE", "de"});
    EXPECT_EQ(index.find("mpv")->name, "My mpv") << "the user's own entry wins";
    EXPECT_EQ(index.find("gone"), nullptr) << "a hidden entry hides the system's copy too";
    EXPECT_EQ(index.find("link"), nullptr);
    EXPECT_EQ(index.find("kde4-dolphin")->name, "Dolphin") << "subfolders join with '-'";
    EXPECT_EQ(index.matchClass("dolphinwindow")->id, "kde4-dolphin") << "StartupWMClass, any case";
    EXPECT_EQ(index.matchClass("MPV")->id, "mpv") << "else the id, any case";
    EXPECT_EQ(index.find("vlc")->name, "VLC-Medienwiedergabe");
    EXPECT_EQ(index.matchExec("vlc")->id, "vlc") << "env and its assignments are skipped";
    EXPECT_EQ(index.matchExec("quoted")->id, "app");
    EXPECT_EQ(index.matchExec("flatpak"), nullptr) << "a launcher is not the program";
    // The five are mpv, kde4-dolphin, vlc, app and org.example.Flat. The two mpv files count once,
    // while the hidden entry, the link and the .txt file do not count.
    EXPECT_EQ(index.size(), 5u);
}

TEST(DesktopEntries, LocaleKeysComeFromTheEnvironment) {
    // The encoding is cut off first, then the language alone follows as the more general key.
    EXPECT_EQ(localeKeys(fixedEnvironment({{"LANG", "de_DE.UTF-8"}})),
              (std::vector<std::string>{"de_DE", "de"}));
    // LC_ALL outranks LANG, and a modifier such as @euro is dropped just like an encoding.
    EXPECT_EQ(localeKeys(fixedEnvironment({{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR@euro"}})),
              (std::vector<std::string>{"fr_FR", "fr"}));
    EXPECT_TRUE(localeKeys(fixedEnvironment({{"LANG", "C.UTF-8"}})).empty());
    // The folder under HOME comes first and the repeated /a is kept once, at its first place.
    EXPECT_EQ(applicationDirs(fixedEnvironment({{"HOME", "/h"}, {"XDG_DATA_DIRS", "/a:/b:/a"}})),
              (std::vector<fs::path>{"/h/.local/share/applications", "/a/applications",
                                     "/b/applications"}));
}

TEST(AppIdentity, SystemdUnitsNameTheirApplication) {
    const std::string base = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    // An optional launcher comes before the id and an instance part after it:
    // app-gnome-org.gnome.Totem-12345.scope gives gnome and org.gnome.Totem. Since '-' separates
    // these parts, a dash inside an id is written \x2d and decoded after splitting, so
    // teams\x2dfor\x2dlinux-99 remains one id. A service may lack the instance part, but a scope
    // with a single part, app-justone, yields nothing.
    const std::vector<std::pair<std::string, std::optional<ScopeId>>> cases{
        {base + "app-gnome-org.gnome.Totem-12345.scope\n", ScopeId{"gnome", "org.gnome.Totem"}},
        {base + "app-flatpak-org.videolan.VLC-2345.scope\n",
         ScopeId{"flatpak", "org.videolan.VLC"}},
        {base + "app-org.kde.konsole-a1b2c3.scope\n", ScopeId{"", "org.kde.konsole"}},
        {base + "app-gnome-org.gnome.Nautilus@7f3a.service\n",
         ScopeId{"gnome", "org.gnome.Nautilus"}},
        {base + "app-org.gnome.Calculator.service\n", ScopeId{"", "org.gnome.Calculator"}},
        {base + "app-gnome-teams\\x2dfor\\x2dlinux-99.scope\n",
         ScopeId{"gnome", "teams-for-linux"}},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {base + "app-justone.scope\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(scopeFromCgroup(text), expected) << text;

    EXPECT_EQ(flatpakIdFromInfo("[Application]\nname=org.videolan.VLC\nruntime=x\n"),
              "org.videolan.VLC");
    // A name key counts only in the Application group; the runtime's name must not pass for the
    // application's.
    EXPECT_EQ(flatpakIdFromInfo("[Runtime]\nname=org.freedesktop.Platform\n"), std::nullopt);
}

// A /proc of our own making.
class FakeProc {
public:
    FakeProc() : root_(tmp_.path().toStdString()) {}
    const fs::path& root() const { return root_; }
    // Returns the object itself so that calls can be chained. Empty arguments leave evidence out:
    // without exe there is no exe link and cmdline carries comm, and without flatpak there is no
    // .flatpak-info.
    FakeProc& process(int pid, const std::string& comm, const std::string& cgroup = {},
                      const std::string& exe = {}, const std::string& flatpak = {}) {
        const fs::path dir = root_ / std::to_string(pid);
        write(dir / "comm", comm + "\n");
        write(dir / "cgroup", cgroup);
        // The kernel ends each argument in cmdline with a NUL byte, so the fake file does too.
        write(dir / "cmdline", exe.empty() ? comm + '\0' : exe + '\0');
        // A symlink may dangle, so the named program need not be installed on the test machine.
        if (!exe.empty()) fs::create_symlink(exe, dir / "exe");
        if (!flatpak.empty()) write(dir / "root/.flatpak-info", flatpak);
        return *this;
    }

private:
    // Must stay declared before root_, which is initialised from its path; members are constructed
    // in declaration order.
    QTemporaryDir tmp_;
    fs::path root_;
};

TEST(AppIdentity, ResolvesFlatpakScopeEntryThenExecutable) {
    DesktopIndex index;
    index.add("org.gnome.Terminal", entry("Terminal", "Exec=gnome-terminal\n"), {});
    index.add("org.gnome.Totem", entry("Videos", "Exec=totem %U\n"), {});
    index.add("mpv", entry("mpv Media Player", "Exec=mpv\nStartupWMClass=mpv\n"), {});
    index.add("org.videolan.VLC", entry("VLC"), {});
    index.add("com.obsproject.Studio", entry("OBS Studio", "Exec=obs\nStartupWMClass=obs\n"), {});
    const std::string unit = "0::/user.slice/app.slice/";
    FakeProc proc;
    // Each pid leaves different evidence. Pid 13 has a comm cut to 15 characters, as the kernel
    // does, so its full name can come only from the exe link or cmdline.
    proc.process(10, "vlc", unit + "app-flatpak-org.videolan.VLC-1.scope\n", {},
                 "[Application]\nname=org.videolan.VLC\n")
        .process(11, "mpv", unit + "app-gnome-org.gnome.Terminal-5.scope\n")
        .process(12, "totem", unit + "app-gnome-org.gnome.Totem-6.scope\n")
        .process(13, "gpu-screen-reco", {}, "/usr/bin/gpu-screen-recorder")
        .process(14, "bash")
        .process(15, "obs")
        .process(16, "helper");
    // Pid 99 has no folder in the fake tree, so its expected answer can come only from this
    // record. Pid 4242 has neither and resolves to nothing.
    const IdentityResolver resolver(proc.root(), {99, "com.davezor.menubar", "Davezor"});

    struct Case {
        int pid;
        std::optional<WindowClass> window;
        std::optional<AppIdentity> expected;
    };
    // Pids 11 and 12 both sit in a gnome unit. The Totem entry runs totem, which fits process 12,
    // while the Terminal entry runs gnome-terminal, which does not fit mpv, so 11 falls back to
    // its own program. Pid 16 appears twice to show that the window class decides: obs leads to an
    // entry, helper supplies id and name itself.
    const std::vector<Case> cases{
        {10, std::nullopt, AppIdentity{"org.videolan.VLC", "VLC"}},
        // Started from a terminal: the terminal's unit does not make it the terminal.
        {11, std::nullopt, AppIdentity{"mpv", "mpv Media Player"}},
        {12, std::nullopt, AppIdentity{"org.gnome.Totem", "Videos"}},
        {13, std::nullopt, AppIdentity{"gpu-screen-recorder", std::nullopt}},
        {14, std::nullopt, AppIdentity{"bash", std::nullopt}},
        {15, std::nullopt, AppIdentity{"com.obsproject.Studio", "OBS Studio"}},
        {16, WindowClass{"obs", "obs"}, AppIdentity{"com.obsproject.Studio", "OBS Studio"}},
        {16, WindowClass{"helper", "Helper"}, AppIdentity{"helper", "Helper"}},
        {99, std::nullopt, AppIdentity{"com.davezor.menubar", "Davezor"}},
        {4242, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolver.resolve(c.pid, c.window, index), c.expected) << c.pid;
}

// A window's _NET_WM_PID from a sandbox names a process of another pid namespace: on the
// host that may be a kernel thread or someone else's program. Such a pid never names the
// application; the window's class does.
TEST(AppIdentity, KernelThreadsAndOtherUsersProcessesNameNothing) {
    DesktopIndex index;
    index.add("org.example.Editor", entry("Editor", "StartupWMClass=Editor\n"), {});
    FakeProc proc;
    proc.process(2, "kthreadd").process(7, "scribble").process(8, "someone-elses");
    // flags 0x208040: PF_KTHREAD among them; a command name with a space and parentheses.
    std::ofstream(proc.root() / "2" / "stat") << "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0\n";
    // Here 4194304 is 0x400000, without the 0x200000 bit of PF_KTHREAD. Splitting the line at
    // spaces would shift the fields by two, because the name takes three words; the flags are the
    // seventh value after the last parenthesis.
    std::ofstream(proc.root() / "7" / "stat") << "7 (my (odd) editor) S 1 7 7 0 -1 4194304 0\n";
    // Giving a file to another user takes root, so without it the checks on pid 8 are left out.
    const bool canChown = ::geteuid() == 0;
    if (canChown) {
        ASSERT_EQ(::chown((proc.root() / "8").c_str(), 65534, 65534), 0);
    }
    const IdentityResolver resolver(proc.root(), {99, "com.davezor.menubar", "Davezor"});

    const WindowClass editor{"editor", "Editor"};
    EXPECT_EQ(resolver.resolve(2, editor, index), (AppIdentity{"org.example.Editor", "Editor"}));
    EXPECT_EQ(resolver.resolve(2, WindowClass{"tool", "Tool"}, index),
              (AppIdentity{"tool", "Tool"}));
    EXPECT_EQ(resolver.resolve(2, std::nullopt, index), std::nullopt) << "never kthreadd";
    // The expected name is the one in comm, not the one in stat, which serves here to carry the
    // flags.
    EXPECT_EQ(resolver.resolve(7, std::nullopt, index), (AppIdentity{"scribble", std::nullopt}));
    if (canChown) {
        EXPECT_EQ(resolver.resolve(8, std::nullopt, index), std::nullopt);
        EXPECT_EQ(resolver.resolve(8, WindowClass{"x", "X"}, index), (AppIdentity{"x", "X"}));
    }
}

// Runs `sleep` under a name of our own, so the test finds exactly its own process.
class Sleeper {
public:
    Sleeper() {
        const fs::path link = fs::path(dir_.path().toStdString()) / "probe-sleeper";
        // The kernel takes a process's comm from the last part of the path it was started by. At
        // 13 characters this name fits the limit of 15 and is not cut.
        fs::create_symlink("/bin/sleep", link);
        process_.start(QString::fromStdString(link.string()), {QStringLiteral("60")});
        // Started means exec'd: only then does the process carry the link's name.
        started_ = process_.waitForStarted(davezor::testing::scaledMs(5000));
    }
    bool started() const { return started_; }
    std::int32_t pid() const { return static_cast<std::int32_t>(process_.processId()); }
    // Waiting after the kill lets the process be reaped, so it is no longer a running process when
    // the next check looks at its pid.
    void stop() {
        process_.kill();
        process_.waitForFinished(3000);
    }

private:
    // Declared before process_, so it is destroyed after it and the link's folder outlasts the
    // child.
    QTemporaryDir dir_;
    probes_test::Child process_;
    bool started_ = false;
};

TEST(ProcessScanner, ListsTheUsersProcessesNamedAsTheirWindowsAre) {
    QTemporaryDir apps;
    write(fs::path(apps.path().toStdString()) / "org.example.Sleepy.desktop",
          entry("Sleepy", "StartupWMClass=Sleepy\n"));
    auto catalog = std::make_shared<DesktopCatalog>(
        std::vector<fs::path>{apps.path().toStdString()}, std::vector<std::string>{});
    // With its real pid given as its own, the test program is listed under the application's id
    // whatever its binary is called.
    auto resolver = std::make_shared<const IdentityResolver>(
        "/proc", IdentityResolver::Own{::getpid(), "com.davezor.menubar", "Davezor"});
    auto scanner = std::make_shared<ProcessScanner>(ProcessScanner::Options{"/proc", ::getuid()},
                                                    catalog, resolver);
    LinuxSystemActivity probes({nullptr, scanner, nullptr, nullptr, "com.davezor.menubar"});

    Sleeper sleeper;
    ASSERT_TRUE(sleeper.started());
    ASSERT_GT(sleeper.pid(), 0);
    ASSERT_TRUE(scanner->waitForFreshList(davezor::testing::scaled(std::chrono::seconds(5))));
    EXPECT_TRUE(probes.runningBundleIDs()->contains("probe-sleeper"));
    EXPECT_TRUE(probes.runningBundleIDs()->contains("com.davezor.menubar")) << "this process";
    auto instances = probes.runningInstances("probe-sleeper");
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].processIdentifier, sleeper.pid());
    EXPECT_FALSE(instances[0].isTerminated);

    // A process with a window is named by its window class.
    scanner->setWindowClasses({{sleeper.pid(), WindowClass{"sleepy", "Sleepy"}}});
    // The class was set after the previous read, so a new list is needed before the process moves
    // from probe-sleeper to org.example.Sleepy. The old id must then be gone, or one process would
    // count as two applications.
    ASSERT_TRUE(scanner->waitForFreshList(davezor::testing::scaled(std::chrono::seconds(5))));
    EXPECT_EQ(probes.runningAppName({"org.example.Sleepy"}), "Sleepy");
    EXPECT_FALSE(probes.runningBundleIDs()->contains("probe-sleeper"));

    // Gone since the last read: still listed, but terminated.
    sleeper.stop();
    // Read without a refresh on purpose: the entry comes from the previous list, while its
    // terminated flag must reflect the present.
    instances = probes.runningInstances("org.example.Sleepy");
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_TRUE(instances[0].isTerminated);
    ASSERT_TRUE(scanner->waitForFreshList(davezor::testing::scaled(std::chrono::seconds(5))));
    EXPECT_TRUE(probes.runningInstances("org.example.Sleepy").empty());
}

TEST(ActivityBackends, AreChosenFromTheSession) {
    probes_test::PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "dbus-daemon could not be started";
    // Both clients connect to the same private bus, which keeps the machine's real session and
    // system services out of the result.
    probes_test::BusClient session(bus.address(), QStringLiteral("session"));
    probes_test::BusClient system(bus.address(), QStringLiteral("system"));
    const char* display = std::getenv("DISPLAY");
    struct Case {
        std::map<std::string, std::string> env;
        std::string kind;
    };
    // The first case offers a display and still expects "off", so the override outranks detection.
    // With both displays set, or with the session type alone, wayland wins over DISPLAY.
    std::vector<Case> cases{
        {{{"DAVEZOR_ACTIVITY_BACKEND", "off"}, {"DISPLAY", display ? display : ":0"}}, "off"},
        {{}, "none"},
        {{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "wayland"},
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}}, "wayland"},
        {{{"DISPLAY", ":4077"}}, "none"},  // nothing listens there
        // No compositor at that socket: the desktop's D-Bus services stand in.
        {{{"WAYLAND_DISPLAY", "davezor-none"}}, "wayland"},
        {{{"DAVEZOR_ACTIVITY_BACKEND", "wayland-dbus"}}, "wayland"},
    };
    // Choosing x11 takes a server that answers, as the ":4077" case shows, so this case is added
    // only where the tests themselves have a display.
    if (display != nullptr) cases.push_back({{{"DISPLAY", display}}, "x11"});
    for (const Case& c : cases) {
        const auto b = makeActivityBackends({fixedEnvironment(c.env),
                                             session.bus(),
                                             system.bus(),
                                             "/proc",
                                             {},
                                             nullptr,
                                             nullptr,
                                             std::nullopt});
        EXPECT_EQ(b.kind, c.kind);
        ASSERT_TRUE(b.sources);
        if (c.kind == "wayland") {
            EXPECT_EQ(b.sources().frontApplication, "org.freedesktop.Notifications Inhibited");
        }
        // Every kind, "off" and "none" included, must fill in all five interfaces; the calls below
        // dereference them without further checks.
        ASSERT_TRUE(b.systemActivity && b.idleTime && b.inputActivity && b.powerEvents &&
                    b.displayEvents);
        EXPECT_EQ(b.systemActivity->ownBundleIdentifier(), "com.davezor.menubar");
        if (c.kind == "off" || c.kind == "none") {
            EXPECT_EQ(b.systemActivity->frontmostApplication(), std::nullopt) << c.kind;
            // With no source of input the answers are fixed extremes: zero seconds idle reads as
            // active just now, and more than 1e9 seconds since a key, over 31 years, reads as no
            // typing.
            EXPECT_EQ(b.idleTime->secondsSinceLastInput(), 0.0) << "never idle";
            EXPECT_GT(b.inputActivity->secondsSinceLastKeyDown(), 1e9) << "never typing";
        }
        // "off" promises more than "none": the application list stays empty even though /proc is
        // passed in, and the microphone reads as unused.
        if (c.kind == "off") {
            EXPECT_TRUE(b.systemActivity->runningApplications()->list().empty());
            EXPECT_FALSE(b.systemActivity->isMicrophoneInUse());
        }
    }
}

}  // namespace
