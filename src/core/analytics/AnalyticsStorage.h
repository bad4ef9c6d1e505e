#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "config/StorageProblems.h"
#include "runtime/SerialQueue.h"

namespace davezor {

// The on-disk queue of events waiting for upload: "events.jsonl" in its folder, one event
// per line, oldest first. Every public operation runs on the storage's own serial queue and
// waits for it, so callers on any thread see the file in a consistent state. File errors
// are absorbed: an event that cannot be written is dropped, an unreadable line is skipped;
// they go to the problem sink, if there is one. A queue file that is there but cannot be
// read is never rewritten or removed. A missing folder is created 0700 (an existing one
// keeps its mode); the file is 0600.
//
// A batch being uploaded waits in "events.inflight.jsonl" beside the queue until the server
// has it; a batch found there at start (the program was killed mid-upload) goes back to the
// front of the queue, without the events the queue still holds.
class AnalyticsStorage {
public:
    static constexpr std::uint64_t maxStorageBytes = 5'242'880;

    // `maxBytes` other than the default is for tests.
    explicit AnalyticsStorage(std::string directory, std::uint64_t maxBytes = maxStorageBytes,
                              StorageProblemSink* problems = nullptr);
    AnalyticsStorage(const AnalyticsStorage&) = delete;
    AnalyticsStorage& operator=(const AnalyticsStorage&) = delete;

    const std::string& fileURL() const { return fileURL_; }
    const std::string& inFlightURL() const { return inFlightURL_; }

    // Adds an event at the end. When the new line would take the file past the ceiling,
    // the oldest quarter of the events goes first.
    void append(const AnalyticsEvent& event);
    // Puts events back at the front, in their given order.
    void prepend(const std::vector<AnalyticsEvent>& events);
    // Takes up to `limit` events off the front (all of them without a limit), oldest first.
    std::vector<AnalyticsEvent> takeAll(std::optional<std::size_t> limit = std::nullopt);
    // Like takeAll, but the events stay on disk, in the in-flight file, until `finishBatch`.
    // Takes nothing when the in-flight file cannot be written.
    std::vector<AnalyticsEvent> takeBatch(std::size_t limit);
    // Ends the batch taken last: accepted, it is dropped; otherwise it goes back to the front.
    void finishBatch(bool accepted, const std::vector<AnalyticsEvent>& batch);

private:
    void appendLocked(const AnalyticsEvent& event);
    // Nothing with `readable` false when the file is there but cannot be read.
    std::vector<AnalyticsEvent> readAllLocked(bool& readable) const;
    std::vector<AnalyticsEvent> readAllLocked() const;
    std::vector<AnalyticsEvent> takeLocked(std::optional<std::size_t> limit);
    void prependLocked(const std::vector<AnalyticsEvent>& events);
    bool writeAllLocked(const std::vector<AnalyticsEvent>& events);
    void removeFileLocked();
    std::uint64_t fileSizeLocked() const;
    void recoverInFlightLocked();
    void report(StorageAction action, const std::string& path, int error) const;

    std::string directory_;
    std::string fileURL_;
    std::string inFlightURL_;
    std::uint64_t maxBytes_;
    StorageProblemSink* problems_;
    SerialQueue queue_;
};

// Reads the lines of a queue file, skipping empty and unreadable lines.
std::vector<AnalyticsEvent> decodeQueueFile(std::string_view text);

}  // namespace davezor
