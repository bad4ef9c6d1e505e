// The uploader against a real HTTP server on loopback, through libcurl.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../core/analytics/AnalyticsTestSupport.h"
#include "../support/LoopbackServer.h"
#include "../core/fakes/RecordingSystemLog.h"
#include "analytics/AnalyticsLaunchGate.h"
#include "analytics/AnalyticsSDK.h"
#include "analytics/DeviceInfo.h"
#include "config/DefaultsStore.h"
#include "platform/linux/system/CurlHttpClient.h"
#include "platform/linux/system/JournalLog.h"
#include "platform/linux/system/LinuxSystemInfo.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;
using namespace davezor::testing;
using nlohmann::json;

namespace {

// Runs a real AnalyticsSDK with libcurl against a loopback server, while time for the SDK comes
// from a ManualClock that moves only when a test advances the scheduler. Member order matters: sdk
// is initialized last because makeSdk() reads the members above it, and it must go before them
// because it holds references to them.
struct UploadFixture : ::testing::Test {
    LoopbackServer server;
    TempFolder temp;
    ManualClock clock{1'780'000'000.0};
    VirtualScheduler scheduler{clock};
    FileDefaultsStore defaults{temp / "config"};
    CurlHttpClient http;
    LinuxSystemInfo system;
    RecordingSystemLog log;
    std::string queueFolder = temp / "share/com.davezor.menubar/analytics";
    std::unique_ptr<AnalyticsSDK> sdk = makeSdk();

    ~UploadFixture() override { sdk.reset(); }

    // Each SDK made here gets the same defaults and queueFolder, so replacing sdk within a test
    // acts like a new run of the program that finds what the previous one stored.
    std::unique_ptr<AnalyticsSDK> makeSdk() {
        auto s = std::make_unique<AnalyticsSDK>(AnalyticsSDK::Dependencies{
            scheduler, clock, defaults, http, log,
            [this] { return DeviceInfoCollector::collect(system); }, queueFolder});
        s->setUploadURL(server.url());
        return s;
    }
    // The range is half open: trackNamed(0, 2) tracks e0 and e1, and trackNamed(2, 3) then adds
    // e2.
    void trackNamed(int from, int to) {
        for (int i = from; i < to; ++i) {
            sdk->track(sdk->makeEvent("e" + std::to_string(i), "user_action"));
        }
    }
    // A request seen by the server is not yet a finished upload: the SDK still has to handle the
    // reply. Tests call this before they look at the log or start the next round. A failed
    // assertion here ends only this helper, not the calling test.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !sdk->isUploading(); }));
    }
};

// 450 events have to leave as 200, 200 and 50. Nothing calls flush here; moving the virtual time
// by 30 is what brings each request.
TEST_F(UploadFixture, BatchesOfAtMostTwoHundredGoOutInQueueOrder) {
    sdk->start(false);
    trackNamed(0, 450);
    for (std::size_t i = 1; i <= 3; ++i) {
        scheduler.advance(30);
        ASSERT_TRUE(server.waitForRequests(i));
        // The next advance must find no upload in progress, or its batch would not be a round of
        // its own.
        settle();
    }
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto batch = server.names(i);
        EXPECT_EQ(batch.size(), i < 2 ? 200u : 50u);
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
    // Checks order across the batch borders too: sent[200] is the first name of the second batch
    // and must be e200.
    for (int i = 0; i < 450; ++i) ASSERT_EQ(sent[i], "e" + std::to_string(i));

    const auto req = server.request(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/api/report");
    std::vector<std::string> headerNames;
    for (const auto& [name, value] : req.headers) {
        headerNames.push_back(name);
        if (name == "content-type") {
            EXPECT_EQ(value, "application/json");
        }
    }
    // Only what the request sets and what HTTP itself needs.
    std::sort(headerNames.begin(), headerNames.end());
    // The whole list is compared, so an additional header fails the test. libcurl adds some by
    // itself, such as Accept, unless told not to.
    EXPECT_EQ(headerNames, (std::vector<std::string>{"content-length", "content-type", "host"}));
    const json device = server.body(0)["device"];
    // Pins the number of device fields, so a field added to the report has to be added here on
    // purpose.
    EXPECT_EQ(device.size(), 10u);
    EXPECT_FALSE(device["architecture"].get<std::string>().empty());  // from uname -m
    EXPECT_GT(device["physical_memory_mb"].get<std::uint64_t>(), 0u);
}

// Follows the same events through a 500, a 400 and a 204. Both error statuses put the batch back,
// so the queue grows from e0, e1 to e0, e1, e2 and keeps its order until the 204 empties it.
TEST_F(UploadFixture, FailedBatchesGoBackInFrontAndAreResentWithANewBatchID) {
    sdk->start(false);
    // Scripted replies are used up one per request, in this order.
    server.script(LoopbackServer::Reply::serverError500);
    server.script(LoopbackServer::Reply::badRequest400);
    server.script(LoopbackServer::Reply::noContent204);
    trackNamed(0, 2);
    sdk->flush();
    ASSERT_TRUE(server.waitForRequests(1));
    // The first request has already arrived, so e2 cannot be part of it. It joins the queue behind
    // the batch that is about to fail, and the second request shows whether e0 and e1 came back in
    // front of it.
    trackNamed(2, 3);
    settle();
    EXPECT_TRUE(log.has(LogLevel::error, "Upload failed with status: 500, body: no body"));
    sdk->flush();  // 400
    ASSERT_TRUE(server.waitForRequests(2));
    settle();
    EXPECT_TRUE(log.has(LogLevel::error, "Upload failed with status: 400, body: bad batch"));
    sdk->flushAndWait(10);  // 204
    ASSERT_EQ(server.count(), 3u);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"e0", "e1"}));
    EXPECT_EQ(server.names(1), (std::vector<std::string>{"e0", "e1", "e2"}));
    EXPECT_EQ(server.names(2), (std::vector<std::string>{"e0", "e1", "e2"}));
    // An event keeps its id through the retries, so a repeated delivery can be recognized, while
    // the batch id is new for each attempt.
    EXPECT_EQ(server.body(0)["events"][0]["id"], server.body(2)["events"][0]["id"]);
    EXPECT_NE(server.body(0)["batch_id"], server.body(1)["batch_id"]);
    EXPECT_NE(server.body(1)["batch_id"], server.body(2)["batch_id"]);
    EXPECT_EQ(server.body(0)["session_id"], server.body(2)["session_id"]);
    EXPECT_TRUE(log.has(LogLevel::info, "Uploaded 3 events successfully"));
    // With the queue empty, a flush must not send a request at all.
    sdk->flushAndWait(10);
    EXPECT_EQ(server.count(), 3u);  // a 204 counts as delivered
}

