#pragma once

#include <optional>
#include <string>

#include "config/Paths.h"
#include "text/Environment.h"

namespace davezor {

// Static settings shared by the analytics classes.
struct AnalyticsConfig {
    static constexpr const char* bundleIdentifier = Paths::bundleIdentifier;

    static std::string appVersion();
    static std::string appBuild();

    // The collection endpoint: ZU_ANALYTICS_URL when set (an empty value turns analytics
    // off), else the build setting. Nothing when neither names an http(s) address: the
    // program then neither starts the uploader nor queues anything.
    static std::optional<std::string> uploadURL(const Environment& env);
    // The URL as built in, without the environment.
    static std::string builtInUploadURL();

    // The application-support folder's "analytics" folder.
    static std::string storageDirectory(const Paths& paths);
};

}  // namespace davezor
