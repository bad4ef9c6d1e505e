/*
 * Sends HTTP POST requests through a libcurl that is loaded at run time and called through a table
 * of function pointers. The first post() of a client fills its table once; a failed load is kept
 * as error text and answers every later request. Each request then has its address checked, gets
 * its own easy and multi handles, and is driven in short steps so that the caller's cancel flag
 * can stop it. Requests share only the table, and failures come back as transportError in the
 * response.
 */
#include "platform/linux/system/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "analytics/AnalyticsConfig.h"
#include "platform/SystemLog.h"
#include "platform/linux/system/SharedLibrary.h"

namespace davezor {

// The libcurl functions used, resolved from the library opened at run time.
struct CurlHttpClient::Api {
    std::string error;  // why libcurl cannot be used; empty when it can

    // decltype does not evaluate its operand, so these lines take the exact signatures from the
    // curl header without making the program link to libcurl.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    static std::unique_ptr<const Api> open(const std::string& library);
};

std::unique_ptr<const CurlHttpClient::Api> CurlHttpClient::Api::open(const std::string& library) {
    auto api = std::make_unique<Api>();
    SharedLibrary lib(library);
    lib.bind(api->global_init, "curl_global_init");
    lib.bind(api->free, "curl_free");
    lib.bind(api->url, "curl_url");
    lib.bind(api->url_set, "curl_url_set");
    lib.bind(api->url_get, "curl_url_get");
    lib.bind(api->url_cleanup, "curl_url_cleanup");
    lib.bind(api->easy_init, "curl_easy_init");
    lib.bind(api->easy_cleanup, "curl_easy_cleanup");
    lib.bind(api->easy_setopt, "curl_easy_setopt");
    lib.bind(api->easy_getinfo, "curl_easy_getinfo");
    lib.bind(api->easy_strerror, "curl_easy_strerror");
    lib.bind(api->multi_init, "curl_multi_init");
    lib.bind(api->multi_cleanup, "curl_multi_cleanup");
    lib.bind(api->multi_add_handle, "curl_multi_add_handle");
    lib.bind(api->multi_remove_handle, "curl_multi_remove_handle");
    lib.bind(api->multi_perform, "curl_multi_perform");
    lib.bind(api->multi_poll, "curl_multi_poll");
    lib.bind(api->multi_info_read, "curl_multi_info_read");
    lib.bind(api->slist_append, "curl_slist_append");
    lib.bind(api->slist_free_all, "curl_slist_free_all");
    if (!lib.isOpen()) {
        api->error = lib.error();
        return api;
    }
    // Not thread-safe in every libcurl build; clients opening at once take turns.
    static std::mutex initMutex;
    std::lock_guard lock(initMutex);
    // libcurl wants its global setup done before other calls, so it happens here, before the table
    // is handed out.
    if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        api->error = library + ": initialisation failed";
    }
    return api;
}

