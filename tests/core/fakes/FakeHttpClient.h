/*
 * Plays the server for code that uploads over HTTP. post() records the request, waits if answers
 * are held, and then replies from the script, from the respond_ function or with a plain 200, in
 * that order. A held post() blocks its caller, so the release has to come from another thread; one
 * mutex guards the shared state and changed_ wakes both sides.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/HttpClient.h"

namespace davezor {

// Answers from a script (then 200), records every request, and can hold answers until
// released so a test can act while an upload is in flight.
class FakeHttpClient final : public HttpClient {
public:
    HttpResponse post(const HttpRequest& request) override {
        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        // Counts from 1: the request may go on once released_ has reached this number. With one
        // release, request 1 answers and request 2 still waits.
        const std::size_t index = requests_.size();
        // Signalled before any holding, so waitForRequests() can return while the request is in
        // flight.
        changed_.notify_all();
        if (holding_) {
            // The limit keeps a test that releases nothing from hanging forever.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (released_ < index && !(request.cancel && request.cancel->load()) &&
                   std::chrono::steady_clock::now() < deadline) {
                // Setting the cancel flag does not signal changed_, so the loop looks again every
                // 5 ms. The wait gives up the mutex meanwhile, which lets releaseOne() in.
                changed_.wait_for(lock, std::chrono::milliseconds(5));
            }
            // Reached by cancelling or by running out of time. The script is untouched, so its
            // next answer stays for a later request.
            if (released_ < index) return HttpResponse{"cancelled", 0, std::nullopt};
        }
        if (script_.empty()) {
            // Runs with the mutex held, so the function must not call back into this client's
            // locking methods.
            if (respond_) return respond_(request);
            return HttpResponse{std::nullopt, 200, std::nullopt};
        }
        HttpResponse r = script_.front();
        script_.pop_front();
        return r;
    }

    void answer(HttpResponse r) {
        std::lock_guard lock(mutex_);
        script_.push_back(std::move(r));
    }
    void answerStatus(long status, std::optional<std::string> body = std::nullopt) {
        answer(HttpResponse{std::nullopt, status, std::move(body)});
    }
    // Answers each request past the script from what it holds.
    void respondWith(std::function<HttpResponse(const HttpRequest&)> respond) {
        std::lock_guard lock(mutex_);
        respond_ = std::move(respond);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Lets the oldest held request answer.
    void releaseOne() {
        std::lock_guard lock(mutex_);
        // The count stays, so a release given early lets its request through at once.
        ++released_;
        changed_.notify_all();
    }
    bool waitForRequests(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return requests_.size() >= n; });
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    std::vector<HttpRequest> requests() const {
        // Returns a copy, which the caller can read while other requests arrive.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    nlohmann::json body(std::size_t i) const {
        std::lock_guard lock(mutex_);
        return nlohmann::json::parse(requests_.at(i).body);
    }
    // The "name" of each event of one upload, in order.
    std::vector<std::string> names(std::size_t i) const {
        std::vector<std::string> out;
        // body() does the locking; taking the mutex here as well would deadlock.
        const auto all = body(i);
        for (const auto& e : all["events"]) out.push_back(e["name"].get<std::string>());
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HttpRequest> requests_;
    std::deque<HttpResponse> script_;
    std::function<HttpResponse(const HttpRequest&)> respond_;
    bool holding_ = false;
    std::size_t released_ = 0;
};

}  // namespace davezor
