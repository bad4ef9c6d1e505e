#pragma once

#include <string>

#include "platform/HttpClient.h"

namespace davezor {

// HTTP over libcurl. Only https addresses are accepted, and plain http to a loopback host
// (for local test servers). Redirects are not followed. The response body is kept up to
// 64 KiB (it is only ever logged).
class CurlHttpClient final : public HttpClient {
public:
    static constexpr std::size_t maxKeptBodyBytes = 64 * 1024;

    CurlHttpClient();
    HttpResponse post(const HttpRequest& request) override;

    // Whether the address may be used: https anywhere, http only to a loopback host.
    static bool isAllowedURL(const std::string& url);
};

}  // namespace davezor
