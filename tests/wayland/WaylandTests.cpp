// Davezor's own Wayland sources against a real compositor. run-sway-suite starts a
// headless sway (two outputs, XWayland) and sets WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
// SWAYSOCK; input is made through the compositor with `swaymsg seat - cursor move`.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/system/AppIdentity.h"
#include "platform/linux/wayland/WaylandConnection.h"
#include "platform/linux/wayland/WaylandIdle.h"
#include "platform/linux/wayland/WaylandToplevels.h"
#include "../support/TestTime.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace davezor;
using namespace std::chrono_literals;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Pumps the Qt event loop (which reads the Wayland socket) until `done` holds; bounded.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > davezor::testing::scaledMs(timeoutMs)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

int sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

void moveCursor() {
    // Back and forth, so that many moves never pin the pointer in a corner.
    static bool back = false;
    back = !back;
    ASSERT_EQ(sh(back ? "swaymsg seat - cursor move 5 5" : "swaymsg -- seat - cursor move -5 -5"), 0);
}

std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        // fread, not fgets: a screenshot of a dark output is mostly zero bytes.
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class Child {
public:
    explicit Child(std::vector<std::string> argv, std::vector<std::string> extraEnv = {}) {
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.emplace_back(*e);
        envs.insert(envs.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : envs) e.push_back(s.data());
        e.push_back(nullptr);
        if (::posix_spawnp(&pid_, a[0], nullptr, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(20ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script checks this too; here it guards a run by hand.
        ASSERT_FALSE(env("WAYLAND_DISPLAY").empty()) << "run through tests/wayland/run-sway-suite";
        connection = WaylandConnection::open(env("WAYLAND_DISPLAY"));
        ASSERT_TRUE(connection) << "cannot connect to " << env("WAYLAND_DISPLAY");
    }

    std::shared_ptr<WaylandConnection> connection;
};

TEST_F(WaylandTest, FindsTheIdleProtocolTheToplevelListAndBothOutputs) {
    EXPECT_NE(connection->idleProtocol(), WaylandConnection::IdleProtocol::none);
    EXPECT_TRUE(connection->offersToplevels());
    const auto& names = connection->interfaces();
    EXPECT_EQ(std::count(names.begin(), names.end(), "wl_output"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "zwlr_layer_shell_v1"), 1);
    // sway 1.8 and later offer the standard idle protocol (1.7 only KDE's), and it wins.
    const auto version = nlohmann::json::parse(capture("swaymsg -t get_version -r"), nullptr, false);
    ASSERT_FALSE(version.is_discarded()) << "swaymsg -t get_version answered no JSON";
    const int major = version.value("major", 0), minor = version.value("minor", 0);
    if (major > 1 || (major == 1 && minor >= 8)) {
        EXPECT_EQ(connection->idleProtocol(), WaylandConnection::IdleProtocol::extIdleNotifier)
            << "sway " << major << "." << minor;
    }
}

TEST_F(WaylandTest, IdleTimeGrowsWithoutInputAndDropsOnInput) {
    WaylandIdleTime idle(connection);
    moveCursor();
    // The notification fires a second after the last input; from then on the answer grows.
    ASSERT_TRUE(spinUntil([&] { return idle.secondsSinceLastInput() >= 1.5; }));
    const double before = idle.secondsSinceLastInput();
    EXPECT_LT(before, 10.0);
    moveCursor();
    ASSERT_TRUE(spinUntil([&] { return idle.secondsSinceLastInput() == 0.0; }));
}

TEST_F(WaylandTest, TypingEndsAsAnEventOneGraceAfterTheLastInput) {
    double grace = 2;
    WaylandTyping typing(connection, [&] { return grace; });
    EXPECT_EQ(WaylandTyping::timeoutFor(2), 2000ms);
    EXPECT_EQ(WaylandTyping::timeoutFor(0), 500ms);
    QElapsedTimer sinceInput;
    sinceInput.start();
    moveCursor();
    // Input younger than the grace: still typing, until one grace after the input.
    EXPECT_LT(typing.secondsSinceLastKeyDown(), grace);
    ASSERT_TRUE(spinUntil([&] { return typing.secondsSinceLastKeyDown() >= grace; }));
    EXPECT_GE(sinceInput.elapsed(), 2000) << "typing ended before the grace was over";
    EXPECT_GE(typing.secondsSinceLastLeftDrag(), grace);

    // A new grace takes effect with a fresh notification.
    grace = 1;
    EXPECT_LT(typing.secondsSinceLastKeyDown(), grace);
    ASSERT_TRUE(spinUntil([&] { return typing.secondsSinceLastKeyDown() >= grace; }, 5000));
}

TEST_F(WaylandTest, FrontApplicationAndFullScreenFollowTheCompositor) {
    auto catalog = std::make_shared<DesktopCatalog>(
        std::vector<fs::path>{"/usr/share/applications"}, std::vector<std::string>{});
    catalog->reloadIfChanged();
    WaylandToplevels toplevels(connection, catalog, "com.davezor.menubar");

    Child foot({"foot"});
    ASSERT_TRUE(foot.started()) << "foot is not installed";
    ASSERT_TRUE(spinUntil([&] {
        auto front = toplevels.frontmost();
        return front && front->bundleIdentifier == "foot";
    })) << "foot never came to the front";
    EXPECT_EQ(toplevels.frontmost()->localizedName.value_or(""), "Foot");
    EXPECT_FALSE(toplevels.isFullScreen(0));
    const auto apps = toplevels.applicationsWithWindows();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].bundleIdentifier, "foot");

    ASSERT_EQ(sh("swaymsg '[app_id=foot] fullscreen enable'"), 0);
    ASSERT_TRUE(spinUntil([&] { return toplevels.isFullScreen(0); }));
    // The output comes in its own event, which may follow the state by a batch.
    ASSERT_TRUE(spinUntil([&] { return toplevels.fullScreenOutputs().size() == 1; }));
    EXPECT_EQ(toplevels.fullScreenOutputs()[0].rfind("HEADLESS-", 0), 0u);

    ASSERT_EQ(sh("swaymsg '[app_id=foot] fullscreen disable'"), 0);
    ASSERT_TRUE(spinUntil([&] { return !toplevels.isFullScreen(0); }));
}

TEST(AppIdIdentity, FollowsTheDesktopEntriesLikeWindowClasses) {
    DesktopIndex index;
    index.add("org.gnome.Totem", "[Desktop Entry]\nType=Application\nName=Videos\nExec=totem %U\n",
              {});
    index.add("firefox-esr",
              "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=firefox-esr %u\n"
              "StartupWMClass=Firefox-esr\n",
              {});
    struct Case {
        std::string appId;
        std::string identifier;
        std::string name;
    };
    const std::vector<Case> cases{
        {"org.gnome.Totem", "org.gnome.Totem", "Videos"},          // the entry's own id
        {"org.gnome.Totem.desktop", "org.gnome.Totem", "Videos"},  // with its suffix
        {"firefox-esr", "firefox-esr", "Firefox ESR"},
        {"Firefox-esr", "firefox-esr", "Firefox ESR"},              // StartupWMClass, any case
        {"totem", "org.gnome.Totem", "Videos"},                     // the program it starts
        {"weston-terminal", "weston-terminal", "weston-terminal"},  // no entry
    };
    for (const auto& c : cases) {
        const AppIdentity id = identityFromAppId(c.appId, index);
        EXPECT_EQ(id.identifier, c.identifier) << c.appId;
        EXPECT_EQ(id.name.value_or(""), c.name) << c.appId;
    }
}

// The program itself in the session: idle and full-screen pauses, and what it says it uses.
class ProgramInWayland : public WaylandTest {
protected:
    void SetUp() override {
        WaylandTest::SetUp();
        home_ = fs::temp_directory_path() / ("davezor-wl-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "cfg" / "com.davezor.menubar");
        writeConfig(R"({"pauseWhenIdle": true, "idleThresholdSeconds": 3,
                        "pauseOnFullscreen": true, "cooldownSeconds": 0})");
    }
    void writeConfig(const std::string& json) {
        std::ofstream(home_ / "cfg" / "com.davezor.menubar" / "com.davezor.config.v1") << json;
    }
    void TearDown() override {
        program_.reset();
        fs::remove_all(home_);
    }

    void start(std::vector<std::string> extra = {"QT_QPA_PLATFORM=offscreen"}) {
        std::vector<std::string> envs{
            "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / "cfg").string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(), "ASAN_OPTIONS=detect_leaks=0"};
        envs.insert(envs.end(), extra.begin(), extra.end());
        program_ = std::make_unique<Child>(std::vector<std::string>{DAVEZOR_PROGRAM}, envs);
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(waitForStatus([](const nlohmann::json& j) { return j.contains("sources"); }))
            << "the program never answered `davezor status`";
    }

    nlohmann::json status() const {
        const std::string out = capture(std::string(DAVEZOR_PROGRAM) + " status 2>/dev/null");
        return nlohmann::json::parse(out, nullptr, false);
    }

    bool waitForStatus(const std::function<bool(const nlohmann::json&)>& ok,
                       int timeoutMs = 20000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(davezor::testing::scaledMs(timeoutMs));
        while (std::chrono::steady_clock::now() < until) {
            const auto j = status();
            if (!j.is_discarded() && ok(j)) return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // Waits for a state while the user keeps moving: one move alone is followed by idle
    // again after the threshold, which a slow poll could see first.
    bool waitForStatusWhileActive(const std::function<bool(const nlohmann::json&)>& ok) const {
        return waitForStatus([&](const nlohmann::json& j) {
            moveCursor();
            return ok(j);
        });
    }
    static auto reasonIs(const std::string& reason) {
        return [reason](const nlohmann::json& j) { return j.value("pauseReason", "") == reason; };
    }

    fs::path home_;
    std::unique_ptr<Child> program_;
};

TEST_F(ProgramInWayland, SaysWhichSourcesItUses) {
    start();
    const auto s = status().at("sources");
    const std::string idle = s.at("idle");
    EXPECT_TRUE(idle == "ext_idle_notifier_v1" || idle == "org_kde_kwin_idle") << idle;
    EXPECT_EQ(s.at("typing").get<std::string>().rfind(idle, 0), 0u) << s.dump();
    EXPECT_EQ(s.at("frontApplication"), "zwlr_foreign_toplevel_manager_v1");
    EXPECT_EQ(s.at("fullScreen"), "zwlr_foreign_toplevel_manager_v1");
    // The session as decided at start, with what the compositor offers.
    const std::string session = s.at("session");
    EXPECT_EQ(session.rfind("wayland (", 0), 0u) << session;
    EXPECT_NE(session.find("zwlr_foreign_toplevel_manager_v1"), std::string::npos) << session;
    EXPECT_EQ(s.at("windows"), "offscreen");
    EXPECT_EQ(s.at("surfaces"), "none yet") << "no window has been shown";
    // No portal on the test's bus: the hot keys say so.
    EXPECT_EQ(s.at("hotKeys"), "org.freedesktop.portal.GlobalShortcuts (unsupported)");
}

TEST_F(ProgramInWayland, PausesWhenIdleAndResumesOnInput) {
    start();
    moveCursor();
    ASSERT_TRUE(waitForStatus(reasonIs("idle"))) << status().dump();
    ASSERT_TRUE(waitForStatusWhileActive(reasonIs("none"))) << status().dump();
}

TEST_F(ProgramInWayland, FullScreenNativeClientPausesWithReasonFullscreen) {
    start();
    Child foot({"foot"});
    ASSERT_TRUE(foot.started());
    ASSERT_TRUE(
        spinUntil([] { return sh("swaymsg -t get_tree | grep -q '\"app_id\": \"foot\"'") == 0; }));
    ASSERT_EQ(sh("swaymsg '[app_id=foot] fullscreen enable'"), 0);
    ASSERT_TRUE(waitForStatus(reasonIs("fullscreen"))) << status().dump();
    ASSERT_EQ(sh("swaymsg '[app_id=foot] fullscreen disable'"), 0);
    ASSERT_TRUE(waitForStatusWhileActive(reasonIs("none"))) << status().dump();
}

// An app id that is neither a desktop entry nor the program's name (weston-terminal's
// "org.freedesktop.weston.wayland-terminal"): the listed application in front still pauses.
TEST_F(ProgramInWayland, ListedAppWhoseAppIdIsNotItsProgramPausesInFront) {
    writeConfig(R"({"pauseForAppsEnabled": true, "cooldownSeconds": 0,
                    "pauseApps": [{"id": "org.example.Unlisted", "name": "Unlisted",
                                   "mode": "foreground"}]})");
    start();
    Child foot({"foot", "--app-id", "org.example.Unlisted"});
    ASSERT_TRUE(foot.started());
    ASSERT_TRUE(waitForStatus(reasonIs("app"))) << status().dump();
}

// A screenshot of one output as raw RGB (grim's PPM).
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Shot screenshot(const std::string& output) {
    Shot shot;
    const std::string data = capture("grim -t ppm -o " + output + " - 2>/dev/null");
    std::istringstream in(data);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0) return {};
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) *
                    3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()),
            static_cast<std::streamsize>(shot.rgb.size()));
    if (in.gcount() != static_cast<std::streamsize>(shot.rgb.size())) return {};
    return shot;
}

