#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "runtime/SerialQueue.h"

namespace davezor {

// The on-disk queue of events waiting for upload: "events.jsonl" in its folder, one event
// per line, oldest first. Every public operation runs on the storage's own serial queue and
// waits for it, so callers on any thread see the file in a consistent state. File errors
// are absorbed: an event that cannot be written is dropped, an unreadable line is skipped.
// The folder (0700) and the file (0600) are readable only by the user.
class AnalyticsStorage {
public:
    static constexpr std::uint64_t maxStorageBytes = 5'242'880;

    // `maxBytes` other than the default is for tests.
    explicit AnalyticsStorage(std::string directory, std::uint64_t maxBytes = maxStorageBytes);
    AnalyticsStorage(const AnalyticsStorage&) = delete;
    AnalyticsStorage& operator=(const AnalyticsStorage&) = delete;

    const std::string& fileURL() const { return fileURL_; }

    // Adds an event at the end. When the new line would take the file past the ceiling,
    // the oldest quarter of the events goes first.
    void append(const AnalyticsEvent& event);
    // Puts events back at the front, in their given order.
    void prepend(const std::vector<AnalyticsEvent>& events);
    // Takes up to `limit` events off the front (all of them without a limit), oldest first.
    std::vector<AnalyticsEvent> takeAll(std::optional<std::size_t> limit = std::nullopt);

private:
    void appendLocked(const AnalyticsEvent& event);
    std::vector<AnalyticsEvent> readAllLocked() const;
    void writeAllLocked(const std::vector<AnalyticsEvent>& events);
    void removeFileLocked();
    std::uint64_t fileSizeLocked() const;

    std::string directory_;
    std::string fileURL_;
    std::uint64_t maxBytes_;
    SerialQueue queue_;
};

// Reads the lines of a queue file, skipping empty and unreadable lines.
std::vector<AnalyticsEvent> decodeQueueFile(std::string_view text);

}  // namespace davezor
