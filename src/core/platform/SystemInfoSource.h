#pragma once

#include <optional>
#include <string>

namespace davezor {

// Read-only views of the running system that describe the machine, never the user.
class SystemInfoSource {
public:
    struct Uname {
        std::string release;  // kernel release, e.g. "6.1.0-18-amd64"
        std::string machine;  // hardware name, e.g. "x86_64"
    };

    virtual ~SystemInfoSource() = default;
    // Contents of a small system file such as /etc/os-release; nullopt when unreadable.
    virtual std::optional<std::string> readFile(const std::string& path) const = 0;
    virtual std::optional<Uname> uname() const = 0;
};

}  // namespace davezor