// The share of pixels that differ between two shots of the same output.
double changed(const Shot& a, const Shot& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        if (std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
            24) {
            ++n;
        }
    }
    return static_cast<double>(n) / static_cast<double>(a.rgb.size() / 3);
}

bool footIsFullScreen() {
    return sh("swaymsg -t get_tree | grep -A40 '\"app_id\": \"foot\"' | "
              "grep -q '\"fullscreen_mode\": 1'") == 0;
}

// How the program's windows reach the compositor: XWayland (its own choice when there is an
// X display) or Qt straight on Wayland, where the compositor's layer shell holds them.
struct WindowPlatform {
    const char* name;
    std::vector<std::string> environment;
    const char* reported;
    std::string surfaces;  // the surface policy `davezor status` names
};

std::vector<WindowPlatform> windowPlatforms() {
    return {{"XWayland",
             {"DISPLAY=" + env("DAVEZOR_TEST_XWAYLAND_DISPLAY")},
             "xcb (XWayland)",
             "X11 override-redirect"},
            {"Wayland",
             {"QT_QPA_PLATFORM=wayland"},
             "wayland",
             std::string("layer shell (") + DAVEZOR_LAYER_ROUTE + ")"}};
}

// Whether sway lists a toplevel of the program (its layer surfaces are not in the tree).
bool programHasToplevel() {
    return sh("swaymsg -t get_tree | grep -q '\"app_id\": \"com.davezor.menubar\"'") == 0;
}

