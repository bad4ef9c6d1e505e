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
    // Bound, partly or none, as the X server granted the grabs: a combination another
    // program holds is refused (heldElsewhere) and listed nowhere among the triggers.
    State state() const override;
    // Whether the action's combination is ours right now.
    bool isRegistered(Action action) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace davezor
