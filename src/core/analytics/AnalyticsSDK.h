#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsStorage.h"
#include "analytics/DeviceInfo.h"
#include "config/DefaultsStore.h"
#include "platform/HttpClient.h"
#include "platform/SystemLog.h"
#include "runtime/Clock.h"
#include "runtime/Scheduler.h"
#include "runtime/SerialQueue.h"
#include "runtime/Signal.h"

namespace davezor {

// The body of one upload.
struct AnalyticsUploadPayload {
    std::string appName = "Davezor";
    std::string sessionID;
    std::string batchID;
    DeviceInfo device;
    std::vector<AnalyticsEvent> events;
    TimePoint uploadedAt = 0;
};

// Compact JSON with sorted snake-case keys, ISO 8601 UTC dates and no nulls.
std::optional<std::string> encodeUploadPayload(const AnalyticsUploadPayload& payload);

// The analytics client. Events go to the on-disk queue; every 30 s the oldest (at most 200)
// go out in one POST. A failed batch returns to the front of the queue for the next flush.
// Mutable state lives on a serial queue; the HTTP request runs on a worker of its own, so
// no caller ever waits for the network (except flushAndWait, for at most its timeout).
// start() and stop() belong to the scheduler's (main) thread; the rest may be called from
// any thread.
class AnalyticsSDK {
public:
    struct Dependencies {
        Scheduler& scheduler;  // runs the upload timer
        const Clock& clock;
        DefaultsStore& defaults;
        HttpClient& http;
        SystemLog& log;
        std::function<DeviceInfo()> collectDeviceInfo;
        std::string storageDirectory;
        StorageProblemSink* problems = nullptr;  // where the queue's file errors go
    };

    static constexpr Duration uploadInterval = 30;
    static constexpr Duration requestTimeout = 30;
    static constexpr std::size_t maxBatchSize = 200;
    static constexpr const char* firstLaunchTrackedKey = "analytics_first_launch_tracked";
    static constexpr const char* logCategory = "AnalyticsSDK";

    explicit AnalyticsSDK(Dependencies deps);
    // Cancels an upload in flight and puts its batch back in the queue file.
    ~AnalyticsSDK();
    AnalyticsSDK(const AnalyticsSDK&) = delete;
    AnalyticsSDK& operator=(const AnalyticsSDK&) = delete;

    // Where batches go. Without one, flushes only release their waiters.
    void setUploadURL(std::optional<std::string> url);
    // Collects the device description, optionally records "app_launch" (and "first_launch"
    // once per user), and starts the 30 s upload timer. Does nothing while running.
    void start(bool reportLaunchEvents);
    // Queues an event; dropped unless running. An "error" event flushes at once.
    void track(const AnalyticsEvent& event);
    // Asks for an upload without waiting.
    void flush();
    // Records "app_quit", stops the timer and waits up to `timeout` for a last upload.
    void stop(Duration timeout);
    // Uploads what is queued and blocks until that upload has finished or `timeout` passed.
    void flushAndWait(Duration timeout);

    // An event stamped with the current time and a fresh id.
    AnalyticsEvent makeEvent(std::string name, std::string category,
                             std::optional<AnalyticsEvent::Metadata> metadata = std::nullopt,
                             std::optional<double> duration = std::nullopt) const;

    const std::string& sessionID() const { return sessionID_; }
    const Clock& clock() const { return clock_; }
    DefaultsStore& defaults() { return defaults_; }
    AnalyticsStorage& storage() { return *storage_; }
    bool isRunning();
    bool isUploading();

private:
    void flushLocked(std::function<void()> completion);
    enum class Outcome { accepted, tooLarge, failed };
    void finishUpload(Outcome outcome, std::vector<AnalyticsEvent> events);
    void callCompletionsLocked();
    void startUploadTimer();
    void trackFirstLaunchIfNeeded();
    void log(LogLevel level, const std::string& message) {
        log_.write(level, logCategory, message);
    }

    Scheduler& scheduler_;
    const Clock& clock_;
    DefaultsStore& defaults_;
    HttpClient& http_;
    SystemLog& log_;
    std::function<DeviceInfo()> collectDeviceInfo_;
    std::unique_ptr<AnalyticsStorage> storage_;
    const std::string sessionID_;

    // Guarded by queue_.
    std::optional<DeviceInfo> deviceInfo_;
    bool isRunning_ = false;
    bool isUploading_ = false;
    bool needsAnotherFlush_ = false;
    bool closing_ = false;
    // Sizes of the parts still to send of a batch the server refused as too large (HTTP
    // 413), the next one last; empty: whole batches.
    std::vector<std::size_t> parts_;
    std::size_t droppedTooLarge_ = 0;
    std::vector<std::function<void()>> flushCompletions_;
    std::optional<std::string> storedUploadURL_;

    std::mutex timerMutex_;
    std::unique_ptr<Timer> uploadTimer_;
    std::atomic<bool> cancelUploads_{false};
    Lifetime lifetime_;

    // Declared last: destroyed first, while everything their tasks touch still exists.
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<SerialQueue> uploadWorker_;
};

}  // namespace davezor