// The app id of the window sway has focused; empty when none (or a layer surface) has it.
std::string focusedAppId() {
    const auto tree = nlohmann::json::parse(capture("swaymsg -t get_tree -r"), nullptr, false);
    std::function<std::string(const nlohmann::json&)> find = [&](const nlohmann::json& n) {
        if (n.value("focused", false)) {
            return n.contains("app_id") && n["app_id"].is_string() ? n["app_id"].get<std::string>()
                                                                  : std::string();
        }
        for (const char* key : {"nodes", "floating_nodes"}) {
            if (!n.contains(key)) continue;
            for (const auto& child : n[key]) {
                if (auto found = find(child); !found.empty()) return found;
            }
        }
        return std::string();
    };
    return tree.is_discarded() ? std::string() : find(tree);
}

// Where two shots of the same output differ, as a box; empty when nowhere.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
};

bool differs(const Shot& a, const Shot& b, std::size_t i) {
    return std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
               std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
           24;
}

// The box of the changed pixels within `area`, counting only rows and columns with at least
// `least` changed pixels (a shadow's faint edge or a stray pixel does not widen it).
Box changedBox(const Shot& a, const Shot& b, Box area, int least = 8) {
    Box found{area.right + 1, area.bottom + 1, area.left - 1, area.top - 1};
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return {};
    area.right = std::min(area.right, a.width - 1);
    area.bottom = std::min(area.bottom, a.height - 1);
    std::vector<int> rows(static_cast<std::size_t>(a.height)),
        columns(static_cast<std::size_t>(a.width));
    for (int y = std::max(0, area.top); y <= area.bottom; ++y) {
        for (int x = std::max(0, area.left); x <= area.right; ++x) {
            if (differs(a, b, (static_cast<std::size_t>(y) * a.width + x) * 3)) {
                ++rows[static_cast<std::size_t>(y)];
                ++columns[static_cast<std::size_t>(x)];
            }
        }
    }
    for (int y = 0; y < a.height; ++y) {
        if (rows[static_cast<std::size_t>(y)] < least) continue;
        found.top = std::min(found.top, y);
        found.bottom = std::max(found.bottom, y);
    }
    for (int x = 0; x < a.width; ++x) {
        if (columns[static_cast<std::size_t>(x)] < least) continue;
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, x);
    }
    return found.empty() || found.bottom < found.top ? Box{} : found;
}

