#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace davezor {

// The code the windows bring into the process, handed back between breaks.
//
// Qt Quick and the libraries it pulls in cannot be unloaded (Qt's type and plugin registries
// point into them), so once a window has been up their code stays resident for the rest of
// the day although nothing runs it until the next break. Their pages are unmodified copies of
// the files, kept in the page cache whether this process maps them or not: dropping this
// process's mappings of them frees its share, and the next break maps them again from the
// cache, as a process of its own for the windows would have to.
namespace residentpages {

// Notes the libraries loaded now: what the program has before the windows' code is loaded.
// Only the first call counts.
void markBaseline();

// Drops this process's resident pages of the libraries loaded since markBaseline() where
// they are the files' own content: their code and constants, in mappings that cannot be
// written and hold no page changed by this process (relocated data stays). Returns the bytes
// dropped; 0 without a baseline.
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
};

// A mapping that may be dropped, as read from an smaps text.
struct Releasable {
    std::uintptr_t start = 0;
    std::size_t length = 0;
    std::size_t residentBytes = 0;
};

// The mappings of an smaps text that releaseSinceBaseline() drops: wholly inside one of
// `segments` (the read-only segments of the libraries loaded since the baseline), not
// writable, some of it resident, none of it changed by the process.
std::vector<Releasable> releasable(std::string_view smaps, const std::vector<Span>& segments);

}  // namespace residentpages
}  // namespace davezor
