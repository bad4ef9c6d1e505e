#pragma once

#include <string>

#include "platform/LoginItem.h"

namespace davezor {

// An entry that exists or not; writes can be made to fail like a write-protected folder.
class FakeLoginItem final : public LoginItem {
public:
    std::string entryPath() const override { return path; }
    bool isEnabled() const override { return exists; }
    bool setEnabled(bool on) override {
        ++setCount;
        if (on && failWrites) return exists;
        exists = on;
        return on;
    }

    std::string path = "/home/user/.config/autostart/com.davezor.menubar.login.desktop";
    bool exists = false;
    bool failWrites = false;
    int setCount = 0;
};

}  // namespace davezor