// The share of pixels in the top-right corner unlike the output's bottom-right pixel.
double unlikeBackground(const Shot& shot, int width, int height) {
    if (shot.rgb.empty()) return 1;
    const std::size_t last = shot.rgb.size() - 3;
    std::size_t n = 0, all = 0;
    for (int y = 0; y < height && y < shot.height; ++y) {
        for (int x = shot.width - width; x < shot.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 3;
            ++all;
            if (std::abs(shot.rgb[i] - shot.rgb[last]) +
                    std::abs(shot.rgb[i + 1] - shot.rgb[last + 1]) +
                    std::abs(shot.rgb[i + 2] - shot.rgb[last + 2]) >
                24) {
                ++n;
            }
        }
    }
    return all == 0 ? 1 : static_cast<double>(n) / static_cast<double>(all);
}

void startFullScreenFoot(std::unique_ptr<Child>& foot) {
    foot = std::make_unique<Child>(std::vector<std::string>{"foot"});
    ASSERT_TRUE(foot->started());
    ASSERT_TRUE(
        spinUntil([] { return sh("swaymsg -t get_tree | grep -q '\"app_id\": \"foot\"'") == 0; }));
    ASSERT_EQ(sh("swaymsg '[app_id=foot] fullscreen enable'"), 0);
    ASSERT_TRUE(spinUntil(footIsFullScreen));
    // Drawn at its full-screen size: two shots in a row alike on both outputs.
    Shot last1, last2;
    ASSERT_TRUE(spinUntil([&] {
        Shot now1 = screenshot("HEADLESS-1"), now2 = screenshot("HEADLESS-2");
        const bool still = !now1.rgb.empty() && now1.rgb == last1.rgb && now2.rgb == last2.rgb;
        last1 = std::move(now1);
        last2 = std::move(now2);
        return still;
    }));
}

