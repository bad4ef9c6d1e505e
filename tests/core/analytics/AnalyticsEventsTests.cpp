#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsConfig.h"
#include "analytics/AnalyticsLaunchGate.h"
#include "analytics/AnalyticsSDK.h"
#include "analytics/AnalyticsTestSupport.h"
#include "analytics/DeviceInfo.h"
#include "analytics/VuvazavOvivizara.h"
#include "config/DefaultsStore.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/RecordingSystemLog.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;
using namespace davezor::testing;
using Meta = AnalyticsEvent::Metadata;
using Diff = std::vector<std::pair<std::string, std::string>>;

namespace {

// Product events go through a real client; the queue file shows what was recorded.
struct ProductEventsFixture : ::testing::Test {
    TempFolder temp;
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    FakeHttpClient http;
    NullSystemLog log;
    AnalyticsSDK sdk{AnalyticsSDK::Dependencies{scheduler, clock, defaults, http, log,
                                                [] { return DeviceInfo{}; }, temp / "q"}};

    VuvazavOvivizara product{sdk, false};

    ProductEventsFixture() { product.start(false); }

    std::vector<AnalyticsEvent> recorded() { return sdk.storage().takeAll(); }
};

TEST_F(ProductEventsFixture, BreakEndedRoundsItsSecondsButKeepsTheExactDuration) {
    product.breakEnded(BreakOutcome::completed, BreakKind::short_, 299.6, 12.4);
    const auto events = recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "break_ended");
    EXPECT_EQ(events[0].category, "user_action");
    EXPECT_EQ(events[0].duration, 12.4);
    EXPECT_EQ(events[0].metadata, (Meta{{"outcome", "completed"},
                                        {"kind", "short"},
                                        {"planned_seconds", "300"},
                                        {"actual_seconds", "12"}}));
    EXPECT_EQ(events[0].id.size(), 36u);
}

TEST_F(ProductEventsFixture, EachOperationSendsItsNameAndMetadata) {
    AppConfig config;
    config.activeRhythmID = "deep";
    config.focusSeconds = 3000;
    config.breakSeconds = 600;
    product.breakStarted(BreakKind::long_, BreakTrigger::manual, 299.5);
    product.headsUpAction("start_now");
    product.headsUpAction("extend", 5);
    product.advanceSkipUsed(1);
    product.overtimeNudge(2, -3);
    product.pauseToggled(true);
    product.pauseToggled(false);
    product.autoPauseChanged(PauseReason::app("VLC media player"));
    product.autoPauseChanged(PauseReason::screenRecording());
    product.autoPauseChanged(PauseReason::outsideWorkHours());
    product.autoPauseChanged(std::nullopt);
    product.rhythmSwitched(config);
    product.themeChanged("sunset");

    const std::vector<std::pair<std::string, Meta>> expected = {
        {"break_started", {{"kind", "long"}, {"trigger", "manual"}, {"planned_seconds", "300"}}},
        {"heads_up_action", {{"action", "start_now"}}},
        {"heads_up_action", {{"action", "extend"}, {"minutes", "5"}}},
        {"advance_skip_used", {{"left_today", "1"}}},
        {"overtime_nudge", {{"level", "2"}, {"focused_minutes", "-3"}}},
        {"pause_toggled", {{"action", "pause"}}},
        {"pause_toggled", {{"action", "resume"}}},
        {"auto_pause_changed", {{"reason", "app"}}},
        {"auto_pause_changed", {{"reason", "screen_recording"}}},
        {"auto_pause_changed", {{"reason", "outside_work_hours"}}},
        {"auto_pause_changed", {{"reason", "none"}}},
        {"rhythm_switched",
         {{"rhythm_id", "deep"},
          {"focus_seconds", "3000"},
          {"break_seconds", "600"},
          {"long_break_enabled", "false"}}},
        {"theme_changed", {{"theme_id", "sunset"}}},
    };
    const auto events = recorded();
    ASSERT_EQ(events.size(), expected.size());
    for (const auto& e : events) {
        for (const auto& [k, v] : *e.metadata) EXPECT_EQ(v.find("VLC"), std::string::npos);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, expected[i].first);
        EXPECT_EQ(events[i].metadata, expected[i].second) << events[i].name;
        EXPECT_FALSE(events[i].duration);
    }
}

