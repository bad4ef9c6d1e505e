/*
 * Plays scripted answers into the evaluate callback of AutoPauseMonitor and records what
 * onReasonChange reports. The monitor polls once inside start() and then every second. An answer
 * that differs from the current reason must come in two polls running before it becomes current
 * and is reported. Scripts are short strings, which reason() turns into pause reasons and text()
 * turns back, so the expected reports can be read against the script by poll number.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitors/AutoPauseMonitor.h"
#include "runtime/VirtualScheduler.h"

namespace davezor {
namespace {

// "" is no reason, "app:Name" an application, anything else a case name.
std::optional<PauseReason> reason(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; substr(4) then cuts off "app:".
    if (text.rfind("app:", 0) == 0) return PauseReason::app(text.substr(4));
    if (text == "meeting") return PauseReason::meeting();
    if (text == "fullscreen") return PauseReason::fullscreen();
    if (text == "idle") return PauseReason::idle();
    ADD_FAILURE() << "unknown reason " << text;
    return std::nullopt;
}

std::string text(const std::optional<PauseReason>& r) {
    if (!r) return "";
    if (r->kind == PauseReason::Kind::app) return "app:" + r->appName;
    return std::string(caseName(r->kind));
}

struct MonitorRig {
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    AutoPauseMonitor monitor{scheduler};
    std::deque<std::string> answers;
    int polls = 0;
    // "poll:reason" for every report.
    std::vector<std::string> reports;

    MonitorRig() {
        monitor.evaluate = [this] {
            // Counted before answering, so while a report is made polls - 1 is the zero-based
            // number of the poll that caused it.
            ++polls;
            std::string next;
            // A script that has run out keeps answering "no reason", so polling may go on past its
            // end.
            if (!answers.empty()) {
                next = answers.front();
                answers.pop_front();
            }
            return reason(next);
        };
        monitor.onReasonChange = [this](const std::optional<PauseReason>& r) {
            EXPECT_EQ(monitor.currentReason(), r) << "reported after it is current";
            reports.push_back(std::to_string(polls - 1) + ":" + text(r));
        };
    }
    // The first answer is given inside start(), the others one second apart.
    void play(std::vector<std::string> sequence) {
        answers.assign(sequence.begin(), sequence.end());
        const auto n = sequence.size();
        monitor.start();
        // One poll has already happened in start(), so n answers need n - 1 further seconds: four
        // answers take three steps.
        for (std::size_t i = 1; i < n; ++i) scheduler.advance(1);
    }
};

TEST(AutoPauseMonitorTest, ANewAnswerMustComeTwiceInARowToBeReported) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::vector<std::string> reports;
    };
    // In the case ending in "4:", polls 0 and 1 confirm the meeting, poll 2 makes full screen a
    // candidate, poll 3 replaces that with none, and poll 4 confirms none. The empty text after
    // the colon stands for no reason.
    const std::vector<Case> cases{
        {"confirmed on the second poll",
         {"meeting", "meeting", "meeting", "meeting"},
         {"1:meeting"}},
        {"flicker never reported", {"meeting", "", "meeting", "", "meeting", ""}, {}},
        {"the current answer cancels a candidate",
         {"meeting", "meeting", "fullscreen", "meeting", "fullscreen", "meeting"},
         {"1:meeting"}},
        {"a candidate turning into none is confirmed as none",
         {"meeting", "meeting", "fullscreen", "", ""},
         {"1:meeting", "4:"}},
        {"returning to none takes two polls",
         {"meeting", "meeting", "", "", ""},
         {"1:meeting", "3:"}},
        {"applications differ by name",
         {"app:mpv", "app:mpv", "app:VLC", "app:VLC"},
         {"1:app:mpv", "3:app:VLC"}},
        {"a different reason replaces the current one",
         {"meeting", "meeting", "fullscreen", "fullscreen"},
         {"1:meeting", "3:fullscreen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorRig rig;
        rig.play(c.answers);
        EXPECT_EQ(rig.reports, c.reports);
    }
}

TEST(AutoPauseMonitorTest, WithoutAQuestionNothingIsEverReported) {
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    AutoPauseMonitor monitor{scheduler};
    int reports = 0;
    monitor.onReasonChange = [&](const std::optional<PauseReason>&) { ++reports; };
    // evaluate is left unset, so start() and the timer have nothing to ask. stop() is silent as
    // well, because there is no current reason to take back.
    monitor.start();
    scheduler.advance(10);
    monitor.stop();
    monitor.start();
    scheduler.advance(10);
    EXPECT_EQ(reports, 0);
}

TEST(AutoPauseMonitorTest, StopReportsNoneOnceAndStartPollsAgainAtOnce) {
    MonitorRig rig;
    rig.play({"meeting", "meeting"});
    ASSERT_EQ(rig.reports.size(), 1u);

    rig.monitor.stop();
    // stop() clears the reason at once, without waiting for a second poll. No poll happened since
    // the report, so the number is still 1. The second stop() finds no reason left and adds no
    // report.
    EXPECT_EQ(rig.reports.back(), "1:");
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 0u);
    rig.monitor.stop();
    EXPECT_EQ(rig.reports.size(), 2u);

    rig.answers.assign({"meeting"});
    const int before = rig.polls;
    rig.monitor.start();
    EXPECT_EQ(rig.polls, before + 1);
}

TEST(AutoPauseMonitorTest, StartingTwiceKeepsOneTimerAndPollsOnce) {
    MonitorRig rig;
    rig.monitor.start();
    rig.monitor.start();
    EXPECT_EQ(rig.polls, 1);
    EXPECT_EQ(rig.scheduler.activeTimerCount(), 1u);
    EXPECT_DOUBLE_EQ(rig.scheduler.toleranceOf(1.0), 0.2);
    rig.scheduler.advance(3);
    // One poll from the first start() and three from the timer; a second timer would have made it
    // more.
    EXPECT_EQ(rig.polls, 4);
}

TEST(AutoPauseMonitorTest, ATimerOutlivingItsMonitorDoesNothing) {
    ManualClock clock;
    VirtualScheduler scheduler{clock};
    int polls = 0;
    {
        // The scheduler outlives the monitor here. The single poll is the one made inside start();
        // a timer still firing after this block would call into a destroyed object.
        AutoPauseMonitor monitor{scheduler};
        monitor.evaluate = [&] {
            ++polls;
            return std::optional<PauseReason>();
        };
        monitor.start();
    }
    scheduler.advance(5);
    EXPECT_EQ(polls, 1);
}

}  // namespace
}  // namespace davezor
