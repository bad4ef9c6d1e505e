/*
 * A test double for the analytics sink that turns calls into lines of text, so a test can compare
 * what was reported as plain strings. The reporting overrides format their arguments and pass the
 * line to add(), which keeps it in events and, if a timeline is set, there too. Tests read events
 * directly or pick lines by their first word with named().
 */
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsSink.h"

namespace davezor {

// Records each event as one line ("break_started short scheduled 20"), numbers rounded.
class FakeAnalyticsSink final : public AnalyticsSink {
public:
    // Answers with the flag the test sets and records nothing, so asking leaves no trace in
    // events.
    bool shouldReportLaunch() const override { return reportLaunch; }
    void start(bool reportLaunchEvents) override { add("start " + flag(reportLaunchEvents)); }
    void stop(Duration timeout) override { add("stop " + number(timeout)); }
    void reportLaunchConfig(const AppConfig&) override { add("app_config"); }
    void reportDailySnapshot(const StatsStore::Snapshot&) override { add("daily_snapshot"); }
    void breakStarted(BreakKind kind, BreakTrigger trigger, double planned) override {
        add("break_started " + std::string(caseName(kind)) + " " + std::string(caseName(trigger)) +
            " " + number(planned));
    }
    void breakEnded(BreakOutcome outcome, BreakKind kind, double planned, double actual) override {
        add("break_ended " + std::string(caseName(outcome)) + " " + std::string(caseName(kind)) +
            " " + number(planned) + " " + number(actual));
    }
    void headsUpAction(const std::string& action, std::optional<std::int64_t> minutes) override {
        // Without minutes the line ends after the action, with no trailing space.
        add("heads_up_action " + action + (minutes ? " " + std::to_string(*minutes) : ""));
    }
    void overtimeNudge(std::int64_t level, std::int64_t minutes) override {
        add("overtime_nudge " + std::to_string(level) + " " + std::to_string(minutes));
    }
    void pauseToggled(bool paused) override {
        add(paused ? "pause_toggled pause" : "pause_toggled resume");
    }
    void autoPauseChanged(const std::optional<PauseReason>& reason) override {
        // Only the kind is kept: a pause for the app Zoom gives "auto_pause_changed app", and no
        // reason gives "none".
        add("auto_pause_changed " +
            (reason ? std::string(caseName(reason->kind)) : std::string("none")));
    }
    void advanceSkipUsed(std::int64_t left) override {
        add("advance_skip_used " + std::to_string(left));
    }
    void rhythmSwitched(const AppConfig& c) override { add("rhythm_switched " + c.activeRhythmID); }
    void themeChanged(const std::string& id) override { add("theme_changed " + id); }
    void reportSettingsDiff(const AppConfig& from, const AppConfig& to) override {
        add(std::string("settings_diff") + (from == to ? " same" : ""));
    }

    // Lines whose first word is `name`.
    std::vector<std::string> named(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            // The added space keeps a name from matching a longer first word: "break" does not
            // find "break_started short". The equality test catches events without arguments, such
            // as "app_config".
            if (e == name || e.rfind(name + " ", 0) == 0) out.push_back(e);
        }
        return out;
    }

    bool reportLaunch = false;
    std::vector<std::string> events;
    // When set, every event is also appended here (to check order against other effects).
    std::vector<std::string>* timeline = nullptr;

private:
    void add(std::string line) {
        // The copy must come before the move below, which gives the string's contents away.
        if (timeline != nullptr) timeline->push_back(line);
        events.push_back(std::move(line));
    }
    static std::string flag(bool b) { return b ? "true" : "false"; }
    // Halves round away from zero, so 19.5 is recorded as 20.
    static std::string number(double v) { return std::to_string(std::llround(v)); }
};

}  // namespace davezor
