/*
 * Builds an identifier from two 64-bit random draws, fixes the version and variant bits, then
 * prints it as hex.
 */
#include "runtime/Uuid.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>

namespace davezor {

std::string makeUuid() {
    static std::mutex mutex;
    // Seeded once, on the first call; later calls share the engine, hence the lock around the
    // draws.
    static std::mt19937_64 engine{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    std::array<std::uint8_t, 16> b{};
    {
        std::lock_guard lock(mutex);
        for (int i = 0; i < 2; ++i) {
            const std::uint64_t r = engine();
            for (int j = 0; j < 8; ++j) {
                b[static_cast<std::size_t>(i * 8 + j)] = static_cast<std::uint8_t>(r >> (8 * j));
            }
        }
    }
    // The high digit becomes 4: 0xAB turns into 0x4B. Below, the top bits become 10, so that digit
    // is 8, 9, A or B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 0x0F]);
    }
    return out;
}

}  // namespace davezor
