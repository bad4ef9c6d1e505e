/*
 * Turns the engine's enumerations into text along two separate paths: label() fetches a localised
 * string for display, while caseName() returns a fixed English identifier that does not change
 * with the language. The functions keep no state and do not call one another. The switches have no
 * default branch, so a compiler that checks enum coverage can report a newly added case, and the
 * empty return after each one is reached only by a value outside the listed cases.
 */
#include "engine/EngineEnums.h"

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
    return {};
}

// The application name is used only for the `app` kind, where it is handed over as the argument
// for the %@ placeholder.
std::string label(const PauseReason& reason) {
    using K = PauseReason::Kind;
    switch (reason.kind) {
        case K::app:
            return L10n::t("自动暂停 · %@", {reason.appName});
        case K::manual:
            return L10n::t("已暂停");
        case K::idle:
            return L10n::t("自动暂停 · 你离开了");
        case K::fullscreen:
            return L10n::t("自动暂停 · 全屏中");
        case K::meeting:
            return L10n::t("自动暂停 · 通话中");
        case K::screenRecording:
            return L10n::t("自动暂停 · 正在录屏/共享");
        case K::outsideWorkHours:
            return L10n::t("自动暂停 · 工作时间外");
        case K::cooldown:
            return L10n::t("活动刚结束，稍等片刻");
        case K::doNotDisturb:
            return L10n::t("自动暂停 · 勿扰模式");
    }
    return {};
}

// Anything other than focus reads as "breakTime", so a third phase would silently get that name
// until this becomes a switch.
std::string_view caseName(BreakPhase phase) {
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

// The returned view points at a string literal, here and in the other overloads, so callers may
// keep it without copying.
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

// Takes the kind alone, so the application name is lost: reasons for two different applications
// both give "app".
std::string_view caseName(PauseReason::Kind kind) {
    using K = PauseReason::Kind;
    switch (kind) {
        case K::app:
            return "app";
        case K::manual:
            return "manual";
        case K::idle:
            return "idle";
        case K::fullscreen:
            return "fullscreen";
        case K::meeting:
            return "meeting";
        case K::screenRecording:
            return "screenRecording";
        case K::outsideWorkHours:
            return "outsideWorkHours";
        case K::cooldown:
            return "cooldown";
        case K::doNotDisturb:
            return "doNotDisturb";
    }
    return {};
}

}  // namespace davezor
