#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "../support/TestTime.h"

extern char** environ;

namespace fs = std::filesystem;

// The built program on the two-monitor X server the test script starts (1920×1080 each,
// side by side), with a few seconds of focus: heads-up card, break on both screens, buttons
// only under the pointer, the skip unlocking, and a clean exit in the middle of a break.
// (The reminder style leaves out the dim pulse, whose windows also cover each screen.)
namespace {

using Clock = std::chrono::steady_clock;

struct Window {
    int x, y, width, height;
};

// The mapped top-level windows of one process, from the X server itself.
class XProbe {
public:
    XProbe() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        pidAtom_ = atom("_NET_WM_PID");
    }
    ~XProbe() { xcb_disconnect(connection_); }
    bool ok() const { return xcb_connection_has_error(connection_) == 0; }

    std::vector<Window> windowsOf(pid_t pid) {
        std::vector<Window> found;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree) return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            auto* attrs = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, w), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attrs);
            if (!viewable || pidOf(w) != pid) continue;
            auto* g =
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr);
            if (g) found.push_back({g->x, g->y, g->width, g->height});
            std::free(g);
        }
        std::free(tree);
        return found;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        xcb_atom_t a = XCB_ATOM_NONE;
        if (r) a = r->atom;
        std::free(r);
        return a;
    }
    long pidOf(xcb_window_t w) {
        auto* r = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        long pid = -1;
        if (r && xcb_get_property_value_length(r) == 4) {
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(r));
        }
        std::free(r);
        return pid;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void pointerTo(int x, int y) {
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}

void clickAt(int x, int y) {
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

// The first line a command prints.
std::string firstLine(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        if (std::fgets(buffer, sizeof buffer, p) != nullptr) out = buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A visible window whose title matches `pattern` (as the window manager has placed it).
// Patterns stay ASCII: how xdotool reads other text depends on the locale.
bool findWindow(const std::string& pattern, Window& found) {
    const std::string id =
        firstLine("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null");
    if (id.empty()) return false;
    const auto value = [&](const char* key) {
        return firstLine("xwininfo -id " + id + " | awk -F: '/" + key + "/ {print $2}'");
    };
    try {
        found = {std::stoi(value("Absolute upper-left X")),
                 std::stoi(value("Absolute upper-left Y")), std::stoi(value("Width")),
                 std::stoi(value("Height"))};
    } catch (const std::exception&) {
        return false;
    }
    return found.width > 1;
}

// Polls (every 50 ms, bounded) until `done` holds.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + davezor::testing::scaled(limit);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The running program's state from its control interface (`davezor status`). The answer
// comes from its event loop, so whatever reached the program before the question (the
// clicks of an xdotool that has returned) has been handled by then.
struct Status {
    std::string phase;
    double remaining = 0;
};

std::optional<Status> status() {
    const std::string json = firstLine(std::string("ASAN_OPTIONS=detect_leaks=0 '") +
                                       DAVEZOR_PROGRAM + "' status 2>/dev/null");
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object() || !j.contains("phase") || !j.contains("remaining")) return std::nullopt;
    return Status{j["phase"].get<std::string>(), j["remaining"].get<double>()};
}

bool coversBothScreens(const std::vector<Window>& ws) {
    bool leftCovered = false, rightCovered = false;
    for (const Window& w : ws) {
        leftCovered |= w.x == 0 && w.y == 0 && w.width == 1920 && w.height == 1080;
        rightCovered |= w.x == 1920 && w.y == 0 && w.width == 1920 && w.height == 1080;
    }
    return leftCovered && rightCovered;
}

bool hasCardTopRight(const std::vector<Window>& ws) {
    for (const Window& w : ws) {
        // The heads-up card's outline (372 wide) 28 from the right edge and 24 from the top;
        // its window holds the shadow in margins of 11 at the sides and 5 at the top.
        if (w.width == 372 + 2 * 11 && w.x + w.width == 3840 - 28 + 11 && w.y == 24 - 5) {
            return true;
        }
    }
    return false;
}

class ShellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test X server";
        if (!x_.ok()) GTEST_SKIP() << "cannot reach the X server";
        if (run({"xdotool", "version"}) != 0) GTEST_SKIP() << "needs xdotool";
        home_ = fs::temp_directory_path() / ("davezor-shell-e2e-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        const fs::path folder = home_ / "cfg" / "com.davezor.menubar";
        fs::create_directories(folder);
        std::ofstream(folder / "com.davezor.config.v1") << R"({
            "focusSeconds": 8, "breakSeconds": 60, "reminderStyle": "headsUp",
            "headsUpLeadSeconds": 6, "headsUpDurationSeconds": 6,
            "floatingLeadSeconds": 3, "skipDifficulty": "balanced", "skipDelaySeconds": )"
                                                          << skipDelay().count() << R"(,
            "allowPostpone": false, "delayWhileTyping": false, "soundEnabled": false})";
        statsFile_ = folder / "com.davezor.stats.v1";
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!home_.empty()) fs::remove_all(home_);
    }

    void start() {
        std::vector<std::string> env{
            "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / "cfg").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(),
            std::string("DISPLAY=") + std::getenv("DISPLAY"), "ASAN_OPTIONS=detect_leaks=0"};
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
        }
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = DAVEZOR_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }

    std::vector<Window> windows() { return x_.windowsOf(pid_); }

    // Clicks up the middle of a screen's lower part, where the break screen's buttons sit.
    // One xdotool for the whole row: a process per click is slow on a loaded machine.
    void clickButtonRow(int screenLeft) {
        std::vector<std::string> args{"xdotool"};
        for (int y = 1080 - 60; y >= 1080 - 240; y -= 8) {
            for (const std::string& a : {std::string("mousemove"), std::to_string(screenLeft + 960),
                                         std::to_string(y), std::string("click"), std::string("1")}) {
                args.push_back(a);
            }
        }
        run(args);
    }

    int terminate() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const bool ended = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
                                   std::chrono::seconds(20));
        pid_ = -1;
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Long enough that the clicks before it (two rows of them, slow on a loaded machine)
    // are over before skipping unlocks.
    static std::chrono::seconds skipDelay() {
        return std::chrono::seconds(std::min(40, static_cast<int>(4 * davezor::testing::timeScale())));
    }

    XProbe x_;
    fs::path home_;
    fs::path statsFile_;
    pid_t pid_ = -1;
};

