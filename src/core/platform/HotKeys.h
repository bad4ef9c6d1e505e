#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/Signal.h"

namespace davezor {

// The three system-wide shortcuts: Control+Alt with a fixed letter, whichever application
// is in front. Handlers run on the main thread.
class HotKeys {
public:
    // The raw value is the hot-key id.
    enum class Action : std::uint32_t { toggleBreak = 1, togglePause = 2, reset = 3 };
    static constexpr std::array<Action, 3> allActions{Action::toggleBreak, Action::togglePause,
                                                      Action::reset};
    using Handler = std::function<void()>;

    virtual ~HotKeys() = default;

    // Takes the action's key combination and keeps its handler, replacing an earlier one.
    // A combination the system refuses (another program holds it, no global-shortcut
    // facility) leaves that action without a shortcut; state() says so.
    virtual void registerAction(Action action, Handler handler) = 0;
    // Releases every combination and forgets every handler.
    virtual void unregisterAll() = 0;

    // What the desktop made of the combinations, so that a user whose desktop bound
    // nothing can be told how to bind the actions there.
    enum class Binding {
        bound,        // every action has its combination
        waiting,      // the desktop has not answered yet
        partly,       // the desktop bound some actions only
        none,         // the desktop answered and bound nothing
        unsupported,  // the desktop has no facility for global shortcuts
    };
    struct State {
        Binding binding = Binding::bound;
        // What carries them, as `davezor status` shows it.
        std::string facility;
        // The actions the desktop reported bound, each with the combination it gave
        // (empty when it named none). Empty for a facility that reports nothing.
        std::map<Action, std::string> triggers;
        // Some combinations were refused because another program holds them.
        bool heldElsewhere = false;

        bool operator==(const State&) const = default;
    };
    virtual State state() const { return {}; }
    // Emitted on the main thread after state() changed.
    Signal<> stateChanged;
    static std::string_view bindingName(Binding b);
    // The command line that does the same as the action, for the desktop's own keyboard
    // settings ("davezor toggle-break").
    static std::string_view commandArgument(Action a);

    static constexpr std::uint32_t id(Action a) { return static_cast<std::uint32_t>(a); }
    // The letter pressed with Control+Alt.
    static constexpr char letter(Action a) {
        switch (a) {
            case Action::toggleBreak:
                return 'B';
            case Action::togglePause:
                return 'P';
            case Action::reset:
                return 'R';
        }
        return 'B';
    }
    // The combination asked for ("Ctrl+Alt+B"), untranslated: also its translation key.
    static std::string_view keyCombinationText(Action a);
    // The same in the language in effect ("Strg+Alt+B").
    static std::string keyCombinationDisplayText(Action a);
    // Shown beside the title in the settings window: the keys that trigger the action
    // here. A facility that lets the desktop choose the keys says what it chose.
    virtual std::string keysText(Action a) const;
    // The untranslated title, which is also its translation key.
    static std::string_view title(Action a);
    // The title in the language in effect.
    static std::string description(Action a);
};

// The handlers of the registered actions by id; what every implementation keeps.
class HotKeyHandlerTable {
public:
    void set(HotKeys::Action a, HotKeys::Handler h) { handlers_[HotKeys::id(a)] = std::move(h); }
    void clear() { handlers_.clear(); }
    bool contains(std::uint32_t id) const { return handlers_.count(id) != 0; }
    // Calls the handler of `id`; an id without one (already unregistered) does nothing.
    // The handler may unregister everything, itself included.
    bool fire(std::uint32_t id) const {
        auto it = handlers_.find(id);
        if (it == handlers_.end() || !it->second) return false;
        auto handler = it->second;
        handler();
        return true;
    }

private:
    std::map<std::uint32_t, HotKeys::Handler> handlers_;
};

}  // namespace davezor
