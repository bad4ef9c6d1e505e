/*
 * Describes the machine and the application build from Linux system files, uname and the analytics
 * configuration, then renders that record in two forms. collect reads through the SystemInfoSource
 * it is given, so the parsers work on plain text and open no file themselves. Text taken from the
 * system passes through clean before it is stored, and a source that cannot be read leaves its
 * field at the default. No state is kept between calls.
 */
#include "analytics/DeviceInfo.h"

#include <array>
#include <charconv>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsConfig.h"

namespace davezor {

namespace {

// modelName scans this from the top and stops at the first equal identifier, so a duplicate
// further down would not be reached. The array size has to grow with each added row, or the
// initializer does not compile.
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> kModels{{
    {"Mac15,9", "MacBook Pro 14-inch (2023)"},
    {"Mac15,10", "MacBook Pro 16-inch (2023)"},
    {"Mac15,3", "MacBook Pro 14-inch (2023)"},
    {"Mac15,4", "MacBook Pro 16-inch (2023)"},
    {"Mac15,7", "MacBook Pro 14-inch (2024)"},
    {"Mac15,8", "MacBook Pro 16-inch (2024)"},
    {"Mac14,9", "MacBook Pro 16-inch (2023)"},
    {"Mac14,10", "MacBook Pro 14-inch (2023)"},
    {"Mac14,5", "MacBook Pro 16-inch (2021)"},
    {"Mac14,6", "MacBook Pro 14-inch (2021)"},
    {"Mac14,7", "MacBook Pro 13-inch (2022)"},
    {"Mac14,2", "MacBook Air 13-inch (2022)"},
    {"Mac14,15", "MacBook Air 15-inch (2023)"},
    {"Mac15,12", "MacBook Air 15-inch (2024)"},
    {"Mac15,13", "MacBook Air 13-inch (2024)"},
    {"Mac14,3", "Mac mini (2023)"},
    {"Mac14,12", "Mac mini (2023)"},
    {"Mac15,11", "Mac mini (2024)"},
    {"Mac14,8", "Mac Studio (2023)"},
    {"Mac14,14", "Mac Pro (2023)"},
    {"Mac14,13", "Mac Studio (2022)"},
    {"Mac13,1", "MacBook Pro 13-inch (2022)"},
    {"Mac13,2", "MacBook Air 13-inch (2022)"},
    {"Mac13,3", "MacBook Pro 13-inch (2022)"},
    {"Mac14,1", "Mac Studio (2022)"},
    {"MacBookPro18,3", "MacBook Pro 14-inch (2021)"},
    {"MacBookPro18,4", "MacBook Pro 16-inch (2021)"},
    {"MacBookPro18,1", "MacBook Pro 14-inch (2021)"},
    {"MacBookPro18,2", "MacBook Pro 16-inch (2021)"},
    {"MacBookPro17,1", "MacBook Pro 13-inch (2020)"},
    {"MacBookPro16,1", "MacBook Pro 16-inch (2019)"},
    {"MacBookPro16,2", "MacBook Pro 13-inch (2020)"},
    {"MacBookPro16,3", "MacBook Pro 13-inch (2020)"},
    {"MacBookPro16,4", "MacBook Pro 16-inch (2019)"},
    {"MacBookAir10,1", "MacBook Air 13-inch (2020)"},
    {"MacBookAir9,1", "MacBook Air 13-inch (2020)"},
    {"Macmini9,1", "Mac mini (2020)"},
    {"Macmini8,1", "Mac mini (2018)"},
    {"MacPro7,1", "Mac Pro (2019)"},
    {"MacPro6,1", "Mac Pro (2013)"},
    {"iMacPro1,1", "iMac Pro (2017)"},
    {"iMac21,1", "iMac 24-inch (2021)"},
    {"iMac21,2", "iMac 24-inch (2021)"},
    {"iMac20,1", "iMac 27-inch (2020)"},
    {"iMac20,2", "iMac 27-inch (2020)"},
    {"iMac19,1", "iMac 21.5-inch (2019)"},
    {"iMac19,2", "iMac 27-inch (2019)"},
    {"MacBook10,1", "MacBook 12-inch (2017)"},
}};

constexpr std::string_view kSpace = " \t\r\n\v\f";

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(kSpace);
    // Blank input has no first non-space character; returning here keeps npos out of the
    // subtraction below.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

// Calls `fn(line)` for each line until it returns true.
template <class F>
void eachLine(std::string_view text, F fn) {
    std::size_t start = 0;
    // The test is <= so that text ending in a newline still yields a last, empty line. For "a\n"
    // the calls are "a" and then "", after which start is 3, past the size of 2.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (fn(text.substr(start, end - start))) return;
        start = end + 1;
    }
}

// Text fields end up in JSON; keep them valid and of a sane length.
std::string clean(std::string_view s) {
    s = trim(s);
    if (s.size() > 256) {
        // s[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
        // moves back, so no character is split: with a three-byte character at 255 to 257, cut
        // goes from 256 to 255 and 255 bytes remain.
        std::size_t cut = 256;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s = s.substr(0, cut);
    }
    // Bytes that are not UTF-8 cost the whole field, since nlohmann's dump throws on them by
    // default.
    return isValidUtf8(s) ? std::string(s) : std::string();
}

}  // namespace

