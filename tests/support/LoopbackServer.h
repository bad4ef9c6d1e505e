/*
 * Answers HTTP requests with canned replies and records them for the test. One thread accepts
 * connections and starts a handler thread for each; the handler parses a single request, records
 * it and picks the reply under the mutex, then sends it with the mutex released. Replies queued by
 * script() go out before the default one. Test and handlers share the request list and the
 * counters, and one condition variable announces new requests, releases and the stop. Set the
 * reply before the client sends, since it is chosen as soon as the request has been read.
 */
#pragma once
// A small HTTP server on loopback for tests that talk to an upload endpoint.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "TestTime.h"

namespace davezor::testing {

// A small threaded HTTP/1.1 server on 127.0.0.1. Each request is answered by the next
// scripted reply, else by the default one. It keeps every request it has read in full.
class LoopbackServer {
public:
    // silent records the request but sends nothing until the server is destroyed; held waits for
    // releaseOne() and then answers like ok200.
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
        // Port 0 lets the kernel pick a free port, so parallel runs do not collide; getsockname()
        // below tells which one it was.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            // port_ stays 0 and no thread starts, which is why the destructor checks joinable().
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
            // Shutting a socket down makes a recv() blocked in its handler return, so the join
            // below can finish.
            for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
        }
        changed_.notify_all();
        if (acceptor_.joinable()) acceptor_.join();
        // Joined without the mutex, because a waiting handler needs it to wake and return. The
        // acceptor has ended by now, so handlers_ no longer grows.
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
        // A count and not a flag: a release made before its held request arrives is kept and lets
        // that request through at once.
        ++released_;
        changed_.notify_all();
    }
    // Counts requests since the server started, not since the last call. Returns false after 10 s
    // times the time scale, so 40 s by default.
    bool waitForRequests(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, scaled(std::chrono::seconds(10)),
                                 [&] { return requests_.size() >= n; });
    }
    std::size_t count() {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    Request request(std::size_t i) {
        std::lock_guard lock(mutex_);
        // Returns a copy, since a handler may grow the vector and move its elements once the lock
        // is gone; at() throws when i is out of range.
        return requests_.at(i);
    }
    nlohmann::json body(std::size_t i) { return nlohmann::json::parse(request(i).body); }
    std::vector<std::string> names(std::size_t i) {
        std::vector<std::string> out;
        const auto all = body(i);
        // The body must be an object with an events array: operator[] on a const json does not add
        // a missing key.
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
            // The 20 ms timeout brings the loop back to the stopping_ check even when nobody
            // connects.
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
        // 0 means the peer closed and a negative value an error; either way serve() gives up and
        // the partial request is not recorded.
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
            // For the last header this finds the line break at headerEnd itself, so lineStart
            // moves past headerEnd and the loop ends.
            std::size_t lineEnd = data.find("\r\n", lineStart);
            const std::string line = data.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                // For "POST /api/report HTTP/1.1" sp1 is 4 and sp2 is 16, which gives the 11
                // characters of the path.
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
        // What is left is the part of the body that came along with the head. Without a
        // content-length header the body stays empty.
        data.erase(0, headerEnd + 4);
        while (data.size() < contentLength) {
            if (!readMore(fd, data)) return;
        }
        req.body = data.substr(0, contentLength);

        Reply reply;
        std::size_t index;
        {
            std::unique_lock lock(mutex_);
            // Recorded before any reply goes out, so waitForRequests() also sees silent and held
            // requests.
            requests_.push_back(req);
            index = requests_.size();
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            } else {
                reply = default_;
            }
            if (reply == Reply::held) ++heldSeen_;
            // Each held request gets its own number: with two waiting, the first release makes
            // released_ 1 and frees only number 1.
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

}  // namespace davezor::testing
