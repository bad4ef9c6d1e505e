#include "platform/linux/system/ResidentPages.h"

#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace davezor::residentpages {

namespace {

std::mutex baselineLock;
std::optional<std::set<std::uintptr_t>> baseline;

std::string readProc(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return text;
}

// "start-end perms offset dev inode   path" → the fields this needs; false for other lines.
struct Header {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool writable = true;
    std::string_view path;
};

bool parseHeader(std::string_view line, Header& h) {
    const auto dash = line.find('-');
    const auto space = line.find(' ');
    if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) {
        return false;
    }
    const char* begin = line.data();
    if (std::from_chars(begin, begin + dash, h.start, 16).ec != std::errc{} ||
        std::from_chars(begin + dash + 1, begin + space, h.end, 16).ec != std::errc{} ||
        h.end <= h.start || line.size() < space + 5) {
        return false;
    }
    h.writable = line[space + 2] != '-';
    // Five fields, then the path (which may hold spaces) after the padding.
    std::size_t at = space;
    for (int field = 0; field < 4; ++field) {
        at = line.find(' ', at + 1);
        if (at == std::string_view::npos) {
            h.path = {};
            return true;
        }
    }
    const auto path = line.find_first_not_of(' ', at);
    h.path = path == std::string_view::npos ? std::string_view{} : line.substr(path);
    return true;
}

// "Name:   123 kB" → bytes.
std::optional<std::size_t> kilobytes(std::string_view line, std::string_view name) {
    if (line.substr(0, name.size()) != name || line.size() <= name.size() ||
        line[name.size()] != ':') {
        return std::nullopt;
    }
    const auto digits = line.find_first_not_of(' ', name.size() + 1);
    if (digits == std::string_view::npos) return std::nullopt;
    std::size_t kb = 0;
    if (std::from_chars(line.data() + digits, line.data() + line.size(), kb).ec != std::errc{}) {
        return std::nullopt;
    }
    return kb * 1024;
}

template <typename Each>
void eachLine(std::string_view text, Each each) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        each(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::vector<Releasable> releasable(std::string_view smaps, const std::vector<Span>& segments) {
    std::vector<Releasable> out;
    // The mapping being read, while it still qualifies.
    std::optional<Releasable> current;
    bool changed = false;
    const auto close = [&] {
        if (current && !changed && current->residentBytes > 0) out.push_back(*current);
        current.reset();
    };
    eachLine(smaps, [&](std::string_view line) {
        Header h;
        if (parseHeader(line, h)) {
            close();
            changed = false;
            const bool inside = std::ranges::any_of(
                segments, [&](const Span& s) { return s.start <= h.start && h.end <= s.end; });
            if (!h.writable && h.path.starts_with('/') && inside) {
                current = Releasable{h.start, h.end - h.start, 0};
            }
            return;
        }
        if (!current) return;
        if (auto rss = kilobytes(line, "Rss")) current->residentBytes = *rss;
        // A page the process changed is anonymous (copied on write) or swapped out; a dirty
        // page of the file itself (one just written) is still the file's content.
        for (std::string_view name : {"Anonymous", "Swap"}) {
            if (auto v = kilobytes(line, name); v && *v > 0) changed = true;
        }
        // Locked pages are not the process's to give back.
        if (auto v = kilobytes(line, "Locked"); v && *v > 0) changed = true;
    });
    close();
    return out;
}

// Each loaded object's base address and its segments that are never written: code and
// constants (the relocated data is in a writable segment until it is made read-only).
static std::vector<std::pair<std::uintptr_t, std::vector<Span>>> loadedObjects() {
    std::vector<std::pair<std::uintptr_t, std::vector<Span>>> objects;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& out = *static_cast<decltype(objects)*>(data);
            const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            std::vector<Span> spans;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0) continue;
                const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                spans.push_back(
                    {start & ~(page - 1), (start + ph.p_memsz + page - 1) & ~(page - 1)});
            }
            out.emplace_back(info->dlpi_addr, std::move(spans));
            return 0;
        },
        &objects);
    return objects;
}

void useHeapFor(HeapUse use) {
    ::mallopt(M_MMAP_THRESHOLD, use == HeapUse::windows ? 16 * 1024 : 256 * 1024);
}

void markBaseline() {
    std::lock_guard lock(baselineLock);
    if (baseline) return;
    baseline.emplace();
    for (const auto& [base, spans] : loadedObjects()) baseline->insert(base);
}

std::size_t releaseSinceBaseline() {
    std::vector<Span> segments;
    {
        std::lock_guard lock(baselineLock);
        if (!baseline) return 0;
        for (auto& [base, spans] : loadedObjects()) {
            if (!baseline->contains(base))
                segments.insert(segments.end(), spans.begin(), spans.end());
        }
    }
    std::size_t dropped = 0;
    for (const Releasable& r : releasable(readProc("/proc/self/smaps"), segments)) {
        // Unchanged pages of a library's code or constants: the next touch maps the same
        // file content again from the page cache.
        if (::madvise(reinterpret_cast<void*>(r.start), r.length, MADV_DONTNEED) == 0) {
            dropped += r.residentBytes;
        }
    }
    return dropped;
}

}  // namespace davezor::residentpages
