#include "analytics/AnalyticsConfig.h"

#include <algorithm>
#include <cctype>

#ifndef DAVEZOR_VERSION
#define DAVEZOR_VERSION "1.0"
#endif
#ifndef DAVEZOR_ANALYTICS_URL
#define DAVEZOR_ANALYTICS_URL ""
#endif

namespace davezor {

namespace {

bool hasWebScheme(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head.rfind("https://", 0) == 0 || head.rfind("http://", 0) == 0;
}

}  // namespace

std::string AnalyticsConfig::appVersion() {
    const std::string v = DAVEZOR_VERSION;
    return v.empty() ? "1.0" : v;
}

std::string AnalyticsConfig::appBuild() {
    return "1";
}

std::string AnalyticsConfig::builtInUploadURL() {
    return DAVEZOR_ANALYTICS_URL;
}

std::optional<std::string> AnalyticsConfig::uploadURL(const Environment& env) {
    const std::optional<std::string> fromEnv = env ? env("ZU_ANALYTICS_URL") : std::nullopt;
    const std::string url = fromEnv ? *fromEnv : builtInUploadURL();
    if (url.empty() || !hasWebScheme(url)) return std::nullopt;
    return url;
}

std::string AnalyticsConfig::storageDirectory(const Paths& paths) {
    return paths.applicationSupportFolder() + "/analytics";
}

}  // namespace davezor
