#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SoundPlayer.h"
#include "runtime/SerialQueue.h"

struct ca_context;

namespace davezor {

class SystemLog;

// The stored sound names played as freedesktop theme sounds through libcanberra. Talking
// to the audio server can wait on it, so every libcanberra call runs on a worker of its own
// (in order); play() only hands the request over.
//
// libcanberra, with the codecs it pulls in, is opened on the worker at the first sound, not
// at start. When it cannot be opened sounds are skipped, and `log` hears of it once.
class CanberraSoundPlayer final : public SoundPlayer {
public:
    static constexpr const char* defaultLibrary = "libcanberra.so.0";

    explicit CanberraSoundPlayer(SystemLog* log = nullptr, std::string library = defaultLibrary);
    ~CanberraSoundPlayer() override;

    void play(std::string_view name, float volume) override;

    // The theme sound that stands for a stored name; nothing for a name we do not know.
    static std::optional<std::string_view> themeSound(std::string_view name);
    // libcanberra's volume: decibels relative to full volume, 0 for 1.0.
    static double decibels(float volume);

    struct Api;

private:
    bool openContext();  // worker only

    SystemLog* log_;
    std::string library_;
    std::unique_ptr<const Api> api_;  // worker only: opened with the first sound

    // One libcanberra id per name, so playing a name again first cancels that name only.
    std::map<std::string, std::uint32_t, std::less<>> ids_;  // main thread
    ca_context* context_ = nullptr;                          // worker only
    SerialQueue worker_;                                     // last: drained before the rest goes
};

}  // namespace davezor
