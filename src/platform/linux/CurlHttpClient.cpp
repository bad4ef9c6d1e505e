/*
 * Posts one request with libcurl and returns either the HTTP status and body or a text in
 * transportError. isAllowedURL screens the address before any transfer handle is made. The
 * transfer then runs on the calling thread, an easy handle driven through a multi handle, so that
 * the request's cancel flag can be looked at between short waits. Handles are made anew for each
 * post; only libcurl's global set-up is shared.
 */
#include "platform/linux/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include "analytics/AnalyticsConfig.h"

namespace davezor {

namespace {

// Owns a string handed out by curl_url_get. curl_free accepts null, so a part that was never
// fetched is fine.
struct UrlPart {
    char* text = nullptr;
    ~UrlPart() { curl_free(text); }
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Keeps what fits and drops the rest, yet reports the whole chunk as taken: libcurl treats a
// smaller count as a write error and ends the transfer. With 65,000 bytes kept and 1,000 arriving,
// room is 536, so 536 are appended and 1,000 returned.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    const size_t room =
        CurlHttpClient::maxKeptBodyBytes - std::min(body->size(), CurlHttpClient::maxKeptBodyBytes);
    body->append(data, std::min(n, room));
    return n;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

CurlHttpClient::CurlHttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool CurlHttpClient::isAllowedURL(const std::string& url) {
    std::unique_ptr<CURLU, void (*)(CURLU*)> handle(curl_url(), curl_url_cleanup);
    // With no flags set, libcurl does not guess a scheme, so an address such as "example.com/x"
    // fails here.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    UrlPart scheme;
    UrlPart host;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
        return false;
    }
    const std::string s = lower(scheme.text);
    if (s == "https") return true;
    return s == "http" && AnalyticsConfig::isLoopbackHost(host.text);
}

HttpResponse CurlHttpClient::post(const HttpRequest& request) {
    HttpResponse response;
    if (!isAllowedURL(request.url)) {
        response.transportError = "unsupported URL (https only, plain http only to loopback)";
        return response;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        response.transportError = "could not create an HTTP handle";
        return response;
    }

    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers) {
        // The list copies the string, so the temporary may go at once.
        rawHeaders = curl_slist_append(rawHeaders, (name + ": " + value).c_str());
    }
    // Send only the headers asked for: no default "Accept", no "Expect: 100-continue".
    rawHeaders = curl_slist_append(rawHeaders, "Accept:");
    // A name with a colon and no value tells libcurl to leave that header out.
    rawHeaders = curl_slist_append(rawHeaders, "Expect:");
    // libcurl keeps only the pointer to the list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> headers(rawHeaders);

    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // The floor matters because libcurl reads 0 as no time limit: 2.5 seconds gives 2500, while 0
    // or less gives 1 ms.
    const long timeoutMs = static_cast<long>(std::max(0.001, request.timeout) * 1000.0);
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to an address isAllowedURL never saw; a 3xx answer is returned as an
    // ordinary status instead.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy from the environment applies, but never to loopback test servers.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // Keeps libcurl from using signals for its timeouts, which does not go well with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // Not copied by libcurl: request.body must stay unchanged until post returns. The explicit
    // size lets the body hold zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    curl_multi_add_handle(multi.get(), h);
    int running = 1;
    bool cancelled = false;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) break;
        if (running == 0) break;
        // Looked at after the check for completion, so a transfer that has just finished keeps its
        // result even if a cancel came in meanwhile.
        if (request.cancel != nullptr && request.cancel->load()) {
            cancelled = true;
            break;
        }
        // Short waits keep a cancel prompt.
        curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    int left = 0;
    // The transfer's own result comes as a message here, not from curl_multi_perform. If the loop
    // stopped early, no such message is found and finished stays false.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
            result = msg->data.result;
            finished = true;
        }
    }
    // Detached before the handles are destroyed at the end of the function.
    curl_multi_remove_handle(multi.get(), h);

    if (cancelled) {
        response.transportError = "cancelled";
    } else if (!finished) {
        response.transportError = "the transfer could not run";
    } else if (result != CURLE_OK) {
        response.transportError = errorBuffer[0] != 0 ? std::string(errorBuffer)
                                                      : std::string(curl_easy_strerror(result));
    } else {
        // Any HTTP status counts as a completed transfer, 404 and 500 included; judging it is left
        // to the caller.
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        if (!body.empty()) response.body = std::move(body);
    }
    return response;
}

}  // namespace davezor
