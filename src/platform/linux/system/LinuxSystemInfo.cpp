#include "platform/linux/system/LinuxSystemInfo.h"

#include <sys/utsname.h>

#include <fstream>

namespace davezor {

std::optional<std::string> LinuxSystemInfo::readFile(const std::string& path) const {
    // /proc files report a size of 0, so read in chunks up to a bound.
    constexpr std::size_t limit = 4 * 1024 * 1024;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out;
    char buf[16384];
    while (out.size() < limit && in.read(buf, sizeof buf).gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    return out;
}

std::optional<SystemInfoSource::Uname> LinuxSystemInfo::uname() const {
    struct utsname u {};
    if (::uname(&u) != 0) return std::nullopt;
    return Uname{u.release, u.machine};
}

}  // namespace davezor