// The break view covers both outputs above a full-screen native client, which stays full
// screen, through XWayland and straight on Wayland alike.
TEST_F(ProgramInWayland, BreakCoversEveryOutputAboveFullScreenAndLeavesItFullScreen) {
    ASSERT_EQ(sh("command -v grim"), 0) << "grim is not installed";
    ASSERT_FALSE(env("DAVEZOR_TEST_XWAYLAND_DISPLAY").empty()) << "sway started no XWayland";
    for (const auto& platform : windowPlatforms()) {
        SCOPED_TRACE(platform.name);
        std::unique_ptr<Child> foot;
        startFullScreenFoot(foot);
        const Shot before1 = screenshot("HEADLESS-1");
        const Shot before2 = screenshot("HEADLESS-2");
        ASSERT_FALSE(before1.rgb.empty()) << "grim took no screenshot";

        start(platform.environment);
        ASSERT_EQ(sh(std::string(DAVEZOR_PROGRAM) + " toggle-break"), 0);
        ASSERT_TRUE(waitForStatus(
            [](const nlohmann::json& j) { return j.value("phase", "") == "break"; }));
        EXPECT_EQ(status().at("sources").at("windows"), platform.reported);
        // The route this build was made with, the same on every release.
        EXPECT_EQ(status().at("sources").at("surfaces"), platform.surfaces);
        // Both outputs change almost entirely once the break view has faded in.
        ASSERT_TRUE(spinUntil(
            [&] {
                return changed(before1, screenshot("HEADLESS-1")) > 0.9 &&
                       changed(before2, screenshot("HEADLESS-2")) > 0.9;
            },
            15000))
            << "covered: " << changed(before1, screenshot("HEADLESS-1")) << " and "
            << changed(before2, screenshot("HEADLESS-2"));
        EXPECT_TRUE(footIsFullScreen());
        if (const char* keep = std::getenv("DAVEZOR_TEST_SHOTS")) {
            sh(std::string("grim -o HEADLESS-1 ") + keep + "/break-" + platform.name + "-1.png");
            sh(std::string("grim -o HEADLESS-2 ") + keep + "/break-" + platform.name + "-2.png");
        }

        ASSERT_EQ(sh(std::string(DAVEZOR_PROGRAM) + " toggle-break"), 0);
        ASSERT_TRUE(waitForStatus(
            [](const nlohmann::json& j) { return j.value("phase", "") == "focus"; }));
        EXPECT_TRUE(footIsFullScreen());
        program_.reset();
    }
}

