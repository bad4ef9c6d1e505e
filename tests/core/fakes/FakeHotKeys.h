#pragma once

#include <set>
#include <utility>
#include <vector>

#include "platform/HotKeys.h"

namespace davezor {

// Hot keys that are "pressed" by the test. A combination can be marked as held by another
// program, so registering it fails as a real grab would.
class FakeHotKeys final : public HotKeys {
public:
    void registerAction(Action action, Handler handler) override {
        registrations.push_back(action);
        if (held_.count(action) != 0) return;
        handlers_.set(action, std::move(handler));
        active_.insert(action);
    }
    void unregisterAll() override {
        ++unregisterCount;
        handlers_.clear();
        active_.clear();
    }

    void holdElsewhere(Action a) { held_.insert(a); }
    // What the desktop made of the combinations, as the settings window shows it.
    State current;
    State state() const override { return current; }
    void setState(State s) {
        current = std::move(s);
        stateChanged.emit();
    }
    bool isRegistered(Action a) const { return active_.count(a) != 0; }
    // Presses the combination; true when a handler ran.
    bool press(Action a) { return active_.count(a) != 0 && handlers_.fire(id(a)); }
    // A press that arrives by id, as the system delivers it.
    bool fire(std::uint32_t rawId) { return handlers_.fire(rawId); }

    std::vector<Action> registrations;  // every registerAction call, in order
    int unregisterCount = 0;

private:
    HotKeyHandlerTable handlers_;
    std::set<Action> active_;
    std::set<Action> held_;
};

}  // namespace davezor
