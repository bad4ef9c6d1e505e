/*
 * Fixed texts for the actions and binding states, where the translated forms pass the untranslated
 * text to L10n::t as the lookup key.
 */
#include "platform/HotKeys.h"

#include "text/L10n.h"

namespace davezor {

// The letters are repeated in letter(), so a changed key has to be changed in both places.
std::string_view HotKeys::keyCombinationText(Action a) {
    switch (a) {
        case Action::toggleBreak:
            return "Ctrl+Alt+B";
        case Action::togglePause:
            return "Ctrl+Alt+P";
        case Action::reset:
            return "Ctrl+Alt+R";
    }
    // Reached only by a value outside the enum, such as an id of 4 cast to Action.
    return {};
}

std::string_view HotKeys::title(Action a) {
    switch (a) {
        case Action::toggleBreak:
            // Editing a title also changes its translation key, so the translations must follow.
            return "立即休息 / 跳过休息";
        case Action::togglePause:
            return "暂停 / 继续";
        case Action::reset:
            return "重置本轮";
    }
    return {};
}

std::string_view HotKeys::bindingName(Binding b) {
    switch (b) {
        case Binding::bound:
            return "bound";
        case Binding::waiting:
            return "waiting";
        case Binding::partly:
            return "partly";
        case Binding::none:
            return "none";
        case Binding::unsupported:
            return "unsupported";
    }
    return {};
}

std::string_view HotKeys::commandArgument(Action a) {
    switch (a) {
        case Action::toggleBreak:
            return "toggle-break";
        case Action::togglePause:
            return "toggle-pause";
        case Action::reset:
            return "reset";
    }
    return {};
}

std::string HotKeys::description(Action a) {
    return L10n::t(title(a));
}

std::string HotKeys::keyCombinationDisplayText(Action a) {
    return L10n::t(keyCombinationText(a));
}

// Gives the combination asked for, without looking at state().triggers.
std::string HotKeys::keysText(Action a) const {
    return keyCombinationDisplayText(a);
}

}  // namespace davezor
