// Feeds arbitrary bytes to the queue file reader: it must never crash, whatever it accepts
// must be writable again and read back the same, and the upload form must be producible.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsStorage.h"

namespace {

void check(const davezor::AnalyticsEvent& event) {
    const auto line = davezor::encodeQueueLine(event);
    if (!line || line->find('\n') != std::string::npos) std::abort();
    const auto again = davezor::decodeQueueLine(*line);
    if (!again) std::abort();
    if (again->id != event.id || again->name != event.name || again->category != event.category ||
        again->duration != event.duration || again->metadata != event.metadata) {
        std::abort();
    }
    // The file holds seconds since 2001; converting back may move the last bit only.
    if (std::abs(again->timestamp - event.timestamp) >
        std::abs(event.timestamp) * 4e-16 + 1e-9) {
        std::abort();
    }
    // The upload form must be writable without error.
    (void)davezor::eventWireJson(*again).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto event = davezor::decodeQueueLine(bytes)) check(*event);
    for (const auto& event : davezor::decodeQueueFile(bytes)) check(event);
    return 0;
}
