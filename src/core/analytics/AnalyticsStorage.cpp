/*
 * Keeps the event queue in a line-per-event file, with a second file for the batch being uploaded.
 * Public calls enter queue_ and use the "Locked" helpers, which read the whole file, change the
 * list in memory and replace the file atomically; append() normally just adds a line at the end. A
 * batch is written to its new place before it leaves the old one, so a kill between the steps can
 * duplicate events but not lose them, and the constructor merges such leftovers by event id.
 */
#include "analytics/AnalyticsStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

#include "config/DefaultsStore.h"

namespace davezor {

namespace {

// Whether a non-empty file does not end with a line feed (an earlier write was cut short).
bool endsMidLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return false;
    char last = '\n';
    // pread takes just the last byte and leaves the file offset alone. A failed read counts as a
    // whole line, so no line feed is added.
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

}  // namespace

std::vector<AnalyticsEvent> decodeQueueFile(std::string_view text) {
    std::vector<AnalyticsEvent> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed is still tried. If it was cut short, decoding fails and
        // only that line is lost.
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            if (auto event = decodeQueueLine(text.substr(start, end - start))) {
                out.push_back(std::move(*event));
            }
        }
        // Steps over the line feed. After an unterminated last line this lies past the end, which
        // stops the loop.
        start = end + 1;
    }
    return out;
}

AnalyticsStorage::AnalyticsStorage(std::string directory, std::uint64_t maxBytes,
                                   StorageProblemSink* problems)
    : directory_(std::move(directory)),
      fileURL_(directory_ + "/events.jsonl"),
      inFlightURL_(directory_ + "/events.inflight.jsonl"),
      maxBytes_(maxBytes),
      problems_(problems) {
    int error = 0;
    if (!makeMissingFolders(directory_, &error)) {
        report(StorageAction::write, directory_, error);
        return;
    }
    // Must finish before the first takeBatch(), which would overwrite the in-flight file and with
    // it the batch left from the last run.
    queue_.sync([&] { recoverInFlightLocked(); });
}

void AnalyticsStorage::report(StorageAction action, const std::string& path, int error) const {
    if (problems_ != nullptr) problems_->report({action, path, error});
}

void AnalyticsStorage::append(const AnalyticsEvent& event) {
    queue_.sync([&] { appendLocked(event); });
}

void AnalyticsStorage::prepend(const std::vector<AnalyticsEvent>& events) {
    if (events.empty()) return;
    queue_.sync([&] { prependLocked(events); });
}

std::vector<AnalyticsEvent> AnalyticsStorage::takeAll(std::optional<std::size_t> limit) {
    std::vector<AnalyticsEvent> taken;
    queue_.sync([&] { taken = takeLocked(limit); });
    return taken;
}

std::vector<AnalyticsEvent> AnalyticsStorage::takeBatch(std::size_t limit) {
    std::vector<AnalyticsEvent> taken;
    queue_.sync([&] {
        bool readable = true;
        std::vector<AnalyticsEvent> all = readAllLocked(readable);
        // Also covers a queue file that cannot be read: the list is empty then and the in-flight
        // file is not touched.
        if (all.empty()) return;
        if (all.size() > limit) all.resize(limit);
        std::string text;
        for (const AnalyticsEvent& e : all) {
            if (auto line = encodeQueueLine(e)) text += *line + "\n";
        }
        // The batch is on disk twice for a moment rather than nowhere.
        int error = 0;
        if (!writeFileAtomically(inFlightURL_, text, &error)) {
            report(StorageAction::write, inFlightURL_, error);
            return;
        }
        // Reads the queue again within the same queue task, so it removes the very events just
        // copied. If rewriting the queue fails it returns nothing and both files hold the batch; a
        // later takeBatch() overwrites the copy, or recovery drops it by id.
        taken = takeLocked(limit);
    });
    return taken;
}

void AnalyticsStorage::finishBatch(bool accepted, const std::vector<AnalyticsEvent>& batch) {
    queue_.sync([&] {
        // Back in the queue first, so that a kill in between leaves it twice (and the
        // recovery drops the copy), never nowhere.
        if (!accepted && !batch.empty()) prependLocked(batch);
        ::unlink(inFlightURL_.c_str());
    });
}

void AnalyticsStorage::recoverInFlightLocked() {
    int error = 0;
    const std::optional<std::string> text = readFile(inFlightURL_, error);
    if (!text) {
        // No in-flight file is the normal case, when no upload was interrupted, so it is not
        // reported.
        if (error != ENOENT) report(StorageAction::read, inFlightURL_, error);
        return;
    }
    std::vector<AnalyticsEvent> batch = decodeQueueFile(*text);
    bool readable = true;
    const std::vector<AnalyticsEvent> queued = readAllLocked(readable);
    if (!readable) return;  // try again at the next start
    // Drops the events that never left the queue or were already put back. With a and b in flight
    // and b and c queued, only a is left, and the queue becomes a, b, c.
    std::erase_if(batch, [&](const AnalyticsEvent& e) {
        return std::any_of(queued.begin(), queued.end(),
                           [&](const AnalyticsEvent& q) { return q.id == e.id; });
    });
    if (!batch.empty()) {
        batch.insert(batch.end(), queued.begin(), queued.end());
        // On a failed write the in-flight file stays, so the next start can try the merge again.
        if (!writeAllLocked(batch)) return;
    }
    ::unlink(inFlightURL_.c_str());
}

