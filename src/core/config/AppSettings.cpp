#include "config/AppSettings.h"

namespace davezor {

namespace {
AppSettings* sharedSettings = nullptr;
}

AppSettings::AppSettings(DefaultsStore& defaults)
    : defaults_(defaults), config_(objectWillChange, load(defaults)) {}

AppSettings* AppSettings::shared() {
    return sharedSettings;
}
void AppSettings::setShared(AppSettings* settings) {
    sharedSettings = settings;
}

AppConfig AppSettings::load(DefaultsStore& defaults) {
    const auto bytes = defaults.data(storageKey);
    if (!bytes) return AppConfig{};
    return decodeConfig(*bytes).value_or(AppConfig{});
}

void AppSettings::setConfig(AppConfig config) {
    config_.set(std::move(config));
    persist();
}

void AppSettings::update(const std::function<void(AppConfig&)>& change) {
    AppConfig copy = config_.get();
    change(copy);
    setConfig(std::move(copy));
}

bool AppSettings::persist() {
    std::string bytes;
    try {
        bytes = encodeConfig(config_.get());
    } catch (...) {
        return false;  // the previously stored value stays
    }
    return defaults_.setData(storageKey, bytes);
}

}  // namespace davezor
