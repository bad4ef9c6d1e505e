#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "config/Options.h"
#include "text/L10n.h"

namespace davezor {

// Source texts naming an option case; `description` is empty when the case has none.
struct OptionLabel {
    std::string_view title;
    std::string_view description;
};

OptionLabel optionLabel(MenuBarStyle value);
OptionLabel optionLabel(SkipDifficulty value);
OptionLabel optionLabel(ReminderStyle value);
OptionLabel optionLabel(BreakBackgroundKind value);
OptionLabel optionLabel(VideoPauseMode value);
OptionLabel optionLabel(DeepFocusMode value);
OptionLabel optionLabel(AutomationKind value);
OptionLabel optionLabel(DoNotDisturbMode value);

template <class E>
concept LabelledOption = requires(E e) {
    { optionLabel(e) } -> std::same_as<OptionLabel>;
};

// The localised title of an option case.
template <LabelledOption E>
std::string title(E value) {
    return L10n::t(optionLabel(value).title);
}

// The localised description, or nothing for cases without one.
template <LabelledOption E>
std::optional<std::string> description(E value) {
    const auto text = optionLabel(value).description;
    if (text.empty()) return std::nullopt;
    return L10n::t(text);
}

}  // namespace davezor