TEST_F(ShellEndToEnd, CardThenBreakOnBothScreensSkipAndQuitDuringABreak) {
    using namespace std::chrono_literals;
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus";
    pointerTo(2880, 400);  // the right screen
    start();

    // The card comes before the break, in the corner of the screen under the pointer.
    ASSERT_TRUE(waitFor([&] { return hasCardTopRight(windows()); }, 40s));
    EXPECT_FALSE(coversBothScreens(windows()));

    ASSERT_TRUE(waitFor([&] { return coversBothScreens(windows()); }, 20s));
    const auto breakStart = Clock::now();
    // The card leaves when the break begins (after its short fade).
    EXPECT_TRUE(waitFor([&] { return !hasCardTopRight(windows()); }, 2s));

    // Held back: nothing under the pointer ends the break yet, and the left screen has no
    // buttons at all.
    clickButtonRow(1920);
    clickButtonRow(0);
    const auto now = status();  // the clicks handled
    ASSERT_LT(Clock::now(), breakStart + skipDelay()) << "the clicks took longer than the delay";
    ASSERT_TRUE(now);
    EXPECT_EQ(now->phase, "break");
    EXPECT_TRUE(coversBothScreens(windows()));

    // Past the delay (and a second more, for the view to follow) the left screen still
    // offers nothing; the right one's skip works.
    const double breakSeconds = 60;
    const double unlocked = breakSeconds - static_cast<double>(skipDelay().count()) - 1;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = status();
            return s && s->phase == "break" && s->remaining <= unlocked;
        },
        skipDelay() + 10s));
    clickButtonRow(0);
    const auto afterLeft = status();
    ASSERT_TRUE(afterLeft);
    EXPECT_EQ(afterLeft->phase, "break");
    ASSERT_TRUE(coversBothScreens(windows()));
    clickButtonRow(1920);
    ASSERT_TRUE(waitFor([&] { return windows().empty() || !coversBothScreens(windows()); }, 5s));

    // The next break: quitting in the middle of it (a second in, as the engine counts)
    // ends it as aborted and exits cleanly.
    ASSERT_TRUE(waitFor([&] { return coversBothScreens(windows()); }, 30s));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = status();
            return s && s->phase == "break" && s->remaining < breakSeconds;
        },
        10s));
    EXPECT_EQ(terminate(), 0);

    std::ifstream in(statsFile_);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const auto today = nlohmann::json::parse(text.str())["today"];
    EXPECT_EQ(today["breaksSkipped"], 1);
    EXPECT_EQ(today["breaksCompleted"], 0);  // the aborted break is neither
    EXPECT_GT(today["breakSeconds"].get<double>(), 0.0);
}

