/*
 * Checks the window, display and input probes against a live X server by causing real changes and
 * waiting until the probes report them. The fixture writes one desktop entry and builds the
 * catalogue and identity resolver that the window probe shares. Windows come from the test's own
 * second connection, or from a helper process where a case needs another pid; keys and pointer
 * motion come from xdotool. Changes and answers travel on different connections with no order
 * between them, so a change is waited for before anything is concluded from it.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "ProbeSupport.h"
#include "platform/linux/LinuxSystemActivity.h"
#include "platform/linux/system/ProcessScanner.h"
#include "platform/linux/x11/X11Input.h"
#include "platform/linux/x11/X11Windows.h"

using namespace davezor;
using probes_test::waitFor;

namespace {

// A second X client of the test's own: the windows the probes look at.
class TestClient {
public:
    TestClient() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~TestClient() { xcb_disconnect(c_); }

    // Blocks for the server's reply, which also sends out the requests queued before it. The 0
    // lets the server create a name it does not know yet, so XCB_ATOM_NONE means that the request
    // failed. The reply is allocated by xcb and must be freed here.
    xcb_atom_t atom(const char* name) {
        auto* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    // An undecorated window placed and sized by the program, as games and players do.
    xcb_window_t window(int x, int y, int w, int h) {
        const xcb_window_t win = xcb_generate_id(c_);
        // The value mask is 0, so override-redirect stays off and the window manager treats this
        // as an ordinary application window. Full-screen, minimise and activate requests depend on
        // that.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, x, y, w, h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        // The test's own pid, equal to me_, so the window's claim agrees with the process that
        // really holds the connection.
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        // The leading 2 is the flag that makes the decorations field count; the third value, 0,
        // then switches them off. Without a frame the client area can match a display exactly.
        const std::uint32_t motif[5] = {2, 0, 0, 0, 0};  // decorations: none
        // This property uses one atom both as its name and as its type.
        const xcb_atom_t hints = atom("_MOTIF_WM_HINTS");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, hints, hints, 32, 5, motif);
        // WM_NORMAL_HINTS is 18 words long. Only the flags, position and size are filled in; the
        // flags say that the user chose them, so that the window manager keeps them instead of
        // placing the window itself.
        std::uint32_t size[18] = {};
        size[0] = 1 | 2;  // USPosition | USSize
        size[1] = static_cast<std::uint32_t>(x);
        size[2] = static_cast<std::uint32_t>(y);
        size[3] = static_cast<std::uint32_t>(w);
        size[4] = static_cast<std::uint32_t>(h);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
        // WM_CLASS is two strings, each ended by a zero byte. They are joined piece by piece
        // because a single literal would be cut at its first zero. The length sent is 11 + 10 = 21
        // bytes, both terminators included.
        const std::string cls = std::string("probe-test") + '\0' + "ProbeTest" + '\0';
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            cls.size(), cls.data());
        // Mapped last, so that the window manager finds the pid, hints and class already set when
        // it takes the window over. The flush is needed because no reply is awaited after this.
        xcb_map_window(c_, win);
        xcb_flush(c_);
        return win;
    }

    void place(xcb_window_t w, int x, int y, int width, int height) {
        const std::uint32_t v[4] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height)};
        // The server reads the values in the order of the mask bits, lowest first, so the array
        // must stay x, y, width, height.
        xcb_configure_window(c_, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             v);
        xcb_flush(c_);
    }

    // A message to the window manager about window `w`.
    void tell(xcb_window_t w, const char* type, std::uint32_t d0, std::uint32_t d1 = 0) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(type);
        e.data.data32[0] = d0;
        e.data.data32[1] = d1;
        e.data.data32[2] = 1;  // from an application
        // Sent to the root, where the window manager listens, and not to the window itself;
        // e.window says which window is meant.
        xcb_send_event(c_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }
    // The 1 asks for the state to be added. Once a window is mapped its state belongs to the
    // window manager, so it is requested by message and not written as a property.
    void fullScreen(xcb_window_t w) {
        tell(w, "_NET_WM_STATE", 1, atom("_NET_WM_STATE_FULLSCREEN"));
    }
    // 3 is IconicState, the value with which a client asks to be minimised.
    void minimise(xcb_window_t w) { tell(w, "WM_CHANGE_STATE", 3); }
    // 2 names a pager as the source, since a window manager may hold back an application that
    // tries to activate itself.
    void activate(xcb_window_t w) { tell(w, "_NET_ACTIVE_WINDOW", 2); }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    // Points into the setup data owned by c_, so it is valid only until the disconnect.
    xcb_screen_t* screen_;
};

class X11Probes : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        x_ = X11Connection::open(display ? display : "");
        if (!x_) GTEST_SKIP() << "no X display to test against (scripts/test starts one)";
        ASSERT_TRUE(apps_.isValid());
        // The stream is a temporary, closed at the end of this statement, so the entry is complete
        // on disk before the catalogue reads the folder.
        std::ofstream(apps_.filePath("org.example.ProbeHelper.desktop").toStdString())
            << "[Desktop Entry]\nType=Application\nName=Probe Helper\nStartupWMClass=ProbeHelper\n"
               "Exec=probe-helper\n";
        // The test's folder is the only one in the list of paths, so the one entry written above
        // is what the helper's class can match.
        catalog_ = std::make_shared<DesktopCatalog>(
            std::vector<std::filesystem::path>{apps_.path().toStdString()},
            std::vector<std::string>{});
        catalog_->reloadIfChanged();
        // Gives this process an identity of its own: a window with the test's pid is reported as
        // com.davezor.menubar, which is how the tests recognise "this program".
        resolver_ = std::make_shared<const IdentityResolver>(
            "/proc", IdentityResolver::Own{::getpid(), "com.davezor.menubar", "Davezor"});
        windows_ = std::make_unique<X11Windows>(x_, catalog_, resolver_);
    }

    // Starts the helper client with a window of the given class; its pid, or 0.
    qint64 helper(probes_test::Child& p, const char* instance, const char* cls,
                  const char* how = nullptr) {
        QStringList args{QString::fromLatin1(instance), QString::fromLatin1(cls)};
        if (how != nullptr) args.append(QString::fromLatin1(how));
        p.start(QStringLiteral(DAVEZOR_WINDOW_HELPER), args);
        // The helper prints its line only after it has mapped its window and flushed, so the first
        // output means the request is on its way. It does not mean that the window manager has
        // acted, hence the further waits in the callers.
        if (!p.waitForReadyRead(5000)) return 0;
        return p.processId();
    }

    // Members are destroyed in reverse order: client_ first, which closes its windows, then
    // windows_, then what it was built from, and this folder last.
    QTemporaryDir apps_;
    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<DesktopCatalog> catalog_;
    std::shared_ptr<const IdentityResolver> resolver_;
    std::unique_ptr<X11Windows> windows_;
    TestClient client_;
    const std::int32_t me_ = static_cast<std::int32_t>(::getpid());
};

TEST_F(X11Probes, AWindowMadeFullScreenIsSeenAsFullScreen) {
    const xcb_window_t w = client_.window(200, 200, 500, 400);
    // Waits until some window is known to be in front, so that the "not full screen" below is not
    // just the answer given before the window arrived.
    ASSERT_TRUE(waitFor([&] { return windows_->frontmost().has_value(); }));
    EXPECT_FALSE(windows_->isFullScreen(me_));
    client_.fullScreen(w);
    EXPECT_TRUE(waitFor([&] { return windows_->isFullScreen(me_); }));
    EXPECT_FALSE(windows_->isFullScreen(me_ + 1)) << "another process";
    client_.destroy(w);
    EXPECT_TRUE(waitFor([&] { return !windows_->isFullScreen(me_); }));
}

TEST_F(X11Probes, AWindowCoversADisplayOnlyWithin2Points) {
    const auto& displays = windows_->displays();
    ASSERT_FALSE(displays.empty());
    const xcb_window_t w = client_.window(0, 0, 300, 200);
    struct Step {
        std::size_t display;
        int shrink;
        bool fullScreen;
    };
    // Each step expects the opposite of the state before it, so a stale answer cannot satisfy the
    // wait; the 300 by 200 window at the start covers nothing. On a display 1920 wide, 1919 still
    // counts as covering it and 1918 does not.
    std::vector<Step> steps{{0, 0, true}, {0, 2, false}, {0, 1, true}};
    if (displays.size() > 1) {
        steps.push_back({1, 2, false});
        steps.push_back({1, 0, true});
    }
    for (const Step& s : steps) {
        const Rect& d = displays[s.display];
        client_.place(w, int(d.x), int(d.y), int(d.width) - s.shrink, int(d.height) - s.shrink);
        EXPECT_TRUE(waitFor([&] { return windows_->isFullScreen(me_) == s.fullScreen; }))
            << "display " << s.display << ", " << s.shrink << " points smaller";
    }
    client_.destroy(w);
}

TEST_F(X11Probes, TheProcesssFrontMostNormalWindowDecides) {
    const Rect d = windows_->displays().at(0);
    const xcb_window_t big = client_.window(int(d.x), int(d.y), int(d.width), int(d.height));
    ASSERT_TRUE(waitFor([&] { return windows_->isFullScreen(me_); }));
    // Both windows belong to this process, so only their stacking can change the answer.
    const xcb_window_t small = client_.window(50, 50, 300, 200);
    EXPECT_TRUE(waitFor([&] { return !windows_->isFullScreen(me_); }))
        << "a small window in front hides the full-screen one behind it";
    client_.minimise(small);
    EXPECT_TRUE(waitFor([&] { return windows_->isFullScreen(me_); }))
        << "a minimised window is not on screen";
    client_.destroy(small);
    client_.destroy(big);
}

TEST_F(X11Probes, TheActiveWindowGivesTheFrontmostApplication) {
    probes_test::Child known;
    const qint64 knownPid = helper(known, "probe-helper", "ProbeHelper");
    ASSERT_GT(knownPid, 0);
    ASSERT_TRUE(waitFor([&] {
        auto f = windows_->frontmost();
        return f && f->processIdentifier == knownPid;
    }));
    auto front = windows_->frontmost();
    EXPECT_EQ(front->bundleIdentifier, "org.example.ProbeHelper")
        << "desktop entry by window class";
    EXPECT_EQ(front->localizedName, "Probe Helper");

    // The first helper keeps running, because the list checked further down must contain both.
    probes_test::Child unknown;
    const qint64 unknownPid = helper(unknown, "mystery", "Mystery");
    ASSERT_GT(unknownPid, 0);
    ASSERT_TRUE(waitFor([&] {
        auto f = windows_->frontmost();
        return f && f->processIdentifier == unknownPid;
    }));
    front = windows_->frontmost();
    // No entry: the executable's name, whole although the kernel keeps only 15 characters.
    EXPECT_EQ(front->bundleIdentifier, "davezor_window_helper");
    // Without a desktop entry the display name comes from the window class, unlike the identifier
    // above.
    EXPECT_EQ(front->localizedName, "Mystery");

    const xcb_window_t own = client_.window(300, 300, 200, 200);
    client_.activate(own);
    ASSERT_TRUE(waitFor([&] {
        auto f = windows_->frontmost();
        return f && f->processIdentifier == me_;
    }));
    EXPECT_EQ(windows_->frontmost()->bundleIdentifier, "com.davezor.menubar");

    // The add-menu lists each other application once and never this program.
    std::vector<std::string> listed;
    for (const auto& a : windows_->applicationsWithWindows()) listed.push_back(*a.bundleIdentifier);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "org.example.ProbeHelper"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "davezor_window_helper"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "com.davezor.menubar"), 0);
    // The map is keyed by pid, and at() throws for a missing one, which fails the test.
    EXPECT_EQ(windows_->windowClasses().at(static_cast<std::int32_t>(knownPid)).className,
              "ProbeHelper");
    client_.destroy(own);
}

// A sandboxed program's window claims the pid it has inside its sandbox (2 for the first
// program there, the kernel's kthreadd on the host). The X server knows the real one.
TEST_F(X11Probes, TheServerNotTheWindowSaysWhichProcessOwnsIt) {
    probes_test::Child sandboxed;
    // In this mode the helper writes 2 into _NET_WM_PID, whatever its real pid is.
    const qint64 pid = helper(sandboxed, "mystery", "Mystery", "sandboxed");
    ASSERT_GT(pid, 0);
    // Waits for the name and not for the pid, so that a wrongly chosen pid shows up in the
    // comparison below instead of as a timeout.
    ASSERT_TRUE(waitFor([&] {
        auto f = windows_->frontmost();
        return f && f->localizedName == "Mystery";
    }));
    const auto front = windows_->frontmost();
    EXPECT_EQ(front->processIdentifier, pid);
    EXPECT_EQ(front->bundleIdentifier, "davezor_window_helper");
    // The add-menu offers the program, never a kernel thread (once the window manager lists
    // the window).
    std::vector<std::string> listed;
    EXPECT_TRUE(waitFor([&] {
        // Emptied on every attempt; otherwise the entries of earlier attempts would add up and the
        // count could pass 1.
        listed.clear();
        for (const auto& a : windows_->applicationsWithWindows()) {
            listed.push_back(*a.bundleIdentifier);
        }
        return std::count(listed.begin(), listed.end(), "davezor_window_helper") == 1;
    }));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "kthreadd"), 0);
}

TEST_F(X11Probes, AnApplicationThatOpensAWindowCountsAsRunningAtOnce) {
    // A process list that would otherwise be kept for an hour.
    auto windows = std::make_shared<X11Windows>(x_, catalog_, resolver_);
    auto processes = std::make_shared<ProcessScanner>(
        ProcessScanner::Options{"/proc", ::getuid(), std::chrono::hours(1)}, catalog_, resolver_);
    LinuxSystemActivity activity({windows, processes, nullptr, nullptr, std::nullopt});
    // The scan has to be finished before the helper starts. The list then lacks the helper and is
    // not due again for an hour, so only its window can make it count as running.
    ASSERT_TRUE(processes->waitForFreshList(davezor::testing::scaled(std::chrono::seconds(5))));
    EXPECT_TRUE(activity.runningInstances("org.example.ProbeHelper").empty());

    probes_test::Child known;
    const qint64 pid = helper(known, "probe-helper", "ProbeHelper");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] {
        const auto found = activity.runningInstances("org.example.ProbeHelper");
        return found.size() == 1 && found[0].processIdentifier == pid;
    }));
}

TEST_F(X11Probes, DisplaysFollowTheScreenLayout) {
    if (windows_->displays().size() < 2 || !probes_test::haveProgram("xrandr")) {
        GTEST_SKIP() << "needs the two-monitor X server of scripts/test";
    }
    int changes = 0;
    windows_->setDisplaysChanged([&] { ++changes; });
    if (!probes_test::run("xrandr", {"--output", "DUMMY1", "--off"})) {
        GTEST_SKIP() << "the second output cannot be switched off";
    }
    EXPECT_TRUE(waitFor([&] { return windows_->displays().size() == 1; }));
    EXPECT_GE(changes, 1);
    // Puts the second output back, which also restores the layout for later tests on the same
    // server. With DUMMY0 1920 wide, the display to its right begins at x = 1920.
    ASSERT_TRUE(probes_test::run(
        "xrandr", {"--output", "DUMMY1", "--mode", "1920x1080", "--right-of", "DUMMY0"}));
    EXPECT_TRUE(waitFor([&] { return windows_->displays().size() == 2; }));
    EXPECT_EQ(windows_->displays().at(1).x, 1920);
}

// Used to place an event before or after a moment: if the moment was 0.50 s ago and the last key
// 0.12 s ago, the key came later. Both ages are compared on a clock that never goes backwards.
double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

TEST_F(X11Probes, KeyPressesAndLeftDragsAreTimed) {
    if (!probes_test::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    std::shared_ptr<X11InputActivity> input = X11InputActivity::create(x_);
    ASSERT_TRUE(input) << "the server has XInput 2.2";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(probes_test::run("xdotool", {"key", "shift"}));
    EXPECT_TRUE(waitFor([&] { return input->secondsSinceLastKeyDown() < secondsSince(start); }));

    // A click without moving is no drag. Events arrive in order: once the key pressed
    // after the click is seen, the click has been handled.
    const auto beforeClick = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        probes_test::run("xdotool", {"mousemove", "400", "400", "click", "1", "key", "shift"}));
    ASSERT_TRUE(
        waitFor([&] { return input->secondsSinceLastKeyDown() < secondsSince(beforeClick); }));
    // An age greater than the time since the click began means that the click was not recorded as
    // a drag.
    EXPECT_GT(input->secondsSinceLastLeftDrag(), secondsSince(beforeClick));

    const auto beforeDrag = std::chrono::steady_clock::now();
    // Motion is listened to from the press on, and a hand takes longer than this to
    // move. Relative moves: absolute ones are warps, which no device reports.
    ASSERT_TRUE(
        probes_test::run("xdotool", {"mousedown", "1", "sleep", "0.3", "mousemove_relative", "20",
                                     "20", "mousemove_relative", "20", "20", "mouseup", "1"}));
    EXPECT_TRUE(
        waitFor([&] { return input->secondsSinceLastLeftDrag() < secondsSince(beforeDrag); }));
}

// Started while the user is already away: seen as away at once, counted from the last input,
// and back with the next input. The server's alarms alone would say nothing until then.
TEST_F(X11Probes, AUserAlreadyAwayAtStartIsSeenAway) {
    {
        // This first instance only establishes that the user has been idle for two seconds. It is
        // gone before the one under test is created, which therefore starts in the middle of an
        // idle period.
        const auto questions = X11IdleTime::create(x_, nullptr, false);
        ASSERT_TRUE(questions);
        ASSERT_TRUE(waitFor([&] { return questions->secondsSinceLastInput() >= 2.0; }, 10000))
            << "something keeps the display busy";
    }
    const auto idle = X11IdleTime::create(x_, nullptr, true);
    ASSERT_TRUE(idle);
    ASSERT_TRUE(idle->usesAlarms());
    EXPECT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() >= 2.0; }, 3000));
    if (!probes_test::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(probes_test::run("xdotool", {"mousemove_relative", "5", "5"}));
    // One small movement must bring the age down, and the next line checks that it then grows
    // again, so the return to idle is noticed a second time.
    EXPECT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() < 0.5; }));
    EXPECT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() >= 1.2; }, 5000));
}

TEST_F(X11Probes, InputResetsTheIdleTime) {
    if (!probes_test::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    // The server's idle alarms, and the questions that stand in where it has none.
    for (const bool alarms : {true, false}) {
        SCOPED_TRACE(alarms ? "alarms" : "questions");
        std::unique_ptr<X11IdleTime> idle = X11IdleTime::create(x_, nullptr, alarms);
        ASSERT_TRUE(idle) << "the server has the screen saver extension";
        // Makes sure that the requested way is really in use, so that the two rounds do not test
        // the same one.
        EXPECT_EQ(idle->usesAlarms(), alarms);
        // Pointer motion only: no press that a shortcut could see.
        ASSERT_TRUE(probes_test::run("xdotool", {"mousemove", "10", "10"}));
        // The age has to be high first; otherwise the drop below 0.5 after the next movement would
        // prove nothing.
        ASSERT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() >= 1.2; }, 5000));
        ASSERT_TRUE(probes_test::run("xdotool", {"mousemove_relative", "5", "5"}));
        EXPECT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() < 0.5; }));
        // Idle again, and counted from the last input rather than from when it was noticed.
        const auto moved = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return idle->secondsSinceLastInput() >= 1.2; }, 5000));
        EXPECT_LE(idle->secondsSinceLastInput(), secondsSince(moved) + 0.1);
    }
}

}  // namespace