TEST_F(UploadFixture, ThreeFlushesDuringOneUploadGiveExactlyOneMore) {
    sdk->start(false);
    // A held reply keeps the first upload open until releaseOne(), so the flushes below surely
    // fall within it.
    server.setDefault(LoopbackServer::Reply::held);
    trackNamed(0, 1);
    sdk->flush();
    ASSERT_TRUE(server.waitForRequests(1));
    trackNamed(1, 2);
    sdk->flush();
    sdk->flush();
    sdk->flush();
    // Guards the premise: had the first upload ended by now, the three flushes would not have been
    // made during it.
    ASSERT_TRUE(sdk->isUploading());
    // No flush is called after this. The second request comes from the flushes remembered during
    // the first upload, and it carries e1.
    server.releaseOne();
    ASSERT_TRUE(server.waitForRequests(2));
    server.releaseOne();
    settle();
    EXPECT_EQ(server.count(), 2u);
    EXPECT_EQ(server.names(1), (std::vector<std::string>{"e1"}));
}

TEST_F(UploadFixture, StopGivesUpAfterItsTimeoutAgainstASilentServer) {
    sdk->start(false);
    server.setDefault(LoopbackServer::Reply::silent);
    trackNamed(0, 1);
    // Measured with the real clock, since the fixture's manual clock stands still while stop()
    // waits.
    const auto begin = std::chrono::steady_clock::now();
    sdk->stop(2.0);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Far below the 30 s request timeout it would otherwise wait for; loose enough for a
    // loaded machine.
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(server.count(), 1u);
    // stop() queues app_quit before it sends, so the last batch holds both events.
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"e0", "app_quit"}));

    // Shutting down ends the request at once and keeps its batch for the next run.
    const auto shutdownBegin = std::chrono::steady_clock::now();
    sdk.reset();
    EXPECT_LT(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shutdownBegin).count(),
        10.0);
    // Opens the folder as a next run would, after the SDK has let go of it. Both events of the
    // unanswered request must be back on disk.
    AnalyticsStorage reopened(queueFolder);
    const auto left = reopened.takeAll();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].name, "app_quit");
}

