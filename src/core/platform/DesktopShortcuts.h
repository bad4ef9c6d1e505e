#pragma once

#include <string>

#include "runtime/Signal.h"

namespace davezor {

// The desktop's own keyboard shortcuts, for desktops that give applications no global
// shortcuts (GNOME before the portal had them): the three actions written there as custom
// shortcuts that run this program's commands, only when the user asks, and taken out
// again the same way. Entries the user made are never touched.
class DesktopShortcuts {
public:
    enum class State {
        unavailable,  // this desktop has no such shortcuts (or they cannot be written)
        checking,     // being read or written
        absent,       // none of ours (or not all three) are there
        installed,    // all three are there
    };

    virtual ~DesktopShortcuts() = default;
    virtual State state() const = 0;
    // The last write that failed, untranslated; empty when none did.
    virtual std::string failure() const { return {}; }
    // Adds the three (missing ones only); removes them. Both return at once and tell the
    // outcome through `changed`.
    virtual void install() = 0;
    virtual void remove() = 0;
    // Emitted on the main thread after state() or failure() changed.
    Signal<> changed;
};

}  // namespace davezor
