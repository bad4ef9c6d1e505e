#include "config/AppSettings.h"

#include "runtime/Calendar.h"

namespace davezor {

AppSettings::AppSettings(DefaultsStore& defaults, const Clock* clock)
    : defaults_(defaults), clock_(clock), config_(objectWillChange, load()) {}

AppConfig AppSettings::load() {
    // Unreadable counts as nothing here; the store itself refuses to write over it.
    auto bytes = defaults_.data(storageKey);
    if (!bytes) return AppConfig{};
    if (auto config = decodeConfig(*bytes)) return std::move(*config);
    if (!bytes->empty()) {
        damaged_ = std::move(*bytes);
        keepDamaged();
    }
    return AppConfig{};
}

bool AppSettings::keepDamaged() {
    if (!damaged_) return true;
    static const SystemClock systemClock;
    const Clock& clock = clock_ != nullptr ? *clock_ : systemClock;
    if (!keepDamagedCopy(defaults_, storageKey, *damaged_,
                         calendar::compactStamp(clock, clock.now()))) {
        return false;
    }
    damaged_.reset();
    return true;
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
    // Without a copy of the damaged value, replacing it would lose it: try again next time.
    if (!keepDamaged()) return false;
    return defaults_.setData(storageKey, bytes);
}

}  // namespace davezor