// A queue line as an earlier run wrote it, padded to `bytes` with its line feed.
std::string queueLine(const std::string& name, std::size_t bytes = 120) {
    // The padding fills what head and tail leave: for "old1" the head has 98 bytes and the tail 4,
    // so 120 bytes need 18 x's. The subtraction is unsigned, so `bytes` must not be smaller than
    // head and tail together.
    const std::string head = R"({"category":"user_action","id":"ID-)" + name + R"(","name":")" +
                             name + R"(","timestamp":800000000.5,"metadata":{"pad":")";
    const std::string tail = "\"}}\n";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

TEST_F(UploadFixture, QueueLeftByAnEarlierRunIsTrimmedAndCleanedBeforeItIsSent) {
    // The fixture's SDK has to go first, so that the file is written while no SDK is using the
    // queue.
    sdk.reset();
    // At the ceiling already, with a line of garbage among the events.
    std::ofstream(queueFolder + "/events.jsonl", std::ios::binary)
        << queueLine("old0", 5'242'700) << "{garbage\n"
        << queueLine("old1") << queueLine("old2") << queueLine("old3");
    // The file now holds 5,242,700 + 9 + 3 * 120 = 5,243,069 bytes, 189 more than 5 MiB. The
    // garbage line does not count as an event, so a quarter of the readable ones is exactly old0.
    sdk = makeSdk();
    sdk->start(false);
    trackNamed(0, 1);  // crosses 5 MiB: the oldest quarter of the 4 readable events goes
    sdk->flushAndWait(10);
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"old1", "old2", "old3", "e0"}));
    // Stored timestamps count seconds from 2001-01-01 UTC, not from 1970: 800000000.5 + 978307200
    // gives this moment, with the half second dropped.
    EXPECT_EQ(server.body(0)["events"][0]["timestamp"], "2026-05-09T06:13:20Z");
}

TEST_F(UploadFixture, FirstLaunchIsSentOncePerUserAndOnlyOnReportedLaunches) {
    sdk->start(false);  // a developer launch: nothing about the launch, flag untouched
    sdk->stop(10);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"app_quit"}));

    // Two reported launches share one defaults store: the first sends first_launch and sets the
    // flag, the second finds the flag and sends just app_launch and app_quit.
    for (int launch = 0; launch < 2; ++launch) {
        sdk = makeSdk();
        sdk->start(AnalyticsLaunchGate::shouldReport({"/usr/bin/davezor"}, {"HOME=/home/u"}));
        sdk->stop(10);
    }
    std::vector<std::string> sent;
    // Request 0 belongs to the developer launch checked above. The rest are joined into one list,
    // so the test does not depend on how the events were split into requests.
    for (std::size_t i = 1; i < server.count(); ++i) {
        for (auto& n : server.names(i)) sent.push_back(n);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"app_launch", "first_launch", "app_quit",
                                              "app_launch", "app_quit"}));
    EXPECT_EQ(defaults.data("analytics_first_launch_tracked"), "true");
}

TEST(CurlHttpClient, OnlyHttpsOrLoopbackHttp) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://collect.example/api/report", true},
        {"http://127.0.0.1:8080/api/report", true},
        {"http://127.8.9.10/api/report", true},
        {"http://localhost:9/x", true},
        {"http://[::1]:9/x", true},
        {"http://collect.example/api/report", false},
        {"http://127.0.0.1.example/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CurlHttpClient::isAllowedURL(c.url), c.allowed) << c.url;

    // The rule must hold in post() itself, not just in the check above.
    CurlHttpClient http;
    HttpRequest plain;
    plain.url = "http://collect.example/api/report";
    EXPECT_TRUE(http.post(plain).transportError);
}