TEST_F(ProductEventsFixture, DailySnapshotReportsTheLatestHistoryDayOnce) {
    StatsStore::Snapshot stats;
    product.reportDailySnapshot(stats);  // empty history
    EXPECT_TRUE(recorded().empty());

    StatsStore::DayRecord older;
    older.dayKey = "2026-05-26";
    StatsStore::DayRecord day;
    day.dayKey = "2026-05-27";
    day.focusSeconds = 3600.5;
    day.breakSeconds = 119.4;
    day.breaksCompleted = 3;
    day.breaksSkipped = 1;
    day.breaksPostponed = 2;
    day.advanceSkips = 1;
    day.sessionLengths = {1200.0, 1500.6, 900.0};
    day.score = 87;
    stats.history = {older, day};
    stats.today.dayKey = "2026-05-28";

    product.reportDailySnapshot(stats);
    product.reportDailySnapshot(stats);  // the second launch of the day
    const auto events = recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "daily_snapshot");
    EXPECT_EQ(events[0].category, "performance");
    EXPECT_EQ(events[0].metadata, (Meta{{"day", "2026-05-27"},
                                        {"focus_seconds", "3601"},
                                        {"break_seconds", "119"},
                                        {"breaks_completed", "3"},
                                        {"breaks_skipped", "1"},
                                        {"breaks_postponed", "2"},
                                        {"advance_skips", "1"},
                                        {"sessions", "3"},
                                        {"longest_session_seconds", "1501"},
                                        {"median_session_seconds", "1200"},
                                        {"score", "87"}}));
    EXPECT_EQ(defaults.data("analytics_last_snapshot_day"), "2026-05-27");
}

TEST_F(ProductEventsFixture, SettingsDiffSendsOneEventPerChangeInTableOrder) {
    AppConfig before;
    AppConfig after = before;
    after.soundEnabled = !before.soundEnabled;
    after.reminderStyle = ReminderStyle::dim;
    product.reportSettingsDiff(before, after);
    const auto events = recorded();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].metadata, (Meta{{"key", "reminder_style"}, {"value", "dim"}}));
    EXPECT_EQ(events[1].metadata, (Meta{{"key", "sound_enabled"}, {"value", "false"}}));
}

TEST(SettingsDiff, ComparesOnlyTheListedSettings) {
    AppConfig a;
    struct Case {
        const char* what;
        std::function<void(AppConfig&)> change;
        Diff expected;
    };
    const Case cases[] = {
        {"messages only", [](AppConfig& c) { c.messages = {"x"}; }, {}},
        {"lengths, language, launch at login, theme",
         [](AppConfig& c) {
             c.focusSeconds = 99;
             c.language = AppLanguage::de;
             c.launchAtLogin = !c.launchAtLogin;
             c.themeID = "other";
             c.activeRhythmID = "other";
             c.videoPauseMode = VideoPauseMode::anywhere;
         },
         {}},
        {"pause list swapped, same count",
         [](AppConfig& c) {
             c.pauseApps = {PauseApp{"b", "B", DeepFocusMode::open}};
         },
         {}},
        {"pause list grows",
         [](AppConfig& c) {
             c.pauseApps.push_back({"a", "A"});
             c.pauseApps.push_back({"b", "B"});
         },
         {{"pause_app_count", "3"}}},
        {"first and last keys, enums by raw value",
         [](AppConfig& c) {
             c.isEnabled = false;
             c.longBreakEnabled = !c.longBreakEnabled;
             c.menuBarStyle = MenuBarStyle::iconOnly;
             c.breakEndAutomation = AutomationKind::appleScript;
             c.gradientID = "dusk";
         },
         {{"is_enabled", "false"},
          {"menu_bar_style", "iconOnly"},
          {"gradient_id", "dusk"},
          {"break_end_automation", "appleScript"},
          {"long_break_enabled", "true"}}},
    };
    a.pauseApps = {PauseApp{"a", "A"}};
    for (const Case& c : cases) {
        AppConfig b = a;
        c.change(b);
        EXPECT_EQ(VuvazavOvivizara::settingsDiff(a, b), c.expected) << c.what;
    }
}

TEST(AppConfigMetadata, HasItsTwentyEightKeys) {
    AppConfig c;
    c.pauseApps = {PauseApp{"org.videolan.VLC", "VLC"}};
    c.skipDifficulty = SkipDifficulty::hardcore;
    c.breakStartAutomation = AutomationKind::shortcut;
    const Meta m = VuvazavOvivizara::appConfigMetadata(c);
    EXPECT_EQ(m.size(), 28u);
    EXPECT_EQ(m.at("pause_app_count"), "1");
    EXPECT_EQ(m.at("skip_difficulty"), "hardcore");
    EXPECT_EQ(m.at("break_start_automation"), "shortcut");
    EXPECT_EQ(m.at("launch_at_login"), "false");
    EXPECT_EQ(m.at("focus_seconds"), "1200");
    EXPECT_EQ(m.count("is_enabled"), 0u);
}

