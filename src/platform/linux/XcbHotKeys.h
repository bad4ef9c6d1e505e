#pragma once

#include <memory>
#include <string>

#include "platform/HotKeys.h"

namespace davezor {

// Hot keys on X11: passive grabs of Control+Alt+letter on the root window, on a connection
// of our own, in every combination with NumLock and CapsLock so those locks do not get in
// the way. Key presses are read when the connection's socket becomes readable, on the
// thread that created the object (the main thread).
class XcbHotKeys final : public HotKeys {
public:
    // Connects to `display` (empty: $DISPLAY). Without a connection nothing registers.
    explicit XcbHotKeys(const std::string& display = {});
    ~XcbHotKeys() override;

    bool isConnected() const;
    void registerAction(Action action, Handler handler) override;
    void unregisterAll() override;
    // A grab another program holds goes unnoticed, as on any X11 desktop.
    State state() const override { return {Binding::bound, "X11 key grabs", {}}; }
    // Whether the action's combination is ours right now.
    bool isRegistered(Action action) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace davezor
