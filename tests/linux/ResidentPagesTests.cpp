/*
 * Checks that file pages which came into memory after a baseline are given back, while pages that
 * were there earlier stay. One test feeds pagesToDrop hand-written page entries and compares the
 * address runs it picks. The other loads copies of a probe library before and after markBaseline,
 * calls releaseSinceBaseline and compares resident sizes read from /proc/self/smaps, so the order
 * of its steps is part of what it checks.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/system/ResidentPages.h"

using namespace davezor;
using namespace davezor::residentpages;

namespace {

// A page can be dropped only with both bits set: present alone is the process's own copy, which no
// file could give back, and filePage alone is a page not in memory.
constexpr std::uint64_t present = 1ULL << 63;
constexpr std::uint64_t filePage = 1ULL << 61;
constexpr std::size_t page = 4096;

TEST(ResidentPages, OnlyFilePagesThatCameSinceTheBaselineAreDropped) {
    const Span span{0x1000'0000, 0x1000'0000 + 8 * page};
    // Index i in now and before is the page at span.start + i * page, and a run {from, to} leaves
    // out to. In the second case pages 1 and 2 are new, 3 was there before, 4 is absent, 5 is new,
    // 6 was there before and 7 is new: {1, 3}, {5, 6}, {7, 8}.
    struct Case {
        const char* what;
        std::vector<std::uint64_t> now;
        std::vector<bool> before;
        std::vector<std::pair<int, int>> runs;  // in pages from the span's start
    };
    const std::uint64_t file = present | filePage;
    const std::uint64_t own = present;  // copied on write: the process's own page
    const std::vector<Case> cases{
        {"a library loaded since: every file page",
         {file, file, 0, file, file, file, 0, 0},
         {},
         {{0, 2}, {3, 6}}},
        {"loaded before: only what came since",
         {file, file, file, file, 0, file, file, file},
         {true, false, false, true, false, false, true, false},
         {{1, 3}, {5, 6}, {7, 8}}},
        {"changed pages stay", {own, own, file, own, 0, 0, 0, 0}, {}, {{2, 3}}},
        {"a file page not in memory is no page", {filePage, 0, 0, 0, 0, 0, 0, 0}, {}, {}},
        {"nothing new",
         {file, file, 0, 0, 0, 0, 0, 0},
         {true, true, false, false, false, false, false, false},
         {}},
        {"a shorter baseline counts the rest as new",
         {file, file, file, 0, 0, 0, 0, 0},
         {true},
         {{1, 3}}},
    };
    for (const Case& c : cases) {
        std::vector<Span> expected;
        // The run {1, 3} becomes 0x10001000 up to, but not including, 0x10003000.
        for (auto [from, to] : c.runs) {
            expected.push_back({span.start + from * page, span.start + to * page});
        }
        EXPECT_EQ(pagesToDrop(span, c.now, c.before, page), expected) << c.what;
    }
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
        // A mapping's header starts with two hex addresses joined by a dash. A line such as "Rss:"
        // fails this extraction, so inside keeps what the last header decided.
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    // No mapping holds the address; -1 lies below the lower bounds the test asserts.
    return -1;
}

struct Probe {
    std::uint64_t (*sum)() = nullptr;
    const unsigned char* table = nullptr;
};

Probe openProbe(const std::string& path) {
    // The handle is not closed, so the function and table pointers in Probe stay valid. RTLD_LOCAL
    // keeps the copies, which export the same names, out of each other's symbol lookup.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        ADD_FAILURE() << ::dlerror();
        return {};
    }
    auto sum = reinterpret_cast<std::uint64_t (*)()>(::dlsym(handle, "davezorProbeSum"));
    auto table = reinterpret_cast<const void* (*)()>(::dlsym(handle, "davezorProbeTable"));
    if (sum == nullptr || table == nullptr) {
        ADD_FAILURE() << "probe functions missing in " << path;
        return {};
    }
    return {sum, static_cast<const unsigned char*>(table())};
}

// Another copy of the probe library: loaded again, with pages of its own.
std::string probeCopy(const char* name) {
    const std::filesystem::path copy = std::filesystem::path(::testing::TempDir()) / name;
    // Overwriting lets a run succeed when an earlier one stopped before removing its copies.
    std::filesystem::copy_file(DAVEZOR_CODE_PAGES_PROBE, copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

TEST(ResidentPages, WhatCameSinceTheBaselineIsHandedBackAndStillWorks) {
    // Loaded before the baseline: one in use then, one loaded but not yet used.
    const Probe inUse = openProbe(probeCopy("davezor-probe-in-use.so"));
    const Probe unused = openProbe(probeCopy("davezor-probe-unused.so"));
    ASSERT_NE(inUse.sum, nullptr);
    ASSERT_NE(unused.sum, nullptr);
    // Summing brings the table into memory, so this copy's pages belong to the baseline.
    const std::uint64_t expected = inUse.sum();
    ASSERT_GE(residentKbAt(inUse.table), 1024);
    markBaseline();
    // Then the windows: the unused library comes into use, and one is loaded since.
    EXPECT_EQ(unused.sum(), expected);
    const Probe late = openProbe(probeCopy("davezor-probe-late.so"));
    ASSERT_NE(late.sum, nullptr);
    EXPECT_EQ(late.sum(), expected);
    ASSERT_GE(residentKbAt(unused.table), 1024);
    ASSERT_GE(residentKbAt(late.table), 1024);

    // Two tables of at least 1024 kB each came in since the baseline, hence at least 2097152
    // bytes.
    EXPECT_GE(releaseSinceBaseline(), 2 * 1024u * 1024);
    EXPECT_LT(residentKbAt(late.table), 64);
    EXPECT_LT(residentKbAt(unused.table), 64);
    EXPECT_GE(residentKbAt(inUse.table), 1024);
    // The same constants come back from the files.
    EXPECT_EQ(late.sum(), expected);
    EXPECT_EQ(unused.sum(), expected);
    // Reading the dropped pages faulted them in again, so the table is resident once more.
    EXPECT_GE(residentKbAt(late.table), 1024);
    for (const char* name :
         {"davezor-probe-in-use.so", "davezor-probe-unused.so", "davezor-probe-late.so"}) {
        std::filesystem::remove(std::filesystem::path(::testing::TempDir()) / name);
    }
}

}  // namespace
