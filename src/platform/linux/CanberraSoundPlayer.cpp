#include "platform/linux/CanberraSoundPlayer.h"

#include <canberra.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace davezor {

namespace {

// Each stored name has its own sound from the freedesktop theme, chosen for a similar
// character (a bright chime, a short pop, a low error tone...).
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> themeSounds{{
    {"Glass", "complete"},
    {"Ping", "message-new-instant"},
    {"Purr", "message"},
    {"Pop", "audio-volume-change"},
    {"Tink", "bell"},
    {"Hero", "service-login"},
    {"Blow", "dialog-information"},
    {"Bottle", "device-added"},
    {"Frog", "window-question"},
    {"Funk", "dialog-warning"},
    {"Morse", "network-connectivity-established"},
    {"Sosumi", "window-attention"},
    {"Submarine", "service-logout"},
    {"Basso", "dialog-error"},
}};

constexpr const char* end = nullptr;

}  // namespace

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer() {
    worker_.async([this] {
        if (context_ != nullptr) ca_context_destroy(context_);
        context_ = nullptr;
    });
    // worker_ is destroyed next: it runs what is queued, then joins.
}

std::optional<std::string_view> CanberraSoundPlayer::themeSound(std::string_view name) {
    for (const auto& [stored, theme] : themeSounds) {
        if (stored == name) return theme;
    }
    return std::nullopt;
}

double CanberraSoundPlayer::decibels(float volume) {
    if (!(volume > 0.0f)) return -120.0;  // silence as far as the server is concerned
    return 20.0 * std::log10(std::min(1.0, static_cast<double>(volume)));
}

void CanberraSoundPlayer::play(std::string_view name, float volume) {
    if (isSilent(name)) return;
    const auto sound = themeSound(name);
    if (!sound) return;  // not cached: asked again next time
    auto it = ids_.find(name);
    if (it == ids_.end()) {
        const auto next = static_cast<std::uint32_t>(ids_.size() + 1);
        it = ids_.emplace(std::string(name), next).first;
    }
    const std::uint32_t id = it->second;
    const double db = decibels(volume);
    worker_.async([this, id, event = std::string(*sound), db] {
        // Formatted in the process locale, which is also how libcanberra reads it back.
        char volumeText[32];
        std::snprintf(volumeText, sizeof volumeText, "%.2f", db);
        // A connection the audio server dropped (it restarted) is opened afresh once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!openContext()) return;
            // Still sounding from an earlier call: start it again from the beginning.
            ca_context_cancel(context_, id);
            const int rc =
                ca_context_play(context_, id, CA_PROP_EVENT_ID, event.c_str(), CA_PROP_MEDIA_ROLE,
                                "event", CA_PROP_CANBERRA_VOLUME, volumeText,
                                CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", end);
            if (rc != CA_ERROR_DISCONNECTED && rc != CA_ERROR_STATE) return;
            ca_context_destroy(context_);
            context_ = nullptr;
        }
    });
}

bool CanberraSoundPlayer::openContext() {
    if (context_ != nullptr) return true;
    ca_context* c = nullptr;
    if (ca_context_create(&c) != CA_SUCCESS) return false;
    ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Davezor", CA_PROP_APPLICATION_ID,
                            "com.davezor.menubar", end);
    // No audio server yet: tried again with the next sound.
    if (ca_context_open(c) != CA_SUCCESS) {
        ca_context_destroy(c);
        return false;
    }
    context_ = c;
    return true;
}

}  // namespace davezor