std::string DeviceInfoCollector::modelName(const std::string& identifier) {
    for (const auto& [id, name] : kModels) {
        if (id == identifier) return std::string(name);
    }
    return identifier;
}

std::string DeviceInfoCollector::prettyName(std::string_view osRelease) {
    std::string result = "Linux";  // os-release's own default
    eachLine(osRelease, [&](std::string_view line) {
        line = trim(line);
        constexpr std::string_view key = "PRETTY_NAME=";
        if (line.substr(0, key.size()) != key) return false;
        std::string_view v = line.substr(key.size());
        std::string out;
        if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
            const char quote = v.front();
            // Reads up to the matching quote, or to the end of the line if there is none. Inside
            // double quotes a backslash is dropped and the character after it kept, so "A \"B\""
            // becomes A "B"; single quotes keep backslashes as they are.
            for (std::size_t i = 1; i < v.size() && v[i] != quote; ++i) {
                if (quote == '"' && v[i] == '\\' && i + 1 < v.size()) ++i;
                out.push_back(v[i]);
            }
        } else {
            out = std::string(v);
        }
        result = out;
        return true;
    });
    return clean(result);
}

std::string DeviceInfoCollector::cpuModelName(std::string_view cpuinfo) {
    std::string result;
    eachLine(cpuinfo, [&](std::string_view line) {
        const auto colon = line.find(':');
        // The key is trimmed because /proc/cpuinfo pads it with a tab before the colon. Only the
        // first colon splits, so the value may hold more. The first match ends the search, as the
        // entry repeats for each processor.
        if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "model name") {
            return false;
        }
        result = clean(line.substr(colon + 1));
        return true;
    });
    return result;
}

std::uint64_t DeviceInfoCollector::memTotalMB(std::string_view meminfo) {
    std::uint64_t mb = 0;
    eachLine(meminfo, [&](std::string_view line) {
        constexpr std::string_view key = "MemTotal:";
        if (line.substr(0, key.size()) != key) return false;
        // from_chars skips no leading blanks, so the padding after the key has to go first.
        const std::string_view v = trim(line.substr(key.size()));
        std::uint64_t kib = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), kib);
        // Anything but a number that fits, followed by kB, leaves 0. For "MemTotal: 16384000 kB"
        // the shift divides by 1024 and gives 16000; a remainder is dropped.
        if (ec == std::errc() && trim(std::string_view(end, v.data() + v.size() - end)) == "kB") {
            mb = kib >> 10;
        }
        return true;
    });
    return mb;
}

DeviceInfo DeviceInfoCollector::collect(const SystemInfoSource& system) {
    DeviceInfo info;
    if (auto product = system.readFile("/sys/class/dmi/id/product_name")) {
        info.modelIdentifier = clean(*product);
    }
    info.appVersion = AnalyticsConfig::appVersion();
    info.appBuild = AnalyticsConfig::appBuild();
    auto osRelease = system.readFile("/etc/os-release");
    // The second path is tried only when the first cannot be read. A file without PRETTY_NAME
    // still gives "Linux", whereas no file at all leaves osVersion empty.
    if (!osRelease) osRelease = system.readFile("/usr/lib/os-release");
    if (osRelease) info.osVersion = prettyName(*osRelease);
    const auto uname = system.uname();
    if (uname) info.osBuild = clean(uname->release);
    if (auto cpuinfo = system.readFile("/proc/cpuinfo")) info.cpuType = cpuModelName(*cpuinfo);
    info.isAppleSilicon = false;
    if (auto meminfo = system.readFile("/proc/meminfo")) {
        info.physicalMemoryMB = memTotalMB(*meminfo);
    }
    // Needs modelIdentifier to be filled already. A product name missing from the table serves as
    // the model name too, and an unread one gives an empty name, as no row has an empty
    // identifier.
    info.modelName = modelName(info.modelIdentifier);
    if (uname) info.architecture = clean(uname->machine);
    return info;
}

nlohmann::json deviceWireJson(const DeviceInfo& info) {
    nlohmann::json j = nlohmann::json::object();
    j["app_build"] = info.appBuild;
    j["app_version"] = info.appVersion;
    j["architecture"] = info.architecture;
    j["cpu_type"] = info.cpuType;
    j["is_apple_silicon"] = info.isAppleSilicon;
    j["model_identifier"] = info.modelIdentifier;
    j["model_name"] = info.modelName;
    j["os_build"] = info.osBuild;
    j["os_version"] = info.osVersion;
    j["physical_memory_mb"] = info.physicalMemoryMB;
    return j;
}

// Unlike deviceWireJson this uses camel-case keys and text values: 16000 MB is the string "16000"
// here and a number there.
AnalyticsEvent::Metadata deviceMetadata(const DeviceInfo& info) {
    return {
        {"appVersion", info.appVersion},
        {"appBuild", info.appBuild},
        {"osVersion", info.osVersion},
        {"osBuild", info.osBuild},
        {"cpuType", info.cpuType},
        {"isAppleSilicon", info.isAppleSilicon ? "true" : "false"},
        {"physicalMemoryMB", std::to_string(info.physicalMemoryMB)},
        {"modelIdentifier", info.modelIdentifier},
        {"modelName", info.modelName},
        {"architecture", info.architecture},
    };
}

}  // namespace davezor
