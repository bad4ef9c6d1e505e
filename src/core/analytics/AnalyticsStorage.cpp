#include "analytics/AnalyticsStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <utility>

#include "config/DefaultsStore.h"

namespace davezor {

namespace {

// Creates the missing folders of a path, each readable only by the user. Folders that
// already exist keep their mode, except the last one, which holds the queue.
void makePrivateFolders(const std::string& path) {
    if (path.empty()) return;
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
    ::chmod(path.c_str(), 0700);
}

// Whether a non-empty file does not end with a line feed (an earlier write was cut short).
bool endsMidLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

}  // namespace

std::vector<AnalyticsEvent> decodeQueueFile(std::string_view text) {
    std::vector<AnalyticsEvent> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            if (auto event = decodeQueueLine(text.substr(start, end - start))) {
                out.push_back(std::move(*event));
            }
        }
        start = end + 1;
    }
    return out;
}

AnalyticsStorage::AnalyticsStorage(std::string directory, std::uint64_t maxBytes)
    : directory_(std::move(directory)),
      fileURL_(directory_ + "/events.jsonl"),
      maxBytes_(maxBytes) {
    makePrivateFolders(directory_);
}

void AnalyticsStorage::append(const AnalyticsEvent& event) {
    queue_.sync([&] { appendLocked(event); });
}

void AnalyticsStorage::prepend(const std::vector<AnalyticsEvent>& events) {
    if (events.empty()) return;
    queue_.sync([&] {
        std::vector<AnalyticsEvent> all = events;
        std::vector<AnalyticsEvent> rest = readAllLocked();
        all.insert(all.end(), std::make_move_iterator(rest.begin()),
                   std::make_move_iterator(rest.end()));
        writeAllLocked(all);
    });
}

std::vector<AnalyticsEvent> AnalyticsStorage::takeAll(std::optional<std::size_t> limit) {
    std::vector<AnalyticsEvent> taken;
    queue_.sync([&] {
        std::vector<AnalyticsEvent> all = readAllLocked();
        if (all.empty()) return;
        if (!limit || *limit >= all.size()) {
            removeFileLocked();
            taken = std::move(all);
            return;
        }
        const auto cut = all.begin() + static_cast<std::ptrdiff_t>(*limit);
        taken.assign(std::make_move_iterator(all.begin()), std::make_move_iterator(cut));
        writeAllLocked(std::vector<AnalyticsEvent>(std::make_move_iterator(cut),
                                                   std::make_move_iterator(all.end())));
    });
    return taken;
}

void AnalyticsStorage::appendLocked(const AnalyticsEvent& event) {
    const std::optional<std::string> encoded = encodeQueueLine(event);
    if (!encoded) return;
    const std::string line = *encoded + "\n";

    if (fileSizeLocked() + line.size() > maxBytes_) {
        std::vector<AnalyticsEvent> all = readAllLocked();
        const std::size_t n = all.size();
        if (n >= 2) {
            const std::size_t keep = 3 * n / 4;
            writeAllLocked(std::vector<AnalyticsEvent>(
                std::make_move_iterator(all.end() - static_cast<std::ptrdiff_t>(keep)),
                std::make_move_iterator(all.end())));
        } else if (n == 0) {
            // Nothing readable but over the ceiling: the file is all garbage.
            removeFileLocked();
        }
    }

    const int fd = ::open(fileURL_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Keep a line cut short by an earlier failed write from swallowing this one.
    if (endsMidLine(fd)) writeAll(fd, "\n");
    writeAll(fd, line);
    ::close(fd);
}

std::vector<AnalyticsEvent> AnalyticsStorage::readAllLocked() const {
    const std::optional<std::string> text = readFile(fileURL_);
    if (!text) return {};
    return decodeQueueFile(*text);
}

void AnalyticsStorage::writeAllLocked(const std::vector<AnalyticsEvent>& events) {
    std::string text;
    for (const AnalyticsEvent& e : events) {
        if (auto line = encodeQueueLine(e)) {
            text += *line;
            text += '\n';
        }
    }
    if (text.empty()) {
        removeFileLocked();
        return;
    }
    writeFileAtomically(fileURL_, text);
}

void AnalyticsStorage::removeFileLocked() {
    ::unlink(fileURL_.c_str());
}

std::uint64_t AnalyticsStorage::fileSizeLocked() const {
    struct stat st {};
    if (::stat(fileURL_.c_str(), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace davezor