TEST_F(ShellEndToEnd, SettingsOpenFromThePanelWriteAtOnceAndCloseWithTheKeyboard) {
    using namespace std::chrono_literals;
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus";
    const fs::path config = home_ / "cfg" / "com.davezor.menubar" / "com.davezor.config.v1";
    std::ofstream(config) << R"({"soundEnabled": false})";
    pointerTo(400, 400);
    start();

    // The panel, asked for over the control interface; then its settings button (again
    // until the window shows: the panel may still be settling under the window manager).
    const auto openPanel = [] {
        return run({"dbus-send", "--session", "--print-reply", "--dest=com.davezor.menubar",
                    "/com/davezor/menubar", "com.davezor.Control1.OpenPanel"}) == 0;
    };
    ASSERT_TRUE(waitFor(openPanel, 30s));
    Window settings{};
    const auto openSettings = [&] {
        if (findWindow("^Davezor .", settings)) return true;
        Window panel{};
        if (!findWindow("^Davezor$", panel)) {
            openPanel();
            return false;
        }
        // A click that misses a panel still settling is made again on the next round.
        clickAt(panel.x + 30, panel.y + panel.height - 14);
        return waitFor([&] { return findWindow("^Davezor .", settings); }, 2s);
    };
    ASSERT_TRUE(waitFor(openSettings, 30s));
    EXPECT_EQ(settings.width, 780);
    EXPECT_EQ(settings.height, 600);

    // The first switch of the general section turns the program off; the record on disk
    // follows at once.
    const auto enabled = [&]() -> std::optional<bool> {
        std::ifstream in(config);
        std::stringstream text;
        text << in.rdbuf();
        const auto j = nlohmann::json::parse(text.str(), nullptr, false);
        if (!j.is_object() || !j.contains("isEnabled") || !j["isEnabled"].is_boolean()) {
            return std::nullopt;
        }
        return j["isEnabled"].get<bool>();
    };
    ASSERT_TRUE(waitFor([&] { return enabled() == true; }, 5s));
    clickAt(settings.x + 726, settings.y + 148);
    EXPECT_TRUE(waitFor([&] { return enabled() == false; }, 5s));

    // The keys that close a window, pressed (XTEST) into the focused settings window under
    // the window manager: Ctrl+W, and Ctrl+F4 once it is open again.
    for (const char* keys : {"ctrl+w", "ctrl+F4"}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(waitFor(openSettings, 30s));
        ASSERT_EQ(run({"xdotool", "search", "--onlyvisible", "--name", "^Davezor .",
                       "windowactivate", "--sync"}),
                  0);
        // The keys go where the X server's focus is: into the settings window.
        const std::string id =
            firstLine("xdotool search --onlyvisible --name '^Davezor .' 2>/dev/null");
        ASSERT_TRUE(waitFor([&] { return firstLine("xdotool getwindowfocus") == id; }, 5s));
        ASSERT_EQ(run({"xdotool", "key", keys}), 0);
        EXPECT_TRUE(waitFor(
            [&] {
                Window still{};
                return !findWindow("^Davezor .", still);
            },
            5s));
    }
    EXPECT_EQ(terminate(), 0);
}

}  // namespace
