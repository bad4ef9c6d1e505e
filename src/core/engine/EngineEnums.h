#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace davezor {

// Which countdown runs.
enum class BreakPhase { focus, breakTime };
// Kind of break. `short` and `long` are keywords, hence the trailing underscores.
enum class BreakKind { short_, long_, custom };
// The focus countdown ran out, or the user asked for the break.
enum class BreakTrigger { scheduled, manual };
// How a break ended.
enum class BreakOutcome { completed, skipped, postponed, aborted };

// Why the cycle is paused. Two reasons are equal when their kinds are, and for `app`
// their application names too.
struct PauseReason {
    enum class Kind {
        app,
        manual,
        idle,
        fullscreen,
        meeting,
        screenRecording,
        outsideWorkHours,
        cooldown,
        doNotDisturb
    };

    Kind kind = Kind::manual;
    std::string appName;  // the application's display name; only for `app`

    static PauseReason app(std::string name) { return {Kind::app, std::move(name)}; }
    static PauseReason manual() { return {Kind::manual, {}}; }
    static PauseReason idle() { return {Kind::idle, {}}; }
    static PauseReason fullscreen() { return {Kind::fullscreen, {}}; }
    static PauseReason meeting() { return {Kind::meeting, {}}; }
    static PauseReason screenRecording() { return {Kind::screenRecording, {}}; }
    static PauseReason outsideWorkHours() { return {Kind::outsideWorkHours, {}}; }
    static PauseReason cooldown() { return {Kind::cooldown, {}}; }
    static PauseReason doNotDisturb() { return {Kind::doNotDisturb, {}}; }

    friend bool operator==(const PauseReason& a, const PauseReason& b) {
        return a.kind == b.kind && (a.kind != Kind::app || a.appName == b.appName);
    }
};

// Everything the program says about one kind of pause, in one place: the table holds one
// row per kind, in the order of the enumeration.
struct PauseKindInfo {
    PauseReason::Kind kind;
    // As written in the code and in `davezor status` ("screenRecording").
    std::string_view caseName;
    // As usage reports name it ("screen_recording").
    std::string_view analyticsName;
    // The status symbol while paused for it.
    std::string_view symbol;
    // The source text of the panel's line; "%@" is the application's name.
    std::string_view label;
};
const PauseKindInfo& pauseKindInfo(PauseReason::Kind kind);
// Every row, in the order of the enumeration.
std::span<const PauseKindInfo> pauseKinds();

// The localised texts.
std::string label(BreakKind kind);
std::string label(const PauseReason& reason);

// The case names as written in the code ("short", "breakTime", "screenRecording").
std::string_view caseName(BreakPhase phase);
std::string_view caseName(BreakKind kind);
std::string_view caseName(BreakTrigger trigger);
std::string_view caseName(BreakOutcome outcome);
std::string_view caseName(PauseReason::Kind kind);

}  // namespace davezor
