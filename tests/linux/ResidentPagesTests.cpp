#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/system/ResidentPages.h"

using namespace davezor;
using namespace davezor::residentpages;

namespace {

// One mapping of an smaps text with the fields the choice reads.
std::string mapping(const char* range, const char* perms, const char* path, int rssKb,
                    int anonymousKb = 0, int privateDirtyKb = 0, int lockedKb = 0) {
    std::ostringstream out;
    out << range << ' ' << perms << " 00000000 08:01 1234          " << path << '\n'
        << "Size:               4096 kB\n"
        << "Rss:                " << rssKb << " kB\n"
        << "Pss:                " << rssKb << " kB\n"
        << "Shared_Dirty:          0 kB\n"
        << "Private_Dirty:      " << privateDirtyKb << " kB\n"
        << "Anonymous:          " << anonymousKb << " kB\n"
        << "Swap:                  0 kB\n"
        << "Locked:             " << lockedKb << " kB\n"
        << "VmFlags: rd ex mr mw me sd\n";
    return out.str();
}

TEST(ResidentPages, OnlyUnchangedReadOnlyPagesOfTheNewLibrariesAreChosen) {
    const std::vector<Span> segments{{0x1000'0000, 0x1040'0000}, {0x2000'0000, 0x2010'0000}};
    const std::string smaps =
        mapping("10000000-10200000", "r-xp", "/usr/lib/libnew.so", 800) +            // code
        mapping("10200000-10400000", "r--p", "/usr/lib/libnew with space.so", 64) +  // constants
        mapping("20000000-20080000", "r--p", "/usr/lib/libnew2.so", 16, 16, 16) +    // relocated
        mapping("20080000-20090000", "r--p", "/usr/lib/libnew3.so", 16, 0, 16) +     // just written
        mapping("20080000-20100000", "rw-p", "/usr/lib/libnew2.so", 8) +             // data
        mapping("30000000-30100000", "r-xp", "/usr/lib/libold.so", 400) +            // before
        mapping("10000000-10400000", "r-xp", "/usr/lib/libnew.so", 0) +              // not resident
        mapping("20000000-20100000", "r-xp", "/usr/lib/liblocked.so", 32, 0, 0, 32) +
        mapping("20000000-20200000", "r-xp", "/usr/lib/straddles.so", 32) +  // past the end
        mapping("20000000-20010000", "r--p", "", 4);                         // anonymous
    const std::vector<Releasable> chosen = releasable(smaps, segments);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].start, 0x1000'0000u);
    EXPECT_EQ(chosen[0].length, 0x20'0000u);
    EXPECT_EQ(chosen[0].residentBytes, 800u * 1024);
    EXPECT_EQ(chosen[1].start, 0x1020'0000u);
    EXPECT_EQ(chosen[1].residentBytes, 64u * 1024);
    EXPECT_EQ(chosen[2].start, 0x2008'0000u);
}

// Resident kilobytes of the mapping holding `address`.
long residentKbAt(const void* address) {
    std::ifstream in("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

TEST(ResidentPages, ALibraryLoadedAfterTheBaselineIsHandedBackAndStillWorks) {
    markBaseline();
    void* handle = ::dlopen(DAVEZOR_CODE_PAGES_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto sum = reinterpret_cast<std::uint64_t (*)()>(::dlsym(handle, "davezorProbeSum"));
    auto table = reinterpret_cast<const void* (*)()>(::dlsym(handle, "davezorProbeTable"));
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(table, nullptr);

    const std::uint64_t expected = sum();
    ASSERT_GE(residentKbAt(table()), 1024);

    EXPECT_GE(releaseSinceBaseline(), 1024u * 1024);
    EXPECT_LT(residentKbAt(table()), 64);
    // The same constants come back from the file.
    EXPECT_EQ(sum(), expected);
    EXPECT_GE(residentKbAt(table()), 1024);
}

}  // namespace
