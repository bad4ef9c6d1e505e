#include "platform/linux/system/ResidentPages.h"

#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace davezor::residentpages {

namespace {

// pagemap entry bits: the page is in memory, and it is a page of the file (or shared memory),
// not one of the process's own.
constexpr std::uint64_t presentBit = 1ULL << 63;
constexpr std::uint64_t filePageBit = 1ULL << 61;

std::size_t pageSize() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A loaded object's segments that are never written: code and constants (the relocated data
// is in a writable segment until it is made read-only).
using Objects = std::map<std::uintptr_t, std::vector<Span>>;

Objects loadedObjects() {
    Objects objects;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& out = *static_cast<Objects*>(data);
            const std::uintptr_t page = pageSize();
            std::vector<Span> spans;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0 || ph.p_memsz == 0) {
                    continue;
                }
                const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                spans.push_back(
                    {start & ~(page - 1), (start + ph.p_memsz + page - 1) & ~(page - 1)});
            }
            out[info->dlpi_addr] = std::move(spans);
            return 0;
        },
        &objects);
    return objects;
}

// This process's page table entries (the kernel's admin-guide/mm/pagemap).
class Pagemap {
public:
    Pagemap() : fd_(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC)) {}
    ~Pagemap() {
        if (fd_ >= 0) ::close(fd_);
    }
    Pagemap(const Pagemap&) = delete;
    Pagemap& operator=(const Pagemap&) = delete;

    // The entries of `span`, one per page; empty when they cannot be read.
    std::vector<std::uint64_t> of(Span span) const {
        if (fd_ < 0) return {};
        const std::size_t page = pageSize();
        std::vector<std::uint64_t> entries((span.end - span.start) / page);
        const std::size_t bytes = entries.size() * sizeof(std::uint64_t);
        const auto first = static_cast<off_t>(span.start / page * sizeof(std::uint64_t));
        auto* into = reinterpret_cast<char*>(entries.data());
        for (std::size_t done = 0; done < bytes;) {
            const ssize_t n =
                ::pread(fd_, into + done, bytes - done, first + static_cast<off_t>(done));
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n == 0 || errno != EINTR) {
                return {};
            }
        }
        return entries;
    }

private:
    int fd_;
};

// What was resident at the baseline: per object, per read-only segment, one bit per page.
struct Resident {
    Span span;
    std::vector<bool> pages;
};

std::mutex baselineLock;
std::optional<std::map<std::uintptr_t, std::vector<Resident>>> baseline;

}  // namespace

std::vector<Span> pagesToDrop(Span span, const std::vector<std::uint64_t>& now,
                              const std::vector<bool>& before, std::size_t pageSize) {
    std::vector<Span> runs;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const bool drop = (now[i] & presentBit) != 0 && (now[i] & filePageBit) != 0 &&
                          !(i < before.size() && before[i]);
        if (!drop) continue;
        const std::uintptr_t at = span.start + i * pageSize;
        if (!runs.empty() && runs.back().end == at) {
            runs.back().end = at + pageSize;
        } else {
            runs.push_back({at, at + pageSize});
        }
    }
    return runs;
}

void useHeapFor(HeapUse use) {
    ::mallopt(M_MMAP_THRESHOLD, use == HeapUse::windows ? 16 * 1024 : 256 * 1024);
}

void markBaseline() {
    std::lock_guard lock(baselineLock);
    if (baseline) return;
    baseline.emplace();
    const Pagemap pagemap;
    for (const auto& [base, spans] : loadedObjects()) {
        auto& segments = (*baseline)[base];
        for (const Span& span : spans) {
            const std::vector<std::uint64_t> entries = pagemap.of(span);
            std::vector<bool> pages(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                pages[i] = (entries[i] & presentBit) != 0;
            }
            // Unreadable: everything counts as resident then, so nothing of it is dropped.
            if (entries.empty()) pages.assign((span.end - span.start) / pageSize(), true);
            segments.push_back({span, std::move(pages)});
        }
    }
}

std::size_t releaseSinceBaseline() {
    std::lock_guard lock(baselineLock);
    if (!baseline) return 0;
    const Pagemap pagemap;
    const std::size_t page = pageSize();
    const std::vector<bool> none;
    std::size_t dropped = 0;
    for (const auto& [base, spans] : loadedObjects()) {
        const auto known = baseline->find(base);
        for (const Span& span : spans) {
            const std::vector<bool>* before = &none;
            if (known != baseline->end()) {
                for (const Resident& r : known->second) {
                    if (r.span == span) before = &r.pages;
                }
                // A segment the baseline did not see at this place: leave it be.
                if (before == &none) continue;
            }
            // Pages of the file the process has not changed: the next touch maps the same
            // content again from the page cache.
            for (const Span& run : pagesToDrop(span, pagemap.of(span), *before, page)) {
                if (::madvise(reinterpret_cast<void*>(run.start), run.end - run.start,
                              MADV_DONTNEED) == 0) {
                    dropped += run.end - run.start;
                }
            }
        }
    }
    return dropped;
}

}  // namespace davezor::residentpages
