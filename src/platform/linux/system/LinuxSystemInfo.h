#pragma once

#include "platform/SystemInfoSource.h"

namespace davezor {

// The real system files and uname(2). Only the kernel release and the hardware name are
// taken from uname; the host name is never read.
class LinuxSystemInfo final : public SystemInfoSource {
public:
    std::optional<std::string> readFile(const std::string& path) const override;
    std::optional<Uname> uname() const override;
};

}  // namespace davezor
