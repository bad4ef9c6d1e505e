#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace davezor {

// The code the windows bring into the process, handed back between breaks.
//
// Qt Quick and the libraries it pulls in cannot be unloaded (Qt's type and plugin registries
// point into them), so once a window has been up their code stays resident for the rest of
// the day although nothing runs it until the next break; so do the parts of Qt's GUI code,
// loaded before, that only the windows ran. These pages are unmodified copies of the files,
// kept in the page cache whether this process maps them or not: dropping this process's
// mappings of them frees its share, and the next break maps them again from the cache, as a
// process of its own for the windows would have to.
namespace residentpages {

// Notes the libraries loaded now and which pages of their code and constants are resident:
// what the program holds before the windows' code is loaded. Only the first call counts.
void markBaseline();

// Drops this process's pages of the libraries' code and constants that were not resident at
// markBaseline(): all of those of the libraries loaded since, the rest of those loaded
// before. Only pages that are still the files' own content go (a page the process changed,
// such as a relocated one, stays). Returns the bytes dropped; 0 without a baseline.
std::size_t releaseSinceBaseline();

// How the heap hands out blocks, by what the program is doing.
enum class HeapUse {
    // Blocks from 256 KiB get mappings of their own, always: left to itself the allocator
    // raises that threshold to the largest block freed, and from the first break on every
    // screen-sized picture would be carved from the heap, where a freed one stays resident.
    quiet,
    // While windows are up, from 16 KiB: a break's many medium blocks then go back whole when
    // freed, rather than being carved among the few that outlive it, whose pages would keep
    // them resident all day.
    windows,
};
void useHeapFor(HeapUse use);

// An address range [start, end).
struct Span {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const Span&) const = default;
};

// The runs of pages of `span` that releaseSinceBaseline() drops, given the span's
// /proc/self/pagemap entries now (one per page) and which of its pages were resident at the
// baseline (empty for a library loaded since): pages resident now, backed by the file and
// not resident then.
std::vector<Span> pagesToDrop(Span span, const std::vector<std::uint64_t>& now,
                              const std::vector<bool>& before, std::size_t pageSize);

}  // namespace residentpages
}  // namespace davezor