namespace {

using Api = CurlHttpClient::Api;

// Owns a string that curl_url_get allocated. Such strings must go back through curl_free, which
// accepts null, so a part that was never filled is fine.
struct UrlPart {
    explicit UrlPart(const Api& a) : api(a) {}
    ~UrlPart() { api.free(text); }
    UrlPart(const UrlPart&) = delete;
    UrlPart& operator=(const UrlPart&) = delete;
    const Api& api;
    char* text = nullptr;
};

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// libcurl's own parser splits the address, so the host is not guessed by separate string handling.
// With flags 0 no scheme is assumed: "example.com/x" fails to parse and is refused.
bool allowedURL(const Api& api, const std::string& url) {
    std::unique_ptr<CURLU, decltype(api.url_cleanup)> handle(api.url(), api.url_cleanup);
    if (!handle || api.url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    UrlPart scheme(api);
    UrlPart host(api);
    if (api.url_get(handle.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        api.url_get(handle.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
        return false;
    }
    // Lowercased so that the comparisons below do not depend on how the scheme was spelled.
    const std::string s = lower(scheme.text);
    if (s == "https") return true;
    return s == "http" && AnalyticsConfig::isLoopbackHost(host.text);
}

// Write callback that keeps the start of the body and drops the rest. With 65000 bytes held and
// 1000 arriving, room is 65536 - 65000 = 536, so 536 are appended.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    // The inner min keeps the unsigned subtraction from wrapping below zero.
    const size_t room =
        CurlHttpClient::maxKeptBodyBytes - std::min(body->size(), CurlHttpClient::maxKeptBodyBytes);
    body->append(data, std::min(n, room));
    // The full count is reported even when bytes were dropped, because libcurl takes a different
    // count as a write error and aborts the transfer.
    return n;
}

}  // namespace

CurlHttpClient::CurlHttpClient(SystemLog* log, std::string library)
    : log_(log), library_(std::move(library)) {}

// Defined here, where Api is a complete type, because the unique_ptr member must be able to delete
// it.
CurlHttpClient::~CurlHttpClient() = default;

const CurlHttpClient::Api& CurlHttpClient::api() {
    // Threads that arrive during the first call wait for it to finish. A failed open still stores
    // a table, with its error set, so it is neither retried nor logged again.
    std::call_once(opened_, [this] {
        api_ = Api::open(library_);
        if (!api_->error.empty() && log_ != nullptr) {
            log_->write(LogLevel::warning, "http",
                        "cannot use libcurl, nothing is sent: " + api_->error);
        }
    });
    return *api_;
}

bool CurlHttpClient::isAllowedURL(const std::string& url) {
    // A table of its own, opened once per process from the default library and independent of the
    // one a client was given. If it cannot be opened, every address is refused.
    static const std::unique_ptr<const Api> api = Api::open(defaultLibrary);
    return api->error.empty() && allowedURL(*api, url);
}

HttpResponse CurlHttpClient::post(const HttpRequest& request) {
    HttpResponse response;
    const Api& curl = api();
    if (!curl.error.empty()) {
        response.transportError = "HTTP library unavailable: " + curl.error;
        return response;
    }
    if (!allowedURL(curl, request.url)) {
        response.transportError = "unsupported URL (https only, plain http only to loopback)";
        return response;
    }
    // Locals are destroyed in reverse order, so the multi handle goes before the easy handle.
    std::unique_ptr<CURL, decltype(curl.easy_cleanup)> easy(curl.easy_init(), curl.easy_cleanup);
    std::unique_ptr<CURLM, decltype(curl.multi_cleanup)> multi(curl.multi_init(),
                                                               curl.multi_cleanup);
    if (!easy || !multi) {
        response.transportError = "could not create an HTTP handle";
        return response;
    }

    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers) {
        // slist_append copies the string, so the temporary may go at the end of the statement.
        rawHeaders = curl.slist_append(rawHeaders, (name + ": " + value).c_str());
    }
    // Send only the headers asked for: no default "Accept", no "Expect: 100-continue".
    rawHeaders = curl.slist_append(rawHeaders, "Accept:");
    rawHeaders = curl.slist_append(rawHeaders, "Expect:");
    std::unique_ptr<curl_slist, decltype(curl.slist_free_all)> headers(rawHeaders,
                                                                       curl.slist_free_all);

    // Called through a pointer, so libcurl's own argument checks do not apply: every value
    // below has exactly the type its option takes (long, curl_off_t, pointers).
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Seconds to milliseconds, at least 1: 2.5 gives 2500, while 0 or a negative value gives 1. A
    // plain 0 would mean no time limit to libcurl.
    const long timeoutMs = static_cast<long>(std::max(0.001, request.timeout) * 1000.0);
    CURL* h = easy.get();
    curl.easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address that allowedURL never saw; its 3xx status is returned as
    // the answer instead.
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy from the environment applies, but never to loopback test servers.
    curl.easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process and
    // its other threads.
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl does not copy this data, so request.body must stay unchanged until the transfer
    // ends; post() blocks until then. The explicit size below lets the body contain zero bytes.
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &keepBody);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&body));
    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(errorBuffer));

    curl.multi_add_handle(multi.get(), h);
    int running = 1;
    bool cancelled = false;
    // The cancel flag is read after each perform step, so a transfer that completes in that step
    // counts as finished even if a cancel came in meanwhile. A wait lasts 100 ms at most, which
    // bounds the delay in noticing one.
    while (running > 0) {
        if (curl.multi_perform(multi.get(), &running) != CURLM_OK) break;
        if (running == 0) break;
        if (request.cancel != nullptr && request.cancel->load()) {
            cancelled = true;
            break;
        }
        // Short waits keep a cancel prompt.
        curl.multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    int left = 0;
    // running == 0 says only that the transfer ended; how it ended is in this message queue. The
    // result is copied out because the message is no longer valid once the handle is removed.
    while (CURLMsg* msg = curl.multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
            result = msg->data.result;
            finished = true;
        }
    }
    curl.multi_remove_handle(multi.get(), h);

    // Tested first because a cancelled transfer also leaves `finished` false and would otherwise
    // be reported as one that could not run.
    if (cancelled) {
        response.transportError = "cancelled";
    } else if (!finished) {
        response.transportError = "the transfer could not run";
    } else if (result != CURLE_OK) {
        // libcurl does not fill the buffer for every error, hence the general text for the code as
        // a fallback.
        response.transportError = errorBuffer[0] != 0 ? std::string(errorBuffer)
                                                      : std::string(curl.easy_strerror(result));
    } else {
        // Any completed exchange ends here, a 404 or 500 included: those are reported through
        // `status`, not as transport errors.
        long status = 0;
        curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        if (!body.empty()) response.body = std::move(body);
    }
    return response;
}

}  // namespace davezor
