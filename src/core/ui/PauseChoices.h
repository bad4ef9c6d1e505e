#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace davezor {

class BreakEngine;

// A pause that ends by itself, as the tray menu and the panel offer it.
struct PauseChoice {
    std::int64_t minutes = 0;  // 0: until the next local midnight
    std::string title;

    bool operator==(const PauseChoice&) const = default;
};

// 30 minutes, an hour, until tomorrow; localised.
std::vector<PauseChoice> pauseChoices();

// Pauses the engine for `minutes` (0: until tomorrow).
void choosePause(BreakEngine& engine, std::int64_t minutes);

}  // namespace davezor
