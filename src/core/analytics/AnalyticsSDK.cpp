/*
 * Records usage events in a file-backed store and uploads them in batches as JSON over HTTP. Work
 * on the storage, the running and uploading flags, the split sizes and the pending completions
 * goes through queue_, while the blocking request runs on uploadWorker_, so tracking need not wait
 * for the network. A flush takes one batch, hands it to the worker, and the result returns to
 * queue_, which settles the batch and may start the next. Events are kept only between start() and
 * stop(), and nothing is sent without an upload URL and the device information collected by
 * start().
 */
#include "analytics/AnalyticsSDK.h"

#include <chrono>
#include <condition_variable>
#include <utility>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsConfig.h"
#include "runtime/Uuid.h"

namespace davezor {

namespace {

// Something to wait for, shared with a completion that may outlive the waiter.
struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    void signal() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
    }
    void waitFor(Duration seconds) {
        std::unique_lock lock(mutex);
        // The predicate covers a signal that came before the wait as well as spurious wake-ups. A
        // zero, negative or NaN timeout becomes 0, which only checks the flag.
        cv.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                    [this] { return done; });
    }
};

}  // namespace

std::optional<std::string> encodeUploadPayload(const AnalyticsUploadPayload& payload) {
    // nlohmann's default object keeps its keys sorted.
    nlohmann::json events = nlohmann::json::array();
    for (const AnalyticsEvent& e : payload.events) events.push_back(eventWireJson(e));
    nlohmann::json j = {
        {"app_name", payload.appName}, {"session_id", payload.sessionID},
        {"batch_id", payload.batchID}, {"device", deviceWireJson(payload.device)},
        {"events", std::move(events)}, {"uploaded_at", iso8601(payload.uploadedAt)},
    };
    try {
        // Compact output; invalid UTF-8 in an event is replaced instead of throwing, so one bad
        // string does not hold back its whole batch.
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

AnalyticsSDK::AnalyticsSDK(Dependencies deps)
    : scheduler_(deps.scheduler),
      clock_(deps.clock),
      defaults_(deps.defaults),
      http_(deps.http),
      log_(deps.log),
      collectDeviceInfo_(std::move(deps.collectDeviceInfo)),
      storage_(std::make_unique<AnalyticsStorage>(std::move(deps.storageDirectory),
                                                  AnalyticsStorage::maxStorageBytes,
                                                  deps.problems)),
      sessionID_(makeUuid()),
      queue_(std::make_unique<SerialQueue>()),
      uploadWorker_(std::make_unique<SerialQueue>()) {}

AnalyticsSDK::~AnalyticsSDK() {
    {
        std::lock_guard lock(timerMutex_);
        uploadTimer_.reset();
    }
    // Must come before the worker is reset: from here on flushLocked() returns before it reaches
    // uploadWorker_, which is null afterwards.
    queue_->sync([this] { closing_ = true; });
    // End a request that is still waiting; its batch goes back to the file.
    cancelUploads_ = true;
    // The worker goes before queue_ because its task posts the result there.
    uploadWorker_.reset();
    queue_.reset();
}

AnalyticsEvent AnalyticsSDK::makeEvent(std::string name, std::string category,
                                       std::optional<AnalyticsEvent::Metadata> metadata,
                                       std::optional<double> duration) const {
    return AnalyticsEvent::make(std::move(name), std::move(category), clock_.now(),
                                std::move(metadata), duration);
}

void AnalyticsSDK::setUploadURL(std::optional<std::string> url) {
    queue_->sync([&] { storedUploadURL_ = std::move(url); });
}

bool AnalyticsSDK::isRunning() {
    bool running = false;
    queue_->sync([&] { running = isRunning_; });
    return running;
}

bool AnalyticsSDK::isUploading() {
    bool uploading = false;
    queue_->sync([&] { uploading = isUploading_; });
    return uploading;
}

void AnalyticsSDK::start(bool reportLaunchEvents) {
    bool started = false;
    // Check and set happen in one block, so of two concurrent calls only one goes on. The device
    // information is stored here too, before the first flush can need it.
    queue_->sync([&] {
        if (isRunning_) return;
        isRunning_ = true;
        deviceInfo_ = collectDeviceInfo_ ? collectDeviceInfo_() : DeviceInfo{};
        started = true;
    });
    if (!started) return;
    log(LogLevel::info, "AnalyticsSDK started");
    if (reportLaunchEvents) {
        // Only after the block above, since track() drops events while isRunning_ is false and
        // itself does a sync on queue_.
        track(makeEvent("app_launch", "app_lifecycle"));
        trackFirstLaunchIfNeeded();
    }
    startUploadTimer();
}

void AnalyticsSDK::startUploadTimer() {
    std::lock_guard lock(timerMutex_);
    // No tolerance: the upload is due every 30 seconds exactly.
    uploadTimer_ =
        scheduler_.scheduleRepeating(uploadInterval, 0.0, lifetime_.guard([this] { flush(); }));
}

void AnalyticsSDK::trackFirstLaunchIfNeeded() {
    const std::optional<std::string> flag = defaults_.data(firstLaunchTrackedKey);
    if (flag && (*flag == "true" || *flag == "1")) return;
    std::optional<DeviceInfo> info;
    queue_->sync([&] { info = deviceInfo_; });
    if (!info) return;
    track(makeEvent("first_launch", "app_lifecycle", deviceMetadata(*info)));
    // Set after the event is stored: an exit between the two repeats the event at the next launch
    // instead of losing it.
    defaults_.setData(firstLaunchTrackedKey, "true");
    flush();
}

void AnalyticsSDK::track(const AnalyticsEvent& event) {
    bool isError = false;
    queue_->sync([&] {
        if (!isRunning_) return;
        storage_->append(event);
        isError = event.category == "error";
    });
    log(LogLevel::debug, "Tracked event: " + event.name);
    // Errors do not wait for the upload timer. The flush is queued, so the caller is not held up
    // by the request.
    if (isError) flush();
}

void AnalyticsSDK::flush() {
    queue_->async([this] { flushLocked({}); });
}

void AnalyticsSDK::stop(Duration timeout) {
    // The quit event and the flag change share one block, so no tracked event can be stored after
    // "app_quit". A second stop() adds no further quit event but still flushes and waits.
    queue_->sync([&] {
        if (!isRunning_) return;
        storage_->append(makeEvent("app_quit", "app_lifecycle"));
        isRunning_ = false;
    });
    {
        std::lock_guard lock(timerMutex_);
        uploadTimer_.reset();
    }
    log(LogLevel::info, "AnalyticsSDK stopped");
    flushAndWait(timeout);
}

void AnalyticsSDK::flushAndWait(Duration timeout) {
    auto waiter = std::make_shared<Waiter>();
    // The completion holds its own reference to the waiter, so it can still signal after the
    // timeout has passed and this call has returned.
    queue_->async([this, waiter] { flushLocked([waiter] { waiter->signal(); }); });
    waiter->waitFor(timeout);
}

void AnalyticsSDK::callCompletionsLocked() {
    // The list is moved out first, so a completion added while these run lands in a fresh list and
    // does not disturb the loop.
    auto completions = std::move(flushCompletions_);
    flushCompletions_.clear();
    for (auto& done : completions) done();
}

void AnalyticsSDK::flushLocked(std::function<void()> completion) {
    if (completion) flushCompletions_.push_back(std::move(completion));
    // Nothing can be sent, so the completions run now; otherwise flushAndWait() would sit out its
    // full timeout.
    if (!storedUploadURL_ || !deviceInfo_ || closing_) {
        callCompletionsLocked();
        return;
    }
    // One upload at a time. A completion added above stays in the list until the running upload
    // and its follow-up flush are done.
    if (isUploading_) {
        needsAnotherFlush_ = true;
        return;
    }
    // The batch stays on disk until the server has it.
    std::vector<AnalyticsEvent> batch =
        storage_->takeBatch(parts_.empty() ? maxBatchSize : parts_.back());
    if (batch.empty()) {
        callCompletionsLocked();
        return;
    }
    isUploading_ = true;

    AnalyticsUploadPayload payload;
    payload.sessionID = sessionID_;
    payload.batchID = makeUuid();
    payload.device = *deviceInfo_;
    payload.events = batch;
    payload.uploadedAt = clock_.now();
    std::optional<std::string> body = encodeUploadPayload(payload);
    if (!body) {
        // No request was made, so finishUpload() will not run: the batch and the flag have to be
        // settled here.
        storage_->finishBatch(false, batch);
        isUploading_ = false;
        callCompletionsLocked();
        return;
    }

    HttpRequest request;
    request.url = *storedUploadURL_;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(*body);
    request.timeout = requestTimeout;
    request.cancel = &cancelUploads_;
    // The address without its query or credentials: those may carry keys.
    log(LogLevel::info, "Uploading " + std::to_string(batch.size()) + " events to " +
                            AnalyticsConfig::displayURL(request.url));

    uploadWorker_->async([this, request = std::move(request), batch = std::move(batch)]() mutable {
        const HttpResponse response = http_.post(request);
        // Stays failed for transport errors and for every status other than 2xx and 413, which
        // means the events are retried.
        Outcome outcome = Outcome::failed;
        if (response.transportError) {
            log(LogLevel::error, "Upload failed: " + *response.transportError);
        } else if (response.status >= 200 && response.status <= 299) {
            log(LogLevel::info,
                "Uploaded " + std::to_string(batch.size()) + " events successfully");
            outcome = Outcome::accepted;
        } else {
            if (response.status == 413) outcome = Outcome::tooLarge;
            const std::string text =
                response.body && !response.body->empty() && isValidUtf8(*response.body)
                    ? *response.body
                    : "no body";
            log(LogLevel::error, "Upload failed with status: " + std::to_string(response.status) +
                                     ", body: " + text);
        }
        queue_->async([this, outcome, batch = std::move(batch)]() mutable {
            finishUpload(outcome, std::move(batch));
        });
    });
}

void AnalyticsSDK::finishUpload(Outcome outcome, std::vector<AnalyticsEvent> events) {
    switch (outcome) {
        case Outcome::accepted:
            storage_->finishBatch(true, events);
            if (!parts_.empty()) parts_.pop_back();
            // The rest of a split batch goes now rather than a timer later.
            if (!parts_.empty()) needsAnotherFlush_ = true;
            break;
        case Outcome::tooLarge:
            // Refused for good at this size: resending it unchanged would block the queue
            // forever. Halves are tried at once, down to single events; one still refused
            // is dropped.
            if (!parts_.empty()) parts_.pop_back();
            if (events.size() > 1) {
                // The first half takes the odd event, and the last entry of parts_ is the next
                // size taken. A refused batch of 5 leaves {2, 3}; if the 3 is refused too, it is
                // replaced by 1 and 2, giving {2, 1, 2}.
                const std::size_t first = (events.size() + 1) / 2;
                parts_.push_back(events.size() - first);
                parts_.push_back(first);
                storage_->finishBatch(false, events);
            } else {
                // Passes true although the server refused the event: here that removes it for
                // good.
                storage_->finishBatch(true, events);
                droppedTooLarge_ += events.size();
                log(LogLevel::error,
                    "Dropped an event the server refuses as too large: " +
                        (events.empty() ? std::string("none") : events.front().name) + " (" +
                        std::to_string(droppedTooLarge_) + " dropped so far)");
            }
            needsAnotherFlush_ = needsAnotherFlush_ || !parts_.empty();
            break;
        case Outcome::failed:
            // A passing failure: the same part is tried again at the next flush.
            storage_->finishBatch(false, events);
            break;
    }
    // Cleared before the follow-up, or flushLocked() would take an upload to be still running and
    // only set needsAnotherFlush_ again, with nothing left to act on it.
    isUploading_ = false;
    if (needsAnotherFlush_) {
        needsAnotherFlush_ = false;
        flushLocked({});
        return;
    }
    callCompletionsLocked();
}

}  // namespace davezor
