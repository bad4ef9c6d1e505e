/*
 * Finds the build id of a loaded ELF object from an address inside it. The dynamic linker's list
 * of objects is walked until one has a loadable segment around the address; that object's note
 * segments are then parsed in place and the id is returned as hex.
 */
#include "platform/linux/system/LoadedBuildId.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace davezor {

namespace {

struct Search {
    std::uintptr_t address = 0;
    std::string id;
};

constexpr std::size_t align4(std::size_t n) {
    // Rounds up to a multiple of 4, the padding of note names and descriptors: 5 becomes 8, 4
    // stays 4.
    return (n + 3) & ~std::size_t{3};
}

// The build id among one PT_NOTE segment's notes.
std::string buildIdIn(const unsigned char* notes, std::size_t size) {
    std::size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof header);
        const std::size_t name = at + sizeof header;
        const std::size_t desc = name + align4(header.n_namesz);
        // Checked before the name or descriptor is read, so a truncated note ends the search
        // instead of reading past the segment.
        if (desc + header.n_descsz > size) break;
        // The name size of 4 counts the terminating NUL, which memcmp compares too.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(notes + name, "GNU", 4) == 0) {
            static constexpr char hex[] = "0123456789abcdef";
            std::string id;
            for (std::size_t i = 0; i < header.n_descsz; ++i) {
                id += hex[notes[desc + i] >> 4];
                id += hex[notes[desc + i] & 0xf];
            }
            return id;
        }
        at = desc + align4(header.n_descsz);
    }
    return {};
}

}  // namespace

std::string loadedBuildId(const void* address) {
    Search search{reinterpret_cast<std::uintptr_t>(address), {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& s = *static_cast<Search*>(data);
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                // Program headers hold link-time addresses; dlpi_addr is the offset at which the
                // object was loaded.
                const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                if (ph.p_type == PT_LOAD && start <= s.address && s.address < start + ph.p_memsz) {
                    holds = true;
                }
            }
            // Zero lets the iteration go on to the next object; the 1 below ends it, with or
            // without an id found.
            if (!holds) return 0;
            for (int i = 0; i < info->dlpi_phnum && s.id.empty(); ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                s.id =
                    buildIdIn(reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr),
                              ph.p_memsz);
            }
            return 1;
        },
        &search);
    return search.id;
}

std::string privateLibraryBuildId() {
    // A static lives in the object this code is linked into, so its address leads to that object's
    // own id.
    static const char marker = 0;
    return loadedBuildId(&marker);
}

}  // namespace davezor
