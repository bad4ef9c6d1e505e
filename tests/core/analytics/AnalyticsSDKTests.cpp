/*
 * Exercises the analytics client from queued event to finished upload: when a batch leaves, what
 * it holds on the wire, and where its events go once an answer or an error comes back. The tests
 * share one fixture in which virtual time drives the upload timer and a scripted HTTP client
 * records requests and supplies answers. Answers are handled off the test thread, so a test first
 * waits for the request to reach the fake client, then for the upload to be over, and only then
 * looks at the queue. Events count only between start and stop, so nearly every test begins by
 * starting the client.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsSDK.h"
#include "analytics/AnalyticsTestSupport.h"
#include "config/DefaultsStore.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/RecordingSystemLog.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;
using namespace davezor::testing;
using nlohmann::json;

namespace {

// Fixed values, so that payload tests can compare exact output. The x86_64 architecture is what
// makes the Apple silicon flag come out false, and 16384 is expected as a number in the device
// block but as a string in the first_launch metadata.
DeviceInfo sampleDevice() {
    DeviceInfo d;
    d.appVersion = "0.1.0";
    d.appBuild = "1";
    d.osVersion = "Debian GNU/Linux 12 (bookworm)";
    d.osBuild = "6.1.0-18-amd64";
    d.cpuType = "AMD Ryzen 7 5800U";
    d.physicalMemoryMB = 16384;
    d.modelIdentifier = "MacBookPro16,1";
    d.modelName = "MacBook Pro 16-inch (2019)";
    d.architecture = "x86_64";
    return d;
}

// An SDK on virtual time with a scripted HTTP client, pointed at an endpoint.
struct SdkFixture : ::testing::Test {
    TempFolder temp;
    // This moment is 2026-05-28T20:26:40Z, the value expected for uploaded_at as long as a test
    // has not advanced the clock.
    ManualClock clock{1'780'000'000.0};
    VirtualScheduler scheduler{clock};
    MemoryDefaultsStore defaults;
    FakeHttpClient http;
    RecordingSystemLog log;
    // Must stay the last member: makeSdk() uses all the members above, and reverse destruction
    // then ends the client before the scheduler, HTTP client and log it was given.
    std::unique_ptr<AnalyticsSDK> sdk = makeSdk();

    // Every client made here gets the same folder and defaults, so a second one in the same test
    // finds whatever the first left behind.
    std::unique_ptr<AnalyticsSDK> makeSdk() {
        auto s = std::make_unique<AnalyticsSDK>(
            AnalyticsSDK::Dependencies{scheduler, clock, defaults, http, log,
                                       [] { return sampleDevice(); }, temp / "analytics"});
        s->setUploadURL("https://collect.example/api/report");
        return s;
    }

    // The range is half open: trackNamed(2, 4) tracks e2 and e3. Names carry the order, which lets
    // tests check sequence as well as presence.
    void trackNamed(int from, int to) {
        for (int i = from; i < to; ++i) {
            sdk->track(sdk->makeEvent("e" + std::to_string(i), "user_action"));
        }
    }
    // Waits until the upload in flight (if any) has been fully handled.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !sdk->isUploading(); }));
    }
    // Counts by emptying the storage and putting everything back in front, so the queue is briefly
    // empty. Call it only when no upload is running, or an upload could see or change the queue in
    // between.
    std::size_t queued() {
        auto all = sdk->storage().takeAll();
        sdk->storage().prepend(all);
        return all.size();
    }
};

TEST_F(SdkFixture, EventsBeforeStartAreDroppedAndNothingIsSent) {
    trackNamed(0, 3);
    // A dropped event must not even create the queue file.
    EXPECT_FALSE(readFile(temp / "analytics/events.jsonl"));
    sdk->flushAndWait(5);
    EXPECT_EQ(http.count(), 0u);
}

TEST_F(SdkFixture, TimerSendsTheOldestTwoHundredEveryThirtySeconds) {
    sdk->start(false);
    EXPECT_TRUE(log.has(LogLevel::info, "AnalyticsSDK started"));
    trackNamed(0, 450);

    // One second short of the interval nothing may leave; the next second completes the 30 and
    // triggers the first batch.
    scheduler.advance(29);
    EXPECT_EQ(http.count(), 0u);
    scheduler.advance(1);
    ASSERT_TRUE(http.waitForRequests(1));
    // The request having arrived does not mean its answer has been handled. Without this wait the
    // next tick could meet an upload still in flight.
    settle();
    EXPECT_EQ(queued(), 250u);
    scheduler.advance(30);
    ASSERT_TRUE(http.waitForRequests(2));
    settle();
    scheduler.advance(30);
    ASSERT_TRUE(http.waitForRequests(3));
    settle();

    // The 450 events should leave as 200, 200 and 50. Joining the batches in request order shows
    // that none is lost, repeated or moved at a batch boundary.
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto batch = http.names(i);
        EXPECT_LE(batch.size(), 200u);
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(sent.size(), 450u);
    for (int i = 0; i < 450; ++i) EXPECT_EQ(sent[i], "e" + std::to_string(i));
    EXPECT_TRUE(
        log.has(LogLevel::info, "Uploading 200 events to https://collect.example/api/report"));
    EXPECT_TRUE(log.has(LogLevel::info, "Uploaded 200 events successfully"));
}

TEST_F(SdkFixture, RequestAndPayloadHaveTheWireForm) {
    sdk->start(false);
    AnalyticsEvent e = sdk->makeEvent("break_ended", "user_action",
                                      AnalyticsEvent::Metadata{{"planned_seconds", "300"}}, 12.4);
    // The fraction is there to show that the wire format cuts to whole seconds: 30.75 is sent as
    // 30.
    e.timestamp = 1'772'352'930.75;  // 2026-03-01T08:15:30.75Z
    sdk->track(e);
    sdk->track(sdk->makeEvent("plain", "user_action"));
    sdk->flushAndWait(5);

    ASSERT_EQ(http.count(), 1u);
    const HttpRequest request = http.requests()[0];
    EXPECT_EQ(request.url, "https://collect.example/api/report");
    EXPECT_EQ(
        request.headers,
        (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.timeout, 30);
    // The body is compact JSON on one line, and absent optional values are left out altogether
    // instead of being written as null.
    EXPECT_EQ(request.body.find('\n'), std::string::npos);
    EXPECT_EQ(request.body.find("null"), std::string::npos);

    // Keys in the order they are written: sorted at every level.
    const auto ordered = nlohmann::ordered_json::parse(request.body);
    std::vector<std::string> top;
    for (const auto& [k, v] : ordered.items()) top.push_back(k);
    EXPECT_EQ(top, (std::vector<std::string>{"app_name", "batch_id", "device", "events",
                                             "session_id", "uploaded_at"}));
    std::vector<std::string> device;
    for (const auto& [k, v] : ordered["device"].items()) device.push_back(k);
    EXPECT_EQ(device,
              (std::vector<std::string>{"app_build", "app_version", "architecture", "cpu_type",
                                        "is_apple_silicon", "model_identifier", "model_name",
                                        "os_build", "os_version", "physical_memory_mb"}));
    std::vector<std::string> first;
    for (const auto& [k, v] : ordered["events"][0].items()) first.push_back(k);
    EXPECT_EQ(first, (std::vector<std::string>{"category", "duration", "id", "metadata", "name",
                                               "timestamp"}));

    // Plain json sorts its keys on parsing, which is fine for looking up values but would have
    // hidden a wrong order in the checks above.
    const json body = json::parse(request.body);
    EXPECT_EQ(body["app_name"], "Davezor");
    EXPECT_EQ(body["session_id"], sdk->sessionID());
    EXPECT_EQ(body["uploaded_at"], "2026-05-28T20:26:40Z");
    EXPECT_EQ(body["device"]["physical_memory_mb"], 16384);
    EXPECT_EQ(body["device"]["is_apple_silicon"], false);
    EXPECT_EQ(body["events"][0]["timestamp"], "2026-03-01T08:15:30Z");
    EXPECT_EQ(body["events"][0]["duration"], 12.4);
    EXPECT_EQ(body["events"][0]["metadata"], json({{"planned_seconds", "300"}}));
    // The four left are category, id, name and timestamp.
    EXPECT_EQ(body["events"][1].size(), 4u);  // no duration, no metadata
}

TEST_F(SdkFixture, FailedBatchGoesBackInFrontAndIsResentWithANewBatchID) {
    struct Case {
        HttpResponse answer;
        bool kept;
        std::string logged;
    };
    const Case cases[] = {
        {{std::nullopt, 500, "oops"}, true, "Upload failed with status: 500, body: oops"},
        {{std::nullopt, 400, std::nullopt}, true, "Upload failed with status: 400, body: no body"},
        {{std::string("Connection refused"), 0, std::nullopt},
         true,
         "Upload failed: Connection refused"},
        {{std::nullopt, 204, std::nullopt}, false, "Uploaded 2 events successfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The old client has to be gone before makeSdk() runs. Assigning alone would build the new
        // one first, leaving two clients on the same queue file for a moment.
        sdk.reset();
        sdk = makeSdk();
        sdk->start(false);
        // The fake client keeps its requests across the cases, so each case counts from here
        // instead of from zero.
        const std::size_t before = http.count();
        trackNamed(0, 2);
        http.answer(c.answer);
        sdk->flush();
        ASSERT_TRUE(http.waitForRequests(before + 1));
        // If the answer has already been handled by now, the result is the same: a failed e0 and
        // e1 are back in the queue and e2 lands behind them.
        trackNamed(2, 3);  // newer, queued while the batch is out
        settle();
        // A transport failure carries status 0, which would pass for success by number alone, so
        // the error text is tested first.
        EXPECT_TRUE(log.has(
            c.answer.transportError || c.answer.status >= 300 ? LogLevel::error : LogLevel::info,
            c.logged));
        sdk->flushAndWait(5);
        ASSERT_EQ(http.count(), before + 2);
        const auto resent = http.names(before + 1);
        if (c.kept) {
            EXPECT_EQ(resent, (std::vector<std::string>{"e0", "e1", "e2"}));
            EXPECT_NE(http.body(before)["batch_id"], http.body(before + 1)["batch_id"]);
        } else {
            EXPECT_EQ(resent, (std::vector<std::string>{"e2"}));
        }
        sdk->stop(5);
        sdk->flushAndWait(5);
        // stop() has queued an app_quit event of its own; emptying the storage keeps leftovers of
        // this case out of the next one's batches.
        sdk->storage().takeAll();
    }
}

// A collector that takes at most three events at once and never "e5": the refused batch is
// halved until it passes, "e5" alone is dropped and counted, and everything else arrives
// once, in order, without waiting for the timer.
TEST_F(SdkFixture, ABatchRefusedAsTooLargeIsSplitAndAnEventRefusedAloneIsDropped) {
    // The same rule answers the requests and later picks out the accepted ones, so the two cannot
    // disagree.
    auto refused = [](const json& body) {
        if (body["events"].size() > 3) return true;
        for (const auto& e : body["events"]) {
            if (e["name"] == "e5") return true;
        }
        return false;
    };
    http.respondWith([&](const HttpRequest& r) {
        return HttpResponse{std::nullopt, refused(json::parse(r.body)) ? 413 : 200, std::nullopt};
    });
    sdk->start(false);
    trackNamed(0, 10);
    sdk->flushAndWait(10);

    std::vector<std::string> arrived;
    for (std::size_t i = 0; i < http.count(); ++i) {
        if (refused(http.body(i))) continue;
        for (const auto& n : http.names(i)) arrived.push_back(n);
    }
    EXPECT_EQ(arrived,
              (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4", "e6", "e7", "e8", "e9"}));
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(log.has(LogLevel::error,
                        "Dropped an event the server refuses as too large: e5 (1 dropped so far)"));
    // Bounds the cost of the splitting: ten events must not turn into an endless run of ever
    // smaller retries.
    EXPECT_LE(http.count(), 12u);

    // Whole batches again afterwards.
    const std::size_t before = http.count();
    trackNamed(10, 13);
    scheduler.advance(AnalyticsSDK::uploadInterval);
    ASSERT_TRUE(http.waitForRequests(before + 1));
    settle();
    // Three events are the most this collector takes. Had the batch size stayed reduced after e5,
    // they would have needed more than one request.
    EXPECT_EQ(http.count(), before + 1);
    EXPECT_EQ(http.names(before), (std::vector<std::string>{"e10", "e11", "e12"}));
}

TEST_F(SdkFixture, FlushesDuringAnUploadCollapseIntoOneMore) {
    sdk->start(false);
    // Answers are now withheld until releaseOne(), which keeps the first upload in flight while
    // the later flushes are requested.
    http.hold();
    trackNamed(0, 2);
    sdk->flush();
    ASSERT_TRUE(http.waitForRequests(1));
    trackNamed(2, 4);
    sdk->flush();
    sdk->flush();
    sdk->flush();
    EXPECT_TRUE(sdk->isUploading());  // the three requests have been seen by now
    http.releaseOne();
    ASSERT_TRUE(http.waitForRequests(2));
    http.releaseOne();
    settle();
    // Three flushes during the upload leave a single follow-up, and it takes everything queued
    // meanwhile.
    EXPECT_EQ(http.count(), 2u);
    EXPECT_EQ(http.names(1), (std::vector<std::string>{"e2", "e3"}));
}

TEST_F(SdkFixture, FlushAndWaitWaitsForTheFollowUpFlush) {
    sdk->start(false);
    http.hold();
    trackNamed(0, 1);
    sdk->flush();
    ASSERT_TRUE(http.waitForRequests(1));
    // No flush is requested for this event. The one made by flushAndWait() finds an upload in
    // flight and therefore becomes the follow-up.
    trackNamed(1, 2);
    // Released from another thread; flushAndWait must cover the second upload too.
    std::thread releaser([&] {
        http.releaseOne();
        http.waitForRequests(2);
        http.releaseOne();
    });
    sdk->flushAndWait(10);
    EXPECT_EQ(http.count(), 2u);
    EXPECT_EQ(queued(), 0u);
    releaser.join();
}

TEST_F(SdkFixture, ErrorEventsFlushAtOnce) {
    sdk->start(false);
    // Neither a flush nor a step of virtual time comes after this, so only the error category can
    // have caused the request.
    sdk->track(sdk->makeEvent("crash", "error"));
    EXPECT_TRUE(http.waitForRequests(1));
    EXPECT_TRUE(log.has(LogLevel::debug, "Tracked event: crash"));
}

TEST_F(SdkFixture, LaunchEventsAndFirstLaunchOncePerUser) {
    sdk->start(true);
    sdk->start(true);  // running already: no second launch event, no second timer
    EXPECT_EQ(scheduler.activeTimerCount(), 1u);
    sdk->flushAndWait(5);
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < http.count(); ++i) {
        for (auto& n : http.names(i)) sent.push_back(n);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"app_launch", "first_launch"}));
    const json firstLaunch = http.body(0)["events"][1]["metadata"];
    EXPECT_EQ(firstLaunch["physicalMemoryMB"], "16384");
    EXPECT_EQ(firstLaunch["isAppleSilicon"], "false");
    EXPECT_EQ(firstLaunch.size(), 10u);
    // The marker is written to the defaults store, which outlives the client, and not to the event
    // queue.
    EXPECT_EQ(defaults.data("analytics_first_launch_tracked"), "true");

    sdk->stop(5);
    sdk->start(true);  // the next reported launch of the same user
    sdk->flushAndWait(5);
    std::vector<std::string> later;
    for (std::size_t i = 0; i < http.count(); ++i) {
        for (auto& n : http.names(i)) later.push_back(n);
    }
    // The list starts again at request 0 and so covers both launches. Names are counted because
    // the app_quit event from stop() is among them too.
    EXPECT_EQ(std::count(later.begin(), later.end(), "first_launch"), 1);
    EXPECT_EQ(std::count(later.begin(), later.end(), "app_launch"), 2);
}

TEST_F(SdkFixture, AnUnreportedLaunchSendsNoLaunchEventsButStillUploads) {
    sdk->start(false);
    trackNamed(0, 1);
    sdk->flushAndWait(5);
    EXPECT_EQ(http.names(0), (std::vector<std::string>{"e0"}));
    // A launch that is not reported must not use up the user's first_launch event.
    EXPECT_FALSE(defaults.data("analytics_first_launch_tracked"));
}

TEST_F(SdkFixture, StopQueuesAppQuitStopsTheTimerAndSendsALastTime) {
    sdk->start(false);
    trackNamed(0, 1);
    sdk->stop(5);
    EXPECT_EQ(scheduler.activeTimerCount(), 0u);
    EXPECT_TRUE(log.has(LogLevel::info, "AnalyticsSDK stopped"));
    ASSERT_EQ(http.count(), 1u);
    // app_quit is queued before the last upload starts, so it travels in the same request as the
    // event still waiting.
    EXPECT_EQ(http.names(0), (std::vector<std::string>{"e0", "app_quit"}));
    trackNamed(1, 2);  // after stop: dropped
    EXPECT_EQ(queued(), 0u);
    // Stopping again adds nothing.
    sdk->stop(5);
    EXPECT_EQ(http.count(), 1u);
}

TEST_F(SdkFixture, StopReturnsAfterItsTimeoutAndTheBatchSurvivesShutdown) {
    sdk->start(false);
    http.hold();
    trackNamed(0, 1);
    sdk->stop(0.05);  // the answer never comes
    ASSERT_TRUE(http.waitForRequests(1));
    EXPECT_TRUE(sdk->isUploading());
    sdk.reset();  // ends the request; the batch goes back to the file

    // Opened only after the client is gone, so what it returns can only have come from the file.
    // Both events of the interrupted batch must be there in their original order.
    AnalyticsStorage reopened(temp / "analytics");
    const auto left = reopened.takeAll();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].name, "e0");
    EXPECT_EQ(left[1].name, "app_quit");
}

TEST_F(SdkFixture, WithoutAnEndpointFlushesOnlyReleaseTheirWaiters) {
    sdk->setUploadURL(std::nullopt);
    sdk->start(false);
    trackNamed(0, 1);
    sdk->flushAndWait(5);
    EXPECT_EQ(http.count(), 0u);
    // The wait ends without an upload, but the event is kept in the queue and not discarded.
    EXPECT_EQ(queued(), 1u);
}

TEST_F(SdkFixture, TheTimerHoldsNoReferenceToADestroyedClient) {
    sdk->start(false);
    sdk.reset();
    // Sixty seconds cover two upload intervals.
    scheduler.advance(60);  // would crash if a tick reached the freed client
    EXPECT_EQ(http.count(), 0u);
}

}  // namespace
