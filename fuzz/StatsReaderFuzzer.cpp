// Feeds arbitrary bytes to the strict statistics reader: it must never crash, and whatever
// it accepts must be written back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "stats/StatsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto snapshot = davezor::StatsStore::decode(bytes);
    if (!snapshot) return 0;
    const auto written = davezor::StatsStore::encode(*snapshot);
    if (!written) return 0;
    const auto again = davezor::StatsStore::decode(*written);
    if (!again) std::abort();
    if (davezor::StatsStore::encode(*again) != written) std::abort();
    return 0;
}
