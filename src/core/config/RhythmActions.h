#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/AppSettings.h"
#include "config/Rhythm.h"

namespace davezor {

// The changes of timing the user makes through rhythms. Each that changes anything is one
// update of the store: one notification, one save.
namespace rhythms {

// Copies the rhythm's timing into the record and labels it with the rhythm's id. Without
// long breaks, the stored long-break values stay for when they are switched on again.
void applyRhythm(AppSettings& settings, const Rhythm& rhythm);

// Picks a rhythm by id. Nothing happens for an unknown id or the one already active;
// otherwise the rhythm is applied and then `switchRhythm` (the engine's restart of the focus
// period) is called. Returns whether it was applied.
bool chooseRhythm(AppSettings& settings, std::string_view id,
                  const std::function<void()>& switchRhythm);

// Hand edits of the focus or short-break length; both relabel the record as custom. The
// engine picks the new length up from the next focus period.
void editFocusSeconds(AppSettings& settings, std::int64_t seconds);
void editBreakSeconds(AppSettings& settings, std::int64_t seconds);

// What the "save as rhythm" dialog shows, localised.
struct SavePrompt {
    std::string message;
    std::string informativeText;  // the current timing
    std::string placeholder;
    std::string initialText;
    std::string saveTitle;
    std::string cancelTitle;
};
SavePrompt savePrompt(const AppConfig& config);

// Saves the current timing under the entered name (trimmed of white space and line breaks)
// and makes it the active rhythm. An empty name changes nothing. Returns the new id.
std::optional<std::string> saveCurrentAsRhythm(AppSettings& settings, std::string_view name);

// Only saved rhythms can be removed.
bool isRemovable(const Rhythm& rhythm);
// Removes every saved rhythm with that id; removing the active one goes back to "balanced".
// Does nothing for rhythms that are not removable.
void removeRhythm(AppSettings& settings, const Rhythm& rhythm);

}  // namespace rhythms

}  // namespace davezor
