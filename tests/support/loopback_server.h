// A small HTTP server on 127.0.0.1 for tests of the HTTP client and what is built on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace test_support {

// A one-connection-at-a-time HTTP server on 127.0.0.1 that answers every request with the
// given body, or a body of the given size (after an optional delay), and remembers the last
// request it read.
class LoopbackServer {
public:
    LoopbackServer(size_t answer_bytes, int delay_ms)
        : LoopbackServer(std::string(answer_bytes, 'x'), delay_ms) {}
    explicit LoopbackServer(std::string answer, int delay_ms = 0)
        : answer_(std::move(answer)), delay_ms_(delay_ms) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, which getsockname reads back below for url().
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 4);
        // Started last: the socket already listens, so a client may connect as soon as the
        // constructor returns, and mutex_, declared after thread_, already exists.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // Joined before the close, so serve() never polls a closed descriptor. An idle server
        // notices stop_ within about 50 ms.
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ad"; }
    std::string last_request() {
        std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }
    int requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        // Bounded: the server stops when the test ends, and waits at most a few seconds in all.
        for (int rounds = 0; !stop_ && rounds < 100; ++rounds) {
            pollfd p{fd_, POLLIN, 0};
            // An idle round lasts 50 ms, so 100 of them end the loop after about 5 seconds; a
            // connection uses up a round as well.
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string got;
            char buf[4096];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 50) <= 0) {
                    if (complete(got)) break;
                    continue;
                }
                const ssize_t n = read(c, buf, sizeof buf);
                // The client closed or the read failed; what has arrived is still recorded and
                // answered.
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
                if (complete(got)) break;
            }
            {
                // Recorded before the delay and the answer, so a client that has its answer finds
                // its request already counted.
                std::lock_guard<std::mutex> lock(mutex_);
                request_ = got;
                ++requests_;
            }
            // Sleeps in slices of 10 ms so that stop_ can cut a long delay short; a delay of 25
            // takes three slices, 30 ms.
            for (int waited = 0; waited < delay_ms_ && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string& body = answer_;
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            (void)!write(c, answer.data(), answer.size());
            close(c);
        }
    }
    // A request is whole once the blank line is in and, if the head gives a Content-Length, that
    // many bytes follow it. With the blank line found at 100 and a length of 20, it needs 124
    // bytes.
    static bool complete(const std::string& req) {
        const size_t head = req.find("\r\n\r\n");
        if (head == std::string::npos) return false;
        const size_t cl = req.find("Content-Length: ");
        if (cl == std::string::npos || cl > head) return true;
        return req.size() >= head + 4 + std::stoul(req.substr(cl + 16));
    }

    std::string answer_;
    int delay_ms_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards request_ and requests_, which serve() writes while the test's thread may be reading
    // them.
    std::mutex mutex_;
    std::string request_;
    int requests_ = 0;
};

}  // namespace test_support
