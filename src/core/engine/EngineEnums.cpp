/*
 * Turns the engine's enumerations into text: localised labels for display and fixed, untranslated
 * case names. For pauses, one constant table supplies both, and lookups index it directly by the
 * enumerator's value, so its row order is checked at compile time. The other enumerations go
 * through switches or a two-way test.
 */
#include "engine/EngineEnums.h"

#include <array>

#include "text/L10n.h"

namespace davezor {

std::string label(BreakKind kind) {
    switch (kind) {
        case BreakKind::short_:
            return L10n::t("休息");
        case BreakKind::long_:
            return L10n::t("长休息");
        case BreakKind::custom:
            return L10n::t("即兴休息");
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new kind is not handled.
    return {};
}

namespace {

using K = PauseReason::Kind;
// A row's position is its lookup index, so a new kind needs its row at the same place as its
// enumerator.
constexpr std::array<PauseKindInfo, 9> pauseTable{{
    {K::app, "app", "app", "app.badge.checkmark", "自动暂停 · %@"},
    {K::manual, "manual", "manual", "pause.circle.fill", "已暂停"},
    {K::idle, "idle", "idle", "moon.zzz.fill", "自动暂停 · 你离开了"},
    {K::fullscreen, "fullscreen", "fullscreen", "rectangle.inset.filled", "自动暂停 · 全屏中"},
    {K::meeting, "meeting", "meeting", "mic.fill", "自动暂停 · 通话中"},
    {K::screenRecording, "screenRecording", "screen_recording", "record.circle",
     "自动暂停 · 正在录屏/共享"},
    {K::outsideWorkHours, "outsideWorkHours", "outside_work_hours", "clock.badge.xmark",
     "自动暂停 · 工作时间外"},
    {K::cooldown, "cooldown", "cooldown", "hourglass", "活动刚结束，稍等片刻"},
    {K::doNotDisturb, "doNotDisturb", "do_not_disturb", "moon.fill", "自动暂停 · 勿扰模式"},
}};

// Swapping the idle (2) and fullscreen (3) rows, for example, puts kind 3 at index 2 and yields
// false.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < pauseTable.size(); ++i) {
        if (static_cast<std::size_t>(pauseTable[i].kind) != i) return false;
    }
    // Must name the last enumerator: doNotDisturb is 8, and 8 + 1 matches the 9 rows.
    return static_cast<std::size_t>(K::doNotDisturb) + 1 == pauseTable.size();
}
static_assert(inOrder(), "one row per kind of pause, in the order of the enumeration");

}  // namespace

const PauseKindInfo& pauseKindInfo(PauseReason::Kind kind) {
    // Needs a declared enumerator, as the index is not range-checked; meeting is 4 and picks the
    // fifth row.
    return pauseTable[static_cast<std::size_t>(kind)];
}

std::span<const PauseKindInfo> pauseKinds() {
    return pauseTable;
}

std::string label(const PauseReason& reason) {
    const std::string key(pauseKindInfo(reason.kind).label);
    // Only the app row holds a "%@" to fill, so appName is ignored for other kinds.
    return reason.kind == K::app ? L10n::t(key, {reason.appName}) : L10n::t(key);
}

std::string_view caseName(BreakPhase phase) {
    // A third phase would read as "breakTime" here until given its own branch.
    return phase == BreakPhase::focus ? "focus" : "breakTime";
}

std::string_view caseName(BreakKind kind) {
    switch (kind) {
        case BreakKind::short_:
            return "short";
        case BreakKind::long_:
            return "long";
        case BreakKind::custom:
            return "custom";
    }
    return {};
}

std::string_view caseName(BreakTrigger trigger) {
    return trigger == BreakTrigger::scheduled ? "scheduled" : "manual";
}

std::string_view caseName(BreakOutcome outcome) {
    switch (outcome) {
        case BreakOutcome::completed:
            return "completed";
        case BreakOutcome::skipped:
            return "skipped";
        case BreakOutcome::postponed:
            return "postponed";
        case BreakOutcome::aborted:
            return "aborted";
    }
    return {};
}

std::string_view caseName(PauseReason::Kind kind) {
    return pauseKindInfo(kind).caseName;
}

}  // namespace davezor