TEST(ValueForms, RoundingIsHalfAwayFromZero) {
    const std::pair<double, const char*> cases[] = {{2.5, "3"},    {-2.5, "-3"},
                                                    {2.4999, "2"}, {0.0, "0"},
                                                    {-0.4, "0"},   {1e30, "9223372036854775807"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(VuvazavOvivizara::rounded(value), text) << value;
    }
}

TEST(LaunchGate, DeveloperFlagsAndZuVariablesSilenceLaunchEvents) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool report;
    };
    const Case cases[] = {
        {{"/usr/bin/davezor"}, {"HOME=/home/u", "LANG=de_DE.UTF-8"}, true},
        {{"/usr/bin/davezor", "-v", "status"}, {}, true},
        {{"/usr/bin/davezor", "--debug"}, {}, false},
        {{"--first-is-the-program"}, {}, true},
        {{"/usr/bin/davezor"}, {"ZU_LOCALIZATION_DIR=/tmp/l10n"}, false},
        {{"/usr/bin/davezor"}, {"ZU_ANALYTICS_URL"}, false},
        {{"/usr/bin/davezor"}, {"XZU_NOT_OURS=1", "zu_lower=1"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnalyticsLaunchGate::shouldReport(c.args, c.env), c.report)
            << (c.args.size() > 1 ? c.args[1]
                : c.env.empty()   ? ""
                                  : c.env[0]);
    }
    EXPECT_TRUE(AnalyticsLaunchGate::userFacingFlags().empty());
}

TEST(AnalyticsEndpoint, EnvironmentOverridesTheBuildSetting) {
    const auto url = [](std::map<std::string, std::string> env) {
        return AnalyticsConfig::uploadURL(fixedEnvironment(std::move(env)));
    };
    EXPECT_EQ(url({{"ZU_ANALYTICS_URL", "http://127.0.0.1:9/api/report"}}),
              "http://127.0.0.1:9/api/report");
    EXPECT_EQ(url({{"ZU_ANALYTICS_URL", ""}}), std::nullopt);  // set but empty: off
    EXPECT_EQ(url({{"ZU_ANALYTICS_URL", "file:///etc/passwd"}}), std::nullopt);
    const std::string builtIn = AnalyticsConfig::builtInUploadURL();
    EXPECT_EQ(url({}), builtIn.empty() ? std::nullopt : std::optional<std::string>(builtIn));
    Paths paths;
    paths.dataHome = "/home/u/.local/share";
    EXPECT_EQ(AnalyticsConfig::storageDirectory(paths),
              "/home/u/.local/share/com.davezor.menubar/analytics");
}

// Plain http reaches only this computer; anywhere else the address is not used at all
// (instead of queueing events that every upload would refuse), and that is said once.
TEST(AnalyticsEndpoint, PlainHttpOnlyToLoopbackHosts) {
    struct Case {
        const char* url;
        bool used;
    };
    const Case cases[] = {
        {"https://collect.example/api/report?key=abc", true},
        {"HTTPS://Collect.Example", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://127.9.9.9/api", true},
        {"http://localhost/api", true},
        {"http://LOCALHOST:80", true},
        {"http://[::1]:9/api", true},
        {"http://collect.example/api", false},
        {"http://127.0.0.1.evil.example/api", false},
        {"http://localhost.evil.example/api", false},
        {"http://127.0.0.1@collect.example/api", false},
        {"http://[::2]/api", false},
        {"http://", false},
        {"ftp://localhost/x", false},
        {"collect.example/api", false},
    };
    for (const Case& c : cases) {
        RecordingSystemLog log;
        const auto url =
            AnalyticsConfig::uploadURL(fixedEnvironment({{"ZU_ANALYTICS_URL", c.url}}), &log);
        EXPECT_EQ(url.has_value(), c.used) << c.url;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), c.used ? 0u : 1u) << c.url;
        if (!c.used) {
            EXPECT_EQ(lines[0].level, LogLevel::warning);
            EXPECT_NE(lines[0].message.find("ignored"), std::string::npos);
        }
    }
}

