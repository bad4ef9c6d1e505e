#pragma once

#include <string>
#include <string_view>

namespace davezor {

// Starting Davezor at login. The presence of the per-user entry is the single source of
// truth: whatever its content, an entry that exists means "on".
class LoginItem {
public:
    static constexpr std::string_view label = "com.davezor.menubar.login";

    virtual ~LoginItem() = default;

    // Where the entry lives.
    virtual std::string entryPath() const = 0;
    // Whether an entry exists there.
    virtual bool isEnabled() const = 0;
    // Writes the entry for the running program (on) or removes it (off). Answers the
    // resulting state: `on` when that worked, otherwise isEnabled() read afterwards.
    virtual bool setEnabled(bool on) = 0;
};

}  // namespace davezor
