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
#include "../core/fakes/RecordingSystemLog.h"
#include "analytics/AnalyticsLaunchGate.h"
#include "analytics/AnalyticsSDK.h"
#include "analytics/DeviceInfo.h"
#include "config/DefaultsStore.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/JournalLog.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "runtime/VirtualScheduler.h"

using namespace davezor;
using namespace davezor::testing;
using nlohmann::json;

namespace {

// A small threaded HTTP/1.1 server on 127.0.0.1. Each request is answered by the next
// scripted reply, else by the default one. It keeps every request it has read in full.
class LoopbackServer {
public:
    enum class Reply { ok200, noContent204, badRequest400, serverError500, silent, held };

    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
        std::string body;
    };

    LoopbackServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
        }
        changed_.notify_all();
        if (acceptor_.joinable()) acceptor_.join();
        for (auto& t : handlers_) t.join();
        if (listenFd_ >= 0) ::close(listenFd_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/report"; }

    void setDefault(Reply r) {
        std::lock_guard lock(mutex_);
        default_ = r;
    }
    void script(Reply r) {
        std::lock_guard lock(mutex_);
        script_.push_back(r);
    }
    // Lets the oldest held request answer 200.
    void releaseOne() {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    bool waitForRequests(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return requests_.size() >= n; });
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    Request request(std::size_t i) {
        std::lock_guard lock(mutex_);
        return requests_.at(i);
    }
    json body(std::size_t i) { return json::parse(request(i).body); }
    std::vector<std::string> names(std::size_t i) {
        std::vector<std::string> out;
        const auto all = body(i);
        for (const auto& e : all["events"]) out.push_back(e["name"].get<std::string>());
        return out;
    }

private:
    void acceptLoop() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            clients_.push_back(fd);
            handlers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool readMore(int fd, std::string& buffer) {
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    void serve(int fd) {
        std::string data;
        std::size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore(fd, data)) return;
        }
        Request req;
        std::size_t contentLength = 0;
        std::size_t lineStart = 0;
        bool first = true;
        while (lineStart < headerEnd) {
            std::size_t lineEnd = data.find("\r\n", lineStart);
            const std::string line = data.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                const auto sp1 = line.find(' ');
                const auto sp2 = line.find(' ', sp1 + 1);
                req.method = line.substr(0, sp1);
                req.path = line.substr(sp1 + 1, sp2 - sp1 - 1);
                continue;
            }
            const auto colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-length") contentLength = std::stoul(value);
            req.headers.emplace_back(name, value);
        }
        data.erase(0, headerEnd + 4);
        while (data.size() < contentLength) {
            if (!readMore(fd, data)) return;
        }
        req.body = data.substr(0, contentLength);

        Reply reply;
        std::size_t index;
        {
            std::unique_lock lock(mutex_);
            requests_.push_back(req);
            index = requests_.size();
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            } else {
                reply = default_;
            }
            if (reply == Reply::held) ++heldSeen_;
            const std::size_t heldIndex = heldSeen_;
            changed_.notify_all();
            if (reply == Reply::silent) {
                changed_.wait(lock, [&] { return stopping_; });
                return;
            }
            if (reply == Reply::held) {
                changed_.wait(lock, [&] { return stopping_ || released_ >= heldIndex; });
                if (stopping_) return;
            }
        }
        (void)index;
        std::string status = "200 OK";
        std::string body = "{}";
        if (reply == Reply::noContent204) status = "204 No Content", body.clear();
        if (reply == Reply::badRequest400) status = "400 Bad Request", body = "bad batch";
        if (reply == Reply::serverError500) status = "500 Internal Server Error", body.clear();
        const std::string response = "HTTP/1.1 " + status +
                                     "\r\nContent-Length: " + std::to_string(body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + body;
        (void)::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<int> clients_;
    std::vector<std::thread> handlers_;
    std::vector<Request> requests_;
    std::deque<Reply> script_;
    Reply default_ = Reply::ok200;
    std::size_t heldSeen_ = 0;
    std::size_t released_ = 0;
};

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

    std::unique_ptr<AnalyticsSDK> makeSdk() {
        auto s = std::make_unique<AnalyticsSDK>(AnalyticsSDK::Dependencies{
            scheduler, clock, defaults, http, log,
            [this] { return DeviceInfoCollector::collect(system); }, queueFolder});
        s->setUploadURL(server.url());
        return s;
    }
    void trackNamed(int from, int to) {
        for (int i = from; i < to; ++i) {
            sdk->track(sdk->makeEvent("e" + std::to_string(i), "user_action"));
        }
    }
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !sdk->isUploading(); }));
    }
};

