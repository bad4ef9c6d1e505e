/*
 * Checks AutoPauseMonitor::resolveReason, which turns configuration, system activity and the clock
 * into one pause reason or none. The first check that holds decides: the program's own window in
 * front comes first and rules out a pause, working hours and the pause list come before calls, and
 * calls before players and full screen. Machine holds the three inputs, and every table row
 * arranges a new one, starting from the default configuration. The last test counts the questions
 * put to the system, since a check that is off or no longer needed must not ask.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/AppConfig.h"
#include "fakes/FakeSystemActivity.h"
#include "monitors/AutoPauseMonitor.h"
#include "runtime/Clock.h"

namespace davezor {
namespace {

constexpr TimePoint nineInTheMorning = 1'779'958'800.0;  // a Thursday, UTC

ApplicationInfo app(std::string id, std::optional<std::string> name, std::int32_t pid,
                    bool terminated = false) {
    return {std::move(id), std::move(name), pid, terminated};
}

struct Machine {
    AppConfig config;
    FakeSystemActivity activity;
    ManualClock clock{nineInTheMorning};

    std::optional<PauseReason> resolve() {
        return AutoPauseMonitor::resolveReason(config, activity, clock);
    }
    // The application in front is also put in the running list, after the others, so checks that
    // look at either place see a consistent machine.
    void front(const ApplicationInfo& a, std::vector<ApplicationInfo> others = {}) {
        activity.setFrontmost(a);
        others.push_back(a);
        activity.setRunning(std::move(others));
    }
    void outsideWorkHours() {
        config.workHoursEnabled = true;
        // The clock stands at 09:00, minute 540 of the day, an hour before work starts at minute
        // 600.
        config.workStartMinute = 600;  // from 10:00
    }
};

using Arrange = std::function<void(Machine&)>;

TEST(ResolveReasonTest, ChecksRunInTheirFixedOrder) {
    struct Case {
        const char* name;
        Arrange setup;
        std::optional<PauseReason> expected;
    };
    // The rows capture this by reference, which holds because they are run before the test
    // returns.
    const auto pauseList = [](Machine& m, DeepFocusMode mode) {
        m.config.pauseForAppsEnabled = true;
        // The listed name differs from the "Builder" that the application reports, so the expected
        // reason shows which of the two names is used.
        m.config.pauseApps = {{"org.gnome.Builder", "Builder (mine)", mode}};
    };
    const std::vector<Case> cases{
        {"nothing going on", [](Machine&) {}, std::nullopt},
        {"own window in front beats everything",
         [](Machine& m) {
             m.front(app("com.davezor.menubar", "Davezor", 10));
             // Both this and the microphone would give a reason on their own; the own window in
             // front suppresses them.
             m.outsideWorkHours();
             m.activity.setMicrophoneInUse(true);
         },
         std::nullopt},
        {"unknown own identifier and unknown front count as equal",
         [](Machine& m) {
             // No application is set in front either. Two unknown identifiers compare equal, so
             // this is treated as the own window and the microphone in use gives no reason.
             m.activity.setOwnBundleIdentifier(std::nullopt);
             m.activity.setMicrophoneInUse(true);
         },
         std::nullopt},
        {"working hours come before a call",
         [](Machine& m) {
             m.outsideWorkHours();
             // Zoom in front would be a meeting, so the expected result shows that working hours
             // are checked earlier.
             m.front(app("us.zoom.Zoom", "Zoom", 11));
         },
         PauseReason::outsideWorkHours()},
        {"an open pause-list app in the background, named as listed, before a call",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::open);
             // Nothing is put in front: an open entry needs just a live running instance. The
             // microphone is in use as well, so the result also shows that the pause list goes
             // before meetings.
             m.activity.setRunning({app("org.gnome.Builder", "Builder", 12)});
             m.activity.setMicrophoneInUse(true);
         },
         PauseReason::app("Builder (mine)")},
        {"pause list switched off",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::open);
             m.config.pauseForAppsEnabled = false;
             m.activity.setRunning({app("org.gnome.Builder", "Builder", 12)});
         },
         std::nullopt},
        {"a terminated instance does not count",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::open);
             m.activity.setRunning({app("org.gnome.Builder", "Builder", 12, true)});
         },
         std::nullopt},
        {"an entry without id is skipped",
         [](Machine& m) {
             m.config.pauseForAppsEnabled = true;
             m.config.pauseApps = {{"", "Nameless", DeepFocusMode::open}};
             m.activity.setRunning({app("", "Nameless", 13)});
         },
         std::nullopt},
        {"foreground entry in the background",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::foreground);
             // Builder runs but Maps is in front, and a foreground entry asks for the front place.
             m.front(app("org.gnome.Maps", "Maps", 14), {app("org.gnome.Builder", "Builder", 12)});
         },
         std::nullopt},
        {"foreground entry in front",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::foreground);
             m.front(app("org.gnome.Builder", "Builder", 12));
         },
         PauseReason::app("Builder (mine)")},
        {"full-screen entry in front but windowed",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::foregroundFullscreen);
             m.config.pauseOnFullscreen = false;
             m.front(app("org.gnome.Builder", "Builder", 12));
         },
         std::nullopt},
        {"full-screen entry in front and full screen",
         [&](Machine& m) {
             pauseList(m, DeepFocusMode::foregroundFullscreen);
             m.front(app("org.gnome.Builder", "Builder", 12));
             // Full screen is looked up by process identifier, so 12 must match the application
             // above. The general full-screen check is on here too; getting the listed name shows
             // that the pause list is asked first.
             m.activity.setFullScreen(12, true);
         },
         PauseReason::app("Builder (mine)")},
        {"a meeting app in the background with no microphone",
         [](Machine& m) { m.activity.setRunning({app("zoom", "Zoom", 15)}); }, std::nullopt},
        {"a meeting app in front",
         [](Machine& m) { m.front(app("com.microsoft.Teams", "Teams", 16)); },
         PauseReason::meeting()},
        {"any microphone use, whatever is in front",
         [](Machine& m) {
             // A text editor is no meeting application, so the microphone alone makes this a
             // meeting.
             m.front(app("org.gnome.TextEditor", "Text Editor", 17));
             m.activity.setMicrophoneInUse(true);
         },
         PauseReason::meeting()},
        {"meetings switched off",
         [](Machine& m) {
             // One switch covers both signs of a call, the application in front and the
             // microphone; both are present here and neither counts.
             m.config.pauseForMeetings = false;
             m.front(app("us.zoom.Zoom", "Zoom", 11));
             m.activity.setMicrophoneInUse(true);
         },
         std::nullopt},
        {"a hidden player, front-most only",
         [](Machine& m) { m.activity.setRunning({app("vlc", "VLC media player", 18)}); },
         std::nullopt},
        {"a hidden player, anywhere",
         [](Machine& m) {
             // By default a player must be in front. This mode also accepts one found in the
             // running list.
             m.config.videoPauseMode = VideoPauseMode::anywhere;
             m.activity.setRunning({app("vlc", "VLC media player", 18)});
         },
         PauseReason::app("VLC media player")},
        {"a hidden player without a name, anywhere",
         [](Machine& m) {
             m.config.videoPauseMode = VideoPauseMode::anywhere;
             // A nameless player found in the running list goes by its identifier. A nameless one
             // in front gets a fixed generic word instead, as a later row expects.
             m.activity.setRunning({app("mpv", std::nullopt, 19)});
         },
         PauseReason::app("mpv")},
        {"a browser playing, anywhere",
         [](Machine& m) {
             m.config.videoPauseMode = VideoPauseMode::anywhere;
             // A playing browser is known by the name the system reports for it, with no entry in
             // the running list. It counts in this mode and not in the default one.
             m.activity.setPlayingMediaPlayer("Firefox");
         },
         PauseReason::app("Firefox")},
        {"a browser playing, front-most only",
         [](Machine& m) { m.activity.setPlayingMediaPlayer("Firefox"); }, std::nullopt},
        {"a player in front without a name",
         [](Machine& m) { m.front(app("io.mpv.Mpv", std::nullopt, 20)); },
         PauseReason::app("应用")},
        {"video switched off",
         [](Machine& m) {
             m.config.pauseForVideo = false;
             m.front(app("vlc", "VLC", 18));
         },
         std::nullopt},
        {"a recorder running",
         [](Machine& m) {
             // This check is off unless switched on, unlike meetings, video and full screen; the
             // next row relies on that default.
             m.config.pauseForScreenRecording = true;
             m.activity.setRunning({app("com.obsproject.Studio", "OBS Studio", 21)});
         },
         PauseReason::screenRecording()},
        {"a recorder running, check switched off",
         [](Machine& m) { m.activity.setRunning({app("obs", "OBS", 21)}); }, std::nullopt},
        {"an application full screen",
         [](Machine& m) {
             m.front(app("org.gnome.Maps", "Maps", 14));
             m.activity.setFullScreen(14, true);
         },
         PauseReason::fullscreen()},
        {"full screen switched off",
         [](Machine& m) {
             // Maps really is full screen below, so the switch alone decides the result.
             m.config.pauseOnFullscreen = false;
             m.front(app("org.gnome.Maps", "Maps", 14));
             m.activity.setFullScreen(14, true);
         },
         std::nullopt},
        {"a call outranks a player and full screen",
         [](Machine& m) {
             // A player in front, full screen and the microphone all hold at once, and the meeting
             // wins.
             m.front(app("vlc", "VLC", 18));
             m.activity.setFullScreen(18, true);
             m.activity.setMicrophoneInUse(true);
         },
         PauseReason::meeting()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each row, so settings and activity from one row cannot reach the next.
        Machine m;
        c.setup(m);
        EXPECT_EQ(m.resolve(), c.expected);
    }
}

TEST(ResolveReasonTest, AsksOnlyWhatTheEnabledChecksNeedUpToTheFirstReason) {
    Machine m;
    // With these three off, and the pause list and screen recording off by default, no enabled
    // check needs the microphone, the full-screen state or the running list.
    m.config.pauseForMeetings = false;
    m.config.pauseOnFullscreen = false;
    m.config.pauseForVideo = false;
    m.front(app("org.gnome.Maps", "Maps", 14));
    EXPECT_EQ(m.resolve(), std::nullopt);
    EXPECT_EQ(m.activity.calls().microphone, 0);
    EXPECT_EQ(m.activity.calls().fullScreen, 0);
    EXPECT_EQ(m.activity.calls().running, 0);

    Machine call;
    // The meeting is found through the microphone, so the later questions about full screen and
    // media players are not asked.
    call.activity.setMicrophoneInUse(true);
    EXPECT_EQ(call.resolve(), PauseReason::meeting());
    EXPECT_EQ(call.activity.calls().fullScreen, 0);
    EXPECT_EQ(call.activity.calls().mediaPlayer, 0);
}

}  // namespace
}  // namespace davezor
