#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SoundPlayer.h"
#include "runtime/SerialQueue.h"

struct ca_context;

namespace davezor {

// The stored sound names played as freedesktop theme sounds through libcanberra. Talking
// to the audio server can wait on it, so every libcanberra call runs on a worker of its own
// (in order); play() only hands the request over.
class CanberraSoundPlayer final : public SoundPlayer {
public:
    CanberraSoundPlayer();
    ~CanberraSoundPlayer() override;

    void play(std::string_view name, float volume) override;

    // The theme sound that stands for a stored name; nothing for a name we do not know.
    static std::optional<std::string_view> themeSound(std::string_view name);
    // libcanberra's volume: decibels relative to full volume, 0 for 1.0.
    static double decibels(float volume);

private:
    bool openContext();  // worker only

    // One libcanberra id per name, so playing a name again first cancels that name only.
    std::map<std::string, std::uint32_t, std::less<>> ids_;  // main thread
    ca_context* context_ = nullptr;                          // worker only
    SerialQueue worker_;                                     // last: drained before the rest goes
};

}  // namespace davezor
