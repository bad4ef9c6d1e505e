// Feeds arbitrary bytes to the configuration reader: it must never crash, and whatever it
// accepts must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto config = davezor::decodeConfig(bytes);
    if (!config) return 0;
    const std::string written = davezor::encodeConfig(*config);
    const auto again = davezor::decodeConfig(written);
    if (!again) std::abort();
    // Written text is normalised (invalid UTF-8 replaced), so compare its own round trip.
    if (davezor::encodeConfig(*again) != written) std::abort();
    return 0;
}