std::vector<AnalyticsEvent> AnalyticsStorage::takeLocked(std::optional<std::size_t> limit) {
    bool readable = true;
    std::vector<AnalyticsEvent> all = readAllLocked(readable);
    if (all.empty()) return {};
    // Taking everything needs no rewrite: the file is simply removed, and a missing file reads as
    // an empty queue.
    if (!limit || *limit >= all.size()) {
        removeFileLocked();
        return all;
    }
    const auto cut = all.begin() + static_cast<std::ptrdiff_t>(*limit);
    std::vector<AnalyticsEvent> taken(std::make_move_iterator(all.begin()),
                                      std::make_move_iterator(cut));
    if (!writeAllLocked(std::vector<AnalyticsEvent>(std::make_move_iterator(cut),
                                                    std::make_move_iterator(all.end())))) {
        return {};  // the file still holds them all
    }
    return taken;
}

void AnalyticsStorage::prependLocked(const std::vector<AnalyticsEvent>& events) {
    bool readable = true;
    std::vector<AnalyticsEvent> rest = readAllLocked(readable);
    if (!readable) return;
    std::vector<AnalyticsEvent> all = events;
    all.insert(all.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
    writeAllLocked(all);
}

void AnalyticsStorage::appendLocked(const AnalyticsEvent& event) {
    const std::optional<std::string> encoded = encodeQueueLine(event);
    if (!encoded) return;
    const std::string line = *encoded + "\n";

    // Checked before the write, so a line that fits exactly is still added without trimming.
    if (fileSizeLocked() + line.size() > maxBytes_) {
        bool readable = true;
        std::vector<AnalyticsEvent> all = readAllLocked(readable);
        // Trimming would rewrite a file whose contents are unknown, so the new event is given up
        // instead.
        if (!readable) return;
        const std::size_t n = all.size();
        if (n >= 2) {
            // Integer division rounds the kept part down: of 10 events the newest 7 stay and 3 go,
            // of 2 one stays. A lone event is not trimmed, and the new line is added after it even
            // past the ceiling.
            const std::size_t keep = 3 * n / 4;
            writeAllLocked(std::vector<AnalyticsEvent>(
                std::make_move_iterator(all.end() - static_cast<std::ptrdiff_t>(keep)),
                std::make_move_iterator(all.end())));
        } else if (n == 0) {
            // Nothing readable but over the ceiling: the file is all garbage.
            removeFileLocked();
        }
    }

    // O_APPEND puts each write at the current end of the file; read access is needed as well
    // because endsMidLine() looks at the last byte.
    const int fd = ::open(fileURL_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        report(StorageAction::write, fileURL_, errno);
        return;
    }
    // Keep a line cut short by an earlier failed write from swallowing this one.
    if (endsMidLine(fd)) writeAll(fd, "\n");
    // Measured after the repairing line feed, so cutting back to this size removes only what was
    // written of the new event.
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    if (!writeAll(fd, line)) {
        // Saved at once, because ftruncate may overwrite errno before the report.
        const int error = errno;
        // Take back the part that did go in (a full disk), so the file keeps whole lines.
        // If that fails too, the next append starts a fresh line after the stray part.
        [[maybe_unused]] const int truncated = sized ? ::ftruncate(fd, before.st_size) : 0;
        report(StorageAction::write, fileURL_, error);
    }
    ::close(fd);
}

std::vector<AnalyticsEvent> AnalyticsStorage::readAllLocked(bool& readable) const {
    int error = 0;
    const std::optional<std::string> text = readFile(fileURL_, error);
    // A missing file is an empty queue that may be written; any other error means events may be
    // there, and callers must not replace the file.
    readable = text.has_value() || error == ENOENT;
    if (!text) {
        if (!readable) report(StorageAction::read, fileURL_, error);
        return {};
    }
    return decodeQueueFile(*text);
}

std::vector<AnalyticsEvent> AnalyticsStorage::readAllLocked() const {
    bool readable = true;
    return readAllLocked(readable);
}

bool AnalyticsStorage::writeAllLocked(const std::vector<AnalyticsEvent>& events) {
    std::string text;
    for (const AnalyticsEvent& e : events) {
        if (auto line = encodeQueueLine(e)) {
            text += *line;
            text += '\n';
        }
    }
    // An empty queue is stored as no file at all. This is also the result when none of the events
    // can be encoded.
    if (text.empty()) {
        removeFileLocked();
        return true;
    }
    int error = 0;
    if (writeFileAtomically(fileURL_, text, &error)) return true;
    report(StorageAction::write, fileURL_, error);
    return false;
}

void AnalyticsStorage::removeFileLocked() {
    ::unlink(fileURL_.c_str());
}

std::uint64_t AnalyticsStorage::fileSizeLocked() const {
    struct stat st {};
    // A file that is missing or cannot be examined counts as empty, so appendLocked() does not
    // trim on its account.
    if (::stat(fileURL_.c_str(), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace davezor