TEST_F(UploadFixture, BatchesOfAtMostTwoHundredGoOutInQueueOrder) {
    sdk->start(false);
    trackNamed(0, 450);
    for (std::size_t i = 1; i <= 3; ++i) {
        scheduler.advance(30);
        ASSERT_TRUE(server.waitForRequests(i));
        settle();
    }
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto batch = server.names(i);
        EXPECT_EQ(batch.size(), i < 2 ? 200u : 50u);
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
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
    EXPECT_EQ(headerNames, (std::vector<std::string>{"content-length", "content-type", "host"}));
    const json device = server.body(0)["device"];
    EXPECT_EQ(device.size(), 10u);
    EXPECT_FALSE(device["architecture"].get<std::string>().empty());  // from uname -m
    EXPECT_GT(device["physical_memory_mb"].get<std::uint64_t>(), 0u);
}

TEST_F(UploadFixture, FailedBatchesGoBackInFrontAndAreResentWithANewBatchID) {
    sdk->start(false);
    server.script(LoopbackServer::Reply::serverError500);
    server.script(LoopbackServer::Reply::badRequest400);
    server.script(LoopbackServer::Reply::noContent204);
    trackNamed(0, 2);
    sdk->flush();
    ASSERT_TRUE(server.waitForRequests(1));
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
    EXPECT_EQ(server.body(0)["events"][0]["id"], server.body(2)["events"][0]["id"]);
    EXPECT_NE(server.body(0)["batch_id"], server.body(1)["batch_id"]);
    EXPECT_NE(server.body(1)["batch_id"], server.body(2)["batch_id"]);
    EXPECT_EQ(server.body(0)["session_id"], server.body(2)["session_id"]);
    EXPECT_TRUE(log.has(LogLevel::info, "Uploaded 3 events successfully"));
    sdk->flushAndWait(10);
    EXPECT_EQ(server.count(), 3u);  // a 204 counts as delivered
}

TEST_F(UploadFixture, ThreeFlushesDuringOneUploadGiveExactlyOneMore) {
    sdk->start(false);
    server.setDefault(LoopbackServer::Reply::held);
    trackNamed(0, 1);
    sdk->flush();
    ASSERT_TRUE(server.waitForRequests(1));
    trackNamed(1, 2);
    sdk->flush();
    sdk->flush();
    sdk->flush();
    ASSERT_TRUE(sdk->isUploading());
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
    const auto begin = std::chrono::steady_clock::now();
    sdk->stop(2.0);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 4.0);
    EXPECT_EQ(server.count(), 1u);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"e0", "app_quit"}));

    // Shutting down ends the request at once and keeps its batch for the next run.
    const auto shutdownBegin = std::chrono::steady_clock::now();
    sdk.reset();
    EXPECT_LT(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shutdownBegin).count(),
        1.5);
    AnalyticsStorage reopened(queueFolder);
    const auto left = reopened.takeAll();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].name, "app_quit");
}

// A queue line as an earlier run wrote it, padded to `bytes` with its line feed.
std::string queueLine(const std::string& name, std::size_t bytes = 120) {
    const std::string head = R"({"category":"user_action","id":"ID-)" + name + R"(","name":")" +
                             name + R"(","timestamp":800000000.5,"metadata":{"pad":")";
    const std::string tail = "\"}}\n";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

TEST_F(UploadFixture, QueueLeftByAnEarlierRunIsTrimmedAndCleanedBeforeItIsSent) {
    sdk.reset();
    // At the ceiling already, with a line of garbage among the events.
    std::ofstream(queueFolder + "/events.jsonl", std::ios::binary)
        << queueLine("old0", 5'242'700) << "{garbage\n"
        << queueLine("old1") << queueLine("old2") << queueLine("old3");
    sdk = makeSdk();
    sdk->start(false);
    trackNamed(0, 1);  // crosses 5 MiB: the oldest quarter of the 4 readable events goes
    sdk->flushAndWait(10);
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"old1", "old2", "old3", "e0"}));
    EXPECT_EQ(server.body(0)["events"][0]["timestamp"], "2026-05-09T06:13:20Z");
}

TEST_F(UploadFixture, FirstLaunchIsSentOncePerUserAndOnlyOnReportedLaunches) {
    sdk->start(false);  // a developer launch: nothing about the launch, flag untouched
    sdk->stop(10);
    EXPECT_EQ(server.names(0), (std::vector<std::string>{"app_quit"}));

    for (int launch = 0; launch < 2; ++launch) {
        sdk = makeSdk();
        sdk->start(AnalyticsLaunchGate::shouldReport({"/usr/bin/davezor"}, {"HOME=/home/u"}));
        sdk->stop(10);
    }
    std::vector<std::string> sent;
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

TEST(JournalLog, OneLinePerMessageWithItsPriority) {
    EXPECT_EQ(JournalLog::formatLine(LogLevel::info, "AnalyticsSDK", "AnalyticsSDK started"),
              "<6>AnalyticsSDK: AnalyticsSDK started\n");
    EXPECT_EQ(JournalLog::formatLine(LogLevel::error, "AnalyticsSDK", "body: a\nb\x01"),
              "<3>AnalyticsSDK: body: a\\nb\\x01\n");
    EXPECT_EQ(JournalLog::formatLine(LogLevel::debug, "AnalyticsSDK", "Tracked event: x"),
              "<7>AnalyticsSDK: Tracked event: x\n");
}

}  // namespace