TEST(AnalyticsEndpoint, DiagnosticsShowNoQueryOrCredentials) {
    EXPECT_EQ(AnalyticsConfig::displayURL("https://u:secret@collect.example:8443/api/r?key=k#f"),
              "https://collect.example:8443/api/r");
    EXPECT_EQ(AnalyticsConfig::displayURL("https://collect.example?token=t"),
              "https://collect.example");
    EXPECT_EQ(AnalyticsConfig::displayURL("https://collect.example/api/report"),
              "https://collect.example/api/report");
    EXPECT_EQ(AnalyticsConfig::displayURL("not a url?x=1"), "(invalid address)");
}

TEST(Iso8601, UtcWithWholeSeconds) {
    EXPECT_EQ(iso8601(1'772'352'930.999), "2026-03-01T08:15:30Z");
    EXPECT_EQ(iso8601(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(iso8601(-0.5), "1969-12-31T23:59:59Z");
    EXPECT_EQ(iso8601(1e300), "9999-12-31T23:59:59Z");
}

struct DeviceFixture : ::testing::Test {
    FakeSystemInfo system;
    DeviceFixture() {
        system.files["/etc/os-release"] =
            "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
            "(bookworm)\"\nID=debian\n";
        system.files["/proc/cpuinfo"] =
            "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800U with "
            "Radeon Graphics\n\nprocessor\t: 1\nmodel name\t: AMD Ryzen 7 5800U with Radeon "
            "Graphics\n";
        system.files["/proc/meminfo"] = "MemTotal:       16777216 kB\nMemFree:  1 kB\n";
        system.files["/sys/class/dmi/id/product_name"] = "Mac14,2\n";
    }
};

TEST_F(DeviceFixture, CollectsFromTheSystemFilesAndUname) {
    const DeviceInfo d = DeviceInfoCollector::collect(system);
    EXPECT_EQ(d.appVersion, AnalyticsConfig::appVersion());
    EXPECT_EQ(d.appBuild, "1");
    EXPECT_EQ(d.osVersion, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(d.osBuild, "6.1.0-18-amd64");
    EXPECT_EQ(d.cpuType, "AMD Ryzen 7 5800U with Radeon Graphics");
    EXPECT_FALSE(d.isAppleSilicon);
    EXPECT_EQ(d.physicalMemoryMB, 16384u);  // 17,179,869,184 bytes
    EXPECT_EQ(d.modelIdentifier, "Mac14,2");
    EXPECT_EQ(d.modelName, "MacBook Air 13-inch (2022)");
    EXPECT_EQ(d.architecture, "x86_64");
}

TEST_F(DeviceFixture, UnreadableValuesBecomeEmptyOrZero) {
    system.files.clear();
    system.unameValue.reset();
    const DeviceInfo d = DeviceInfoCollector::collect(system);
    EXPECT_EQ(d.osVersion, "");
    EXPECT_EQ(d.cpuType, "");
    EXPECT_EQ(d.physicalMemoryMB, 0u);
    EXPECT_EQ(d.modelIdentifier, "");
    EXPECT_EQ(d.modelName, "");
    EXPECT_EQ(d.architecture, "");
    EXPECT_EQ(deviceWireJson(d).size(), 10u);  // the record is still complete
}

TEST(DeviceInfoParsing, ModelTableAndOsRelease) {
    EXPECT_EQ(DeviceInfoCollector::modelName("MacBookPro16,1"), "MacBook Pro 16-inch (2019)");
    EXPECT_EQ(DeviceInfoCollector::modelName("Mac16,1"), "Mac16,1");
    EXPECT_EQ(DeviceInfoCollector::modelName("mac14,2"), "mac14,2");  // exact match only
    EXPECT_EQ(DeviceInfoCollector::modelName("ThinkPad X1 Carbon Gen 9"),
              "ThinkPad X1 Carbon Gen 9");

    EXPECT_EQ(DeviceInfoCollector::prettyName("PRETTY_NAME='Arch Linux'\n"), "Arch Linux");
    EXPECT_EQ(DeviceInfoCollector::prettyName("PRETTY_NAME=Gentoo\n"), "Gentoo");
    EXPECT_EQ(DeviceInfoCollector::prettyName("PRETTY_NAME=\"Say \\\"hi\\\"\""), "Say \"hi\"");
    EXPECT_EQ(DeviceInfoCollector::prettyName("NAME=Foo\n"), "Linux");
    EXPECT_EQ(DeviceInfoCollector::memTotalMB("MemTotal: 2047 kB"), 1u);
    EXPECT_EQ(DeviceInfoCollector::memTotalMB("MemTotal: lots"), 0u);
}

}  // namespace