TEST(CurlHttpClient, RefusedConnectionIsATransportError) {
    // Bind and close a port so nothing listens on it.
    int port = 0;
    {
        LoopbackServer closed;
        port = std::stoi(closed.url().substr(17));
    }
    CurlHttpClient http;
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/api/report";
    r.timeout = 5;
    const HttpResponse response = http.post(r);
    ASSERT_TRUE(response.transportError);
    EXPECT_FALSE(response.transportError->empty());
}

// The library is named at run time, so its absence is an ordinary transport error that names it,
// with status 0. Two posts are needed to see that the warning is not repeated.
TEST(CurlHttpClient, WithoutTheLibraryEveryPostFailsAndTheLogHearsOnce) {
    RecordingSystemLog log;
    CurlHttpClient http(&log, "libdavezor-no-such-curl.so.4");
    HttpRequest r;
    r.url = "http://127.0.0.1:9/api/report";
    r.timeout = 1;
    for (int i = 0; i < 2; ++i) {
        const HttpResponse response = http.post(r);
        ASSERT_TRUE(response.transportError);
        EXPECT_NE(response.transportError->find("libdavezor-no-such-curl.so.4"), std::string::npos)
            << *response.transportError;
        EXPECT_EQ(response.status, 0);
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
}

// The number in angle brackets is the syslog priority that the journal reads from the start of a
// line. Line feeds and control characters are escaped, because a raw line feed would split one
// message into two entries.
TEST(JournalLog, OneLinePerMessageWithItsPriority) {
    EXPECT_EQ(JournalLog::formatLine(LogLevel::info, "AnalyticsSDK", "AnalyticsSDK started"),
              "<6>AnalyticsSDK: AnalyticsSDK started\n");
    EXPECT_EQ(JournalLog::formatLine(LogLevel::error, "AnalyticsSDK", "body: a\nb\x01"),
              "<3>AnalyticsSDK: body: a\\nb\\x01\n");
    EXPECT_EQ(JournalLog::formatLine(LogLevel::debug, "AnalyticsSDK", "Tracked event: x"),
              "<7>AnalyticsSDK: Tracked event: x\n");
    EXPECT_EQ(JournalLog::formatLine(LogLevel::warning, "AnalyticsSDK", "w"),
              "<4>AnalyticsSDK: w\n");
}

// What reaches the descriptor at each level, read back through a pipe.
std::string writtenAt(LogLevel maxLevel) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    {
        // The few short lines fit into the pipe's buffer, so writing them all before anyone reads
        // does not block.
        JournalLog log(fds[1], maxLevel);
        log.write(LogLevel::error, "C", "e");
        log.write(LogLevel::warning, "C", "w");
        log.write(LogLevel::info, "C", "i");
        log.write(LogLevel::debug, "C", "d");
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    // read() returns 0 only once the write end is closed, which is why that happens above;
    // otherwise this loop would wait forever.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(fds[0]);
    return out;
}

// Warnings and errors pass by default. An unset, empty or "0" value keeps it so, while "1" or
// --verbose opens the log down to debug.
TEST(JournalLog, QuietUnlessAskedForMore) {
    EXPECT_EQ(writtenAt(LogLevel::warning), "<3>C: e\n<4>C: w\n");
    EXPECT_EQ(writtenAt(LogLevel::debug), "<3>C: e\n<4>C: w\n<6>C: i\n<7>C: d\n");

    const char* plain[] = {"davezor", nullptr};
    const char* verbose[] = {"davezor", "--verbose", nullptr};
    EXPECT_EQ(JournalLog::levelFor(1, plain, nullptr), LogLevel::warning);
    EXPECT_EQ(JournalLog::levelFor(1, plain, "0"), LogLevel::warning);
    EXPECT_EQ(JournalLog::levelFor(1, plain, ""), LogLevel::warning);
    EXPECT_EQ(JournalLog::levelFor(1, plain, "1"), LogLevel::debug);
    EXPECT_EQ(JournalLog::levelFor(2, verbose, nullptr), LogLevel::debug);
}

}  // namespace
