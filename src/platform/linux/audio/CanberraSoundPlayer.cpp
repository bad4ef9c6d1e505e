#include "platform/linux/audio/CanberraSoundPlayer.h"

#include <canberra.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/SystemLog.h"
#include "platform/linux/system/SharedLibrary.h"

namespace davezor {

// The libcanberra functions used, resolved from the library opened at run time.
struct CanberraSoundPlayer::Api {
    std::string error;  // why libcanberra cannot be used; empty when it can

    decltype(&::ca_context_create) create = nullptr;
    decltype(&::ca_context_destroy) destroy = nullptr;
    decltype(&::ca_context_change_props) change_props = nullptr;
    decltype(&::ca_context_open) open = nullptr;
    decltype(&::ca_context_cancel) cancel = nullptr;
    decltype(&::ca_context_play) play = nullptr;
};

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

CanberraSoundPlayer::CanberraSoundPlayer(SystemLog* log, std::string library)
    : log_(log), library_(std::move(library)) {}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    worker_.async([this] {
        if (context_ != nullptr) api_->destroy(context_);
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
            api_->cancel(context_, id);
            const int rc =
                api_->play(context_, id, CA_PROP_EVENT_ID, event.c_str(), CA_PROP_MEDIA_ROLE,
                           "event", CA_PROP_CANBERRA_VOLUME, volumeText,
                           CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", end);
            if (rc != CA_ERROR_DISCONNECTED && rc != CA_ERROR_STATE) return;
            api_->destroy(context_);
            context_ = nullptr;
        }
    });
}

bool CanberraSoundPlayer::openContext() {
    if (context_ != nullptr) return true;
    // Opened once, on this worker only, so no other thread ever races the first sound.
    if (api_ == nullptr) {
        auto api = std::make_unique<Api>();
        SharedLibrary lib(library_);
        lib.bind(api->create, "ca_context_create");
        lib.bind(api->destroy, "ca_context_destroy");
        lib.bind(api->change_props, "ca_context_change_props");
        lib.bind(api->open, "ca_context_open");
        lib.bind(api->cancel, "ca_context_cancel");
        lib.bind(api->play, "ca_context_play");
        if (!lib.isOpen()) {
            api->error = lib.error();
            if (log_ != nullptr) {
                log_->write(LogLevel::warning, "sound",
                            "cannot use libcanberra, sounds are skipped: " + api->error);
            }
        }
        api_ = std::move(api);
    }
    if (!api_->error.empty()) return false;
    ca_context* c = nullptr;
    if (api_->create(&c) != CA_SUCCESS) return false;
    api_->change_props(c, CA_PROP_APPLICATION_NAME, "Davezor", CA_PROP_APPLICATION_ID,
                       "com.davezor.menubar", end);
    // No audio server yet: tried again with the next sound.
    if (api_->open(c) != CA_SUCCESS) {
        api_->destroy(c);
        return false;
    }
    context_ = c;
    return true;
}

}  // namespace davezor
