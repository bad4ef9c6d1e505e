#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/SystemInfoSource.h"

namespace davezor {

// Serves system files from a map and a fixed uname answer.
class FakeSystemInfo final : public SystemInfoSource {
public:
    std::map<std::string, std::string> files;
    std::optional<Uname> unameValue = Uname{"6.1.0-18-amd64", "x86_64"};

    std::optional<std::string> readFile(const std::string& path) const override {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::optional<Uname> uname() const override { return unameValue; }
};

}  // namespace davezor
