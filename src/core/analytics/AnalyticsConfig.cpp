/*
 * Decides where analytics may be sent and offers the URL helpers that decision rests on. uploadURL
 * picks an address, splits it with schemeOf and authorityOf, and accepts it only after host and
 * isLoopbackHost agree with its scheme; a refused one goes to the log through displayURL. The
 * functions keep no state, so they can be called in any order.
 */
#include "analytics/AnalyticsConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#ifndef DAVEZOR_VERSION
#define DAVEZOR_VERSION "1.0"
#endif
#ifndef DAVEZOR_ANALYTICS_URL
#define DAVEZOR_ANALYTICS_URL ""
#endif

namespace davezor {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The scheme (lower case) and where the authority starts; none without "scheme://".
std::optional<std::pair<std::string, std::size_t>> schemeOf(const std::string& url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    return std::pair(lower(url.substr(0, colon)), colon + 3);
}

// The authority: from after "://" to the path, query or fragment.
std::string_view authorityOf(const std::string& url, std::size_t start) {
    // Stopping at '?' and '#' as well as '/' keeps an '@' or ':' in a query from being taken for
    // part of the authority.
    const std::size_t end = url.find_first_of("/?#", start);
    return std::string_view(url).substr(start, end == std::string::npos ? url.npos : end - start);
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

std::optional<std::string> AnalyticsConfig::host(const std::string& url) {
    const auto scheme = schemeOf(url);
    if (!scheme) return std::nullopt;
    std::string_view authority = authorityOf(url, scheme->second);
    if (const std::size_t at = authority.rfind('@'); at != authority.npos) {
        authority.remove_prefix(at + 1);
    }
    std::size_t end = authority.npos;
    // An IPv6 literal has colons of its own, so its end is the closing bracket, which stays in the
    // name; without that bracket there is no host.
    if (!authority.empty() && authority.front() == '[') {
        end = authority.find(']');
        if (end == authority.npos) return std::nullopt;
        ++end;
    } else {
        end = authority.find(':');
    }
    const std::string name = lower(std::string(authority.substr(0, end)));
    if (name.empty()) return std::nullopt;
    return name;
}

bool AnalyticsConfig::isLoopbackHost(const std::string& host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // 127.0.0.0/8 written as a dotted quad.
    unsigned parts[4];
    char tail = 0;
    // Exactly four conversions must succeed: "127.1" stops at two, and "127.0.0.1.example.org"
    // fills tail as a fifth, so neither passes as loopback.
    if (std::sscanf(h.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                    &tail) != 4) {
        return false;
    }
    return parts[0] == 127 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256;
}

std::string AnalyticsConfig::displayURL(const std::string& url) {
    const auto scheme = schemeOf(url);
    if (!scheme) return "(invalid address)";
    std::string_view authority = authorityOf(url, scheme->second);
    if (const std::size_t at = authority.rfind('@'); at != authority.npos) {
        authority.remove_prefix(at + 1);
    }
    const std::size_t pathStart = scheme->second + (authorityOf(url, scheme->second)).size();
    const std::size_t pathEnd = url.find_first_of("?#", pathStart);
    return scheme->first + "://" + std::string(authority) +
           url.substr(pathStart, pathEnd == std::string::npos ? url.npos : pathEnd - pathStart);
}

std::optional<std::string> AnalyticsConfig::uploadURL(const Environment& env, SystemLog* log) {
    // A variable that is set wins even when empty; that ends below without a warning, whereas an
    // unusable address is logged.
    const std::optional<std::string> fromEnv = env ? env("ZU_ANALYTICS_URL") : std::nullopt;
    const std::string url = fromEnv ? *fromEnv : builtInUploadURL();
    if (url.empty()) return std::nullopt;
    const auto scheme = schemeOf(url);
    const auto name = host(url);
    const bool usable = scheme && name &&
                        (scheme->first == "https" ||
                         (scheme->first == "http" && isLoopbackHost(*name)));
    if (!usable) {
        if (log) {
            log->write(LogLevel::warning, "AnalyticsSDK",
                       "Analytics endpoint " + displayURL(url) +
                           " ignored: only https addresses (plain http only to this computer) "
                           "are used; nothing will be sent");
        }
        return std::nullopt;
    }
    return url;
}

std::string AnalyticsConfig::storageDirectory(const Paths& paths) {
    return paths.applicationSupportFolder() + "/analytics";
}

}  // namespace davezor
