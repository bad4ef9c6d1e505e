#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "analytics/AnalyticsEvent.h"
#include "platform/SystemInfoSource.h"

namespace davezor {

// The machine and the application build, without anything that identifies the user or the
// individual machine (no host name, user name, machine id or serial number).
struct DeviceInfo {
    std::string appVersion;
    std::string appBuild;
    std::string osVersion;  // PRETTY_NAME of os-release, e.g. "Debian GNU/Linux 12 (bookworm)"
    std::string osBuild;    // kernel release
    std::string cpuType;    // the processor's model name
    bool isAppleSilicon = false;  // never true on Linux
    std::uint64_t physicalMemoryMB = 0;
    std::string modelIdentifier;  // the firmware's product name; may be empty
    std::string modelName;
    std::string architecture;  // the machine's hardware name, e.g. "x86_64"

    bool operator==(const DeviceInfo&) const = default;
};

// The upload's device object (snake-case keys).
nlohmann::json deviceWireJson(const DeviceInfo& info);
// One entry per field, keyed by the field's name, valued by its plain text form.
AnalyticsEvent::Metadata deviceMetadata(const DeviceInfo& info);

struct DeviceInfoCollector {
    // Gathers the record once. Every value that cannot be read is "", 0 or false.
    static DeviceInfo collect(const SystemInfoSource& system);

    // The table's marketing name for a model identifier, or the identifier itself.
    static std::string modelName(const std::string& identifier);

    // Parsers of the system files, exposed for tests.
    static std::string prettyName(std::string_view osRelease);
    static std::string cpuModelName(std::string_view cpuinfo);
    static std::uint64_t memTotalMB(std::string_view meminfo);
};

}  // namespace davezor
