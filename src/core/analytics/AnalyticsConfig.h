#pragma once

#include <optional>
#include <string>

#include "config/Paths.h"
#include "platform/SystemLog.h"
#include "text/Environment.h"

namespace davezor {

// Static settings shared by the analytics classes.
struct AnalyticsConfig {
    static constexpr const char* bundleIdentifier = Paths::bundleIdentifier;

    static std::string appVersion();
    static std::string appBuild();

    // The collection endpoint: ZU_ANALYTICS_URL when set (an empty value turns analytics
    // off), else the build setting. Nothing when neither names an https address (or a
    // plain http one on a loopback host, which the HTTP client would refuse to reach
    // anywhere else): the program then neither starts the uploader nor queues anything.
    // A refused address is reported once on `log`.
    static std::optional<std::string> uploadURL(const Environment& env,
                                                SystemLog* log = nullptr);
    // The URL's host, lower case, IPv6 literals with their brackets; none without one.
    static std::optional<std::string> host(const std::string& url);
    static bool isLoopbackHost(const std::string& host);
    // The URL for diagnostics: without user name, password, query and fragment.
    static std::string displayURL(const std::string& url);
    // The URL as built in, without the environment.
    static std::string builtInUploadURL();

    // The application-support folder's "analytics" folder.
    static std::string storageDirectory(const Paths& paths);
};

}  // namespace davezor
