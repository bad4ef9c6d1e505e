#pragma once

#include <array>
#include <string_view>

namespace davezor {

// Plays the system's alert sounds by name.
class SoundPlayer {
public:
    // The names offered in the settings window's pickers, in this order.
    static constexpr std::array<std::string_view, 14> systemSounds{
        "Glass",  "Ping", "Purr", "Pop",   "Tink",   "Hero",      "Blow",
        "Bottle", "Frog", "Funk", "Morse", "Sosumi", "Submarine", "Basso"};
    // The stored name that stands for no sound.
    static constexpr std::string_view noSound = "无";
    // What every caller passes.
    static constexpr float defaultVolume = 0.6f;

    virtual ~SoundPlayer() = default;

    // Returns at once; playing goes on in the background. "无", "" and a name the system
    // does not have play nothing (an unknown name is tried again next time). Playing a
    // name that is still sounding restarts it rather than starting a second copy;
    // different names may overlap. Main thread only.
    virtual void play(std::string_view name, float volume) = 0;

    static bool isSilent(std::string_view name) { return name.empty() || name == noSound; }
};

}  // namespace davezor
