#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Clock.h"

namespace davezor {

struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Duration timeout = 30;
    // When set and raised while the request runs, it ends soon as a transport error.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    // Set when no HTTP response came back (refused, timed out, cancelled, bad URL).
    std::optional<std::string> transportError;
    long status = 0;
    std::optional<std::string> body;

    bool succeeded() const { return !transportError && status >= 200 && status <= 299; }
};

// Sends one POST and blocks the calling thread until the answer, the timeout or a cancel.
// Callers run it on a worker thread of their own.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse post(const HttpRequest& request) = 0;
};

}  // namespace davezor