// Straight on Wayland the heads-up card and the capsule come up in the top-right corner
// above a full-screen client without taking its focus or its full screen.
TEST_F(ProgramInWayland, CardAndCapsuleShowAboveFullScreenWithoutTakingFocus) {
    ASSERT_EQ(sh("command -v grim"), 0) << "grim is not installed";
    writeConfig(R"({"pauseWhenIdle": false, "pauseOnFullscreen": false, "focusSeconds": 14,
                    "headsUpLeadSeconds": 12, "floatingLeadSeconds": 8, "cooldownSeconds": 0})");
    std::unique_ptr<Child> foot;
    startFullScreenFoot(foot);
    ASSERT_TRUE(spinUntil([] { return focusedAppId() == "foot"; }));
    const Shot before1 = screenshot("HEADLESS-1");
    const Shot before2 = screenshot("HEADLESS-2");

    start({"QT_QPA_PLATFORM=wayland"});
    // The card: a box of about its width in the top-right corner of one output.
    const Box corner{before1.width - 600, 0, before1.width - 1, 400};
    const Shot* before = nullptr;
    std::string output;
    Box card;
    const auto cardShown = [&] {
        for (const auto& [name, shot] :
             {std::pair{"HEADLESS-1", &before1}, {"HEADLESS-2", &before2}}) {
            const Box b = changedBox(*shot, screenshot(name), corner);
            if (!b.empty() && b.right - b.left + 1 >= 360 && b.bottom - b.top + 1 >= 60) {
                before = shot;
                output = name;
                card = b;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(spinUntil(cardShown, 10000)) << "no card in a top-right corner";
    if (const char* keep = std::getenv("DAVEZOR_TEST_SHOTS")) {
        sh(std::string("grim ") + keep + "/card.png");
    }
    EXPECT_EQ(focusedAppId(), "foot");
    EXPECT_TRUE(footIsFullScreen());
    EXPECT_FALSE(programHasToplevel()) << "the card is a toplevel, not a layer surface";
    // The capsule follows as the break nears (four seconds after the card), in a place of its
    // own below the card; the user's window keeps the keyboard.
    const Box below{card.left, card.bottom + 4, before->width - 1, card.bottom + 160};
    Box capsule;
    const auto capsuleShown = [&] {
        capsule = changedBox(*before, screenshot(output), below);
        // Small, and ending within the band (the break view, when it comes, fills it).
        return !capsule.empty() && capsule.bottom - capsule.top + 1 >= 20 &&
               capsule.bottom < below.bottom - 20 && capsule.right - capsule.left + 1 < 360;
    };
    EXPECT_TRUE(spinUntil(capsuleShown, 15000))
        << "no capsule below the card (" << card.left << "," << card.top << " to " << card.right
        << "," << card.bottom << ") on " << output;
    if (const char* keep = std::getenv("DAVEZOR_TEST_SHOTS")) {
        sh(std::string("grim ") + keep + "/capsule.png");
    }
    EXPECT_EQ(focusedAppId(), "foot");
    EXPECT_TRUE(footIsFullScreen());
    EXPECT_FALSE(programHasToplevel()) << "the capsule is a toplevel, not a layer surface";
}

// Through XWayland the pointer's place is stale unless it was last over an X window: the
// card goes to the output of the window in front, as the compositor lists it.
TEST_F(ProgramInWayland, CardThroughXWaylandShowsOnTheOutputOfTheFrontWindow) {
    ASSERT_EQ(sh("command -v grim"), 0) << "grim is not installed";
    ASSERT_FALSE(env("DAVEZOR_TEST_XWAYLAND_DISPLAY").empty()) << "sway started no XWayland";
    writeConfig(R"({"pauseWhenIdle": false, "pauseOnFullscreen": false, "focusSeconds": 14,
                    "headsUpLeadSeconds": 12, "floatingLeadSeconds": 1, "cooldownSeconds": 0})");
    for (const std::string output : {"HEADLESS-2", "HEADLESS-1"}) {
        SCOPED_TRACE(output);
        const std::string other = output == "HEADLESS-1" ? "HEADLESS-2" : "HEADLESS-1";
        ASSERT_EQ(sh("swaymsg focus output " + output), 0);
        Child foot({"foot"});
        ASSERT_TRUE(foot.started());
        ASSERT_TRUE(spinUntil([] { return focusedAppId() == "foot"; }));
        // Drawn: two shots in a row alike.
        Shot before = screenshot(output);
        ASSERT_TRUE(spinUntil([&] {
            Shot next = screenshot(output);
            const bool still = !next.rgb.empty() && next.rgb == before.rgb;
            before = std::move(next);
            return still;
        }));

        start(windowPlatforms()[0].environment);
        const Box corner{before.width - 600, 0, before.width - 1, 400};
        ASSERT_TRUE(spinUntil(
            [&] {
                const Box b = changedBox(before, screenshot(output), corner);
                return !b.empty() && b.right - b.left + 1 >= 360 && b.bottom - b.top + 1 >= 60;
            },
            15000))
            << "no card in the top-right corner of " << output;
        // The other output shows an empty workspace: its corner is all background.
        EXPECT_LT(unlikeBackground(screenshot(other), 300, 120), 0.05)
            << "a card on " << other << " too";
        program_.reset();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
