#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/AppConfig.h"
#include "config/DefaultsStore.h"
#include "runtime/Clock.h"
#include "runtime/Published.h"

namespace davezor {

// The single owner of the current configuration. Every assignment notifies subscribers
// (also of an equal record) and then writes the whole record back, unthrottled.
class AppSettings {
public:
    static constexpr const char* storageKey = "com.davezor.config.v1";

    // Loads the stored record; a missing, unreadable or undecodable value gives a fresh
    // record. An undecodable one is copied aside first (stamped with `clock`'s local time,
    // the system clock without one); until that copy exists it is not overwritten. An
    // unreadable one is left alone for the life of the process.
    explicit AppSettings(DefaultsStore& defaults, const Clock* clock = nullptr);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    const AppConfig& config() const { return config_.get(); }
    void setConfig(AppConfig config);
    // Lets `change` edit a copy, then assigns it: one notification, one write, always.
    void update(const std::function<void(AppConfig&)>& change);
    // Encodes and stores the current record. False when it could not be stored.
    bool persist();

    // Delivers the current record now, then every assigned record.
    [[nodiscard]] Subscription subscribe(std::function<void(const AppConfig&)> fn) {
        return config_.subscribe(std::move(fn));
    }
    [[nodiscard]] Subscription subscribeDeferred(Scheduler& scheduler,
                                                 std::function<void(const AppConfig&)> fn) {
        return config_.subscribeDeferred(scheduler, std::move(fn));
    }

    Signal<> objectWillChange;

private:
    AppConfig load();
    // Copies the damaged stored value aside; true once it is kept (or there is none).
    bool keepDamaged();

    DefaultsStore& defaults_;
    const Clock* clock_;
    std::optional<std::string> damaged_;  // the undecodable stored value, until kept aside
    Published<AppConfig> config_;
};

}  // namespace davezor
