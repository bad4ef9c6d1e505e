#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/HttpClient.h"

namespace davezor {

class SystemLog;

// HTTP over libcurl. Only https addresses are accepted, and plain http to a loopback host
// (for local test servers). Redirects are not followed. The response body is kept up to
// 64 KiB (it is only ever logged).
//
// libcurl is opened at the first request, not at start: most runs never send one, and the
// library with its TLS and protocol dependencies is several megabytes of memory. When it
// cannot be opened every request fails as a transport error, and `log` hears of it once.
class CurlHttpClient final : public HttpClient {
public:
    static constexpr std::size_t maxKeptBodyBytes = 64 * 1024;
    static constexpr const char* defaultLibrary = "libcurl.so.4";

    explicit CurlHttpClient(SystemLog* log = nullptr, std::string library = defaultLibrary);
    ~CurlHttpClient() override;
    HttpResponse post(const HttpRequest& request) override;

    // Whether the address may be used: https anywhere, http only to a loopback host.
    static bool isAllowedURL(const std::string& url);

    struct Api;

private:
    const Api& api();  // opened on the first call, from whichever thread makes it

    SystemLog* log_;
    std::string library_;
    std::once_flag opened_;
    std::unique_ptr<const Api> api_;
};

}  // namespace davezor
