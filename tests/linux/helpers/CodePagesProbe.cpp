// A library for the tests of handing code pages back: a table of constants large enough to
// span many pages, and code that reads it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t entries = 256 * 1024;  // 1 MiB of constants

constexpr std::array<std::uint32_t, entries> makeTable() {
    std::array<std::uint32_t, entries> table{};
    std::uint32_t x = 2463534242u;
    for (auto& v : table) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = x;
    }
    return table;
}

constexpr std::array<std::uint32_t, entries> table = makeTable();
}  // namespace

extern "C" __attribute__((visibility("default"))) std::uint64_t davezorProbeSum() {
    std::uint64_t sum = 0;
    for (std::uint32_t v : table) sum += v;
    return sum;
}

extern "C" __attribute__((visibility("default"))) const void* davezorProbeTable() {
    return table.data();
}
