/*
 * Changes the record's timing by picking, editing, saving or removing rhythms. The record holds
 * both the lengths in use and the id of the rhythm they came from, so the functions here write the
 * two together inside one settings.update. A hand edit breaks that link and moves the label to the
 * custom id.
 */
#include "config/RhythmActions.h"

#include <algorithm>

#include "config/Trim.h"
#include "runtime/Uuid.h"
#include "text/L10n.h"

namespace davezor::rhythms {

namespace {

void apply(AppConfig& c, const Rhythm& rhythm) {
    c.activeRhythmID = rhythm.id;
    c.focusSeconds = rhythm.focusSeconds;
    c.breakSeconds = rhythm.breakSeconds;
    if (rhythm.hasLongBreaks()) {
        c.longBreakEnabled = true;
        c.longBreakSeconds = rhythm.longBreakSeconds;
        c.longBreaksEvery = rhythm.longBreaksEvery;
    } else {
        c.longBreakEnabled = false;
    }
}

}  // namespace

void applyRhythm(AppSettings& settings, const Rhythm& rhythm) {
    settings.update([&rhythm](AppConfig& c) { apply(c, rhythm); });
}

bool chooseRhythm(AppSettings& settings, std::string_view id,
                  const std::function<void()>& switchRhythm) {
    const AppConfig& config = settings.config();
    // A copy of the list, so the entry found stays valid while the update below changes the
    // record.
    const auto all = allRhythms(config);
    const auto it =
        std::find_if(all.begin(), all.end(), [id](const Rhythm& r) { return r.id == id; });
    if (it == all.end() || it->id == config.activeRhythmID) return false;
    applyRhythm(settings, *it);
    // Called after the update, so that the callback reads the new lengths from the settings.
    if (switchRhythm) switchRhythm();
    return true;
}

void editFocusSeconds(AppSettings& settings, std::int64_t seconds) {
    settings.update([seconds](AppConfig& c) {
        c.focusSeconds = seconds;
        c.activeRhythmID = customRhythmID;
    });
}

void editBreakSeconds(AppSettings& settings, std::int64_t seconds) {
    settings.update([seconds](AppConfig& c) {
        c.breakSeconds = seconds;
        c.activeRhythmID = customRhythmID;
    });
}

SavePrompt savePrompt(const AppConfig& config) {
    // Numbers the suggestion by count: with two saved rhythms it proposes 3. Names may repeat,
    // since rhythms are told apart by id.
    const auto next = static_cast<std::int64_t>(config.savedRhythms.size()) + 1;
    return {L10n::t("另存为自定义节奏"),
            customRhythm(config).subtitle(),
            L10n::t("节奏名称"),
            L10n::t("我的节奏 %@", {std::to_string(next)}),
            L10n::t("保存"),
            L10n::t("取消")};
}

std::optional<std::string> saveCurrentAsRhythm(AppSettings& settings, std::string_view name) {
    const std::string_view trimmed = config::trimWhitespace(name);
    if (trimmed.empty()) return std::nullopt;
    Rhythm r = customRhythm(settings.config());
    // The prefix keeps the new id different from plain "custom", which isRemovable refuses.
    r.id = "custom-" + makeUuid();
    r.name = std::string(trimmed);
    r.symbol = "star";
    r.isCustom = true;
    settings.update([&r](AppConfig& c) {
        // Added in the same update that makes it active, so the label does not point to a rhythm
        // that is not yet in the list.
        c.savedRhythms.push_back(r);
        c.activeRhythmID = r.id;
    });
    return r.id;
}

bool isRemovable(const Rhythm& rhythm) {
    return rhythm.isCustom && rhythm.id != customRhythmID;
}

void removeRhythm(AppSettings& settings, const Rhythm& rhythm) {
    if (!isRemovable(rhythm)) return;
    settings.update([&id = rhythm.id](AppConfig& c) {
        std::erase_if(c.savedRhythms, [&id](const Rhythm& r) { return r.id == id; });
        if (c.activeRhythmID == id) {
            // These values repeat the "balanced" preset and have to change along with it. The
            // long-break lengths are left in the record.
            c.activeRhythmID = "balanced";
            c.focusSeconds = 1200;
            c.breakSeconds = 20;
            c.longBreakEnabled = false;
        }
    });
}

}  // namespace davezor::rhythms
