/*
 * Checks what SystemActivity works out from the list of running applications, which
 * FakeSystemActivity lets a test set, and then the sets of known identifiers. Terminated instances
 * are the point to watch: runningAppName passes over them, runningBundleIDs and isAnyRunning still
 * count them, and runningInstances returns them with their flag.
 */
#include <gtest/gtest.h>

#include "fakes/FakeSystemActivity.h"
#include "platform/ApplicationSets.h"

using namespace davezor;

namespace {

ApplicationInfo app(std::optional<std::string> id, std::optional<std::string> name,
                    std::int32_t pid = 100, bool terminated = false) {
    return {std::move(id), std::move(name), pid, terminated};
}

TEST(SystemActivity, RunningAppNameTakesTheFirstLiveMatchInListOrder) {
    struct Case {
        const char* what;
        std::vector<ApplicationInfo> running;
        std::optional<std::string> expected;
    };
    // Order comes from the running list, not from the set: with gedit, mpv and vlc running, gedit
    // is no video player, so mpv is the first match and its name is returned.
    const std::vector<Case> cases{
        {"nothing listed", {}, std::nullopt},
        {"no member of the set", {app("gedit", "Text Editor")}, std::nullopt},
        {"list order decides",
         {app("gedit", "Editor"), app("mpv", "mpv Media Player"), app("vlc", "VLC")},
         "mpv Media Player"},
        {"a terminated instance is passed over",
         {app("vlc", "VLC old", 1, true), app("mpv", "mpv")},
         "mpv"},
        {"no name gives the identifier", {app("totem", std::nullopt)}, "totem"},
        {"no identifier never matches", {app(std::nullopt, "vlc")}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeSystemActivity probes;
        probes.setRunning(c.running);
        EXPECT_EQ(probes.runningAppName(videoBundleIDs()), c.expected) << c.what;
    }
}

TEST(SystemActivity, RunningIdentifiersIncludeTerminatedOnes) {
    FakeSystemActivity probes;
    // The entry without an identifier adds nothing to the set, even though it has a name, while
    // the terminated obs is still in it.
    probes.setRunning({app("obs", "OBS", 1, true), app(std::nullopt, "nameless"), app("bash", {})});
    EXPECT_EQ(*probes.runningBundleIDs(), (IdentifierSet{"obs", "bash"}));
    EXPECT_TRUE(probes.isAnyRunning(screenRecordingBundleIDs()));
    EXPECT_FALSE(probes.isAnyRunning(meetingBundleIDs()));
    // An empty set matches nothing, whatever is running.
    EXPECT_FALSE(probes.isAnyRunning({}));
}

TEST(SystemActivity, InstancesOfAnIdentifierKeepTheirTerminatedFlag) {
    FakeSystemActivity probes;
    probes.setRunning({app("zoom", "Zoom", 7, true), app("vlc", "VLC", 8), app("zoom", "Zoom", 9)});
    // The qualified name bypasses virtual dispatch, so the base class's own code is tested and not
    // an override in the fake.
    const auto zoom = probes.SystemActivity::runningInstances("zoom");
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_TRUE(zoom[0].isTerminated);
    // List order is kept: process 7, terminated, comes first and 9 second, with vlc left out.
    EXPECT_EQ(zoom[1].processIdentifier, 9);
    EXPECT_TRUE(probes.SystemActivity::runningInstances("Zoom").empty());
}

TEST(ApplicationSets, MatchExactlyAndCaseSensitively) {
    // The sizes pin the sets, so adding or removing an identifier means changing these numbers
    // too.
    EXPECT_EQ(meetingBundleIDs().size(), 11u);
    EXPECT_EQ(videoBundleIDs().size(), 12u);
    EXPECT_EQ(screenRecordingBundleIDs().size(), 12u);
    EXPECT_TRUE(meetingBundleIDs().contains("us.zoom.Zoom"));
    EXPECT_FALSE(meetingBundleIDs().contains("us.zoom.zoom"));
    EXPECT_TRUE(videoBundleIDs().contains("io.mpv.Mpv"));
    EXPECT_FALSE(videoBundleIDs().contains("MPV"));
    EXPECT_TRUE(screenRecordingBundleIDs().contains("vokoscreenNG"));
    EXPECT_FALSE(screenRecordingBundleIDs().contains("vokoscreenng"));
}

}  // namespace
