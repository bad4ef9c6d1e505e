#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SoundPlayer.h"

namespace davezor {

// Records every request, silent names included.
class FakeSoundPlayer final : public SoundPlayer {
public:
    void play(std::string_view name, float volume) override {
        requests.emplace_back(std::string(name), volume);
    }
    // The names that would have made a sound, in order.
    std::vector<std::string> audible() const {
        std::vector<std::string> out;
        for (const auto& [name, volume] : requests) {
            if (!isSilent(name)) out.push_back(name);
        }
        return out;
    }

    std::vector<std::pair<std::string, float>> requests;
};

}  // namespace davezor
