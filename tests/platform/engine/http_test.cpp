#include "platform/engine/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1 that answers every request with a body
// of the given size (after an optional delay) and remembers the last request it read.
class LoopbackServer {
public:
    // Opens the listening socket before the thread starts and before the constructor returns, so a
    // client may connect at once: the connection waits in the queue until serve() takes it.
    LoopbackServer(size_t answer_bytes, int delay_ms)
        : answer_bytes_(answer_bytes), delay_ms_(delay_ms) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname() reads back after bind(), so
        // tests running side by side do not collide.
        addr.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: stop_ ends the loop, join() waits for it, and only then is the socket
    // closed, since serve() polls it until the end.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ad"; }
    std::string last_request() {
        std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

private:
    void serve() {
        // Bounded: the server stops when the test ends, and waits at most a few seconds in all.
        for (int rounds = 0; !stop_ && rounds < 100; ++rounds) {
            // The 50 ms limit lets the loop look at stop_ regularly; 100 idle rounds come to about
            // 5 seconds.
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string got;
            char buf[4096];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // A request may arrive in several pieces, so reading goes on until complete() is
            // satisfied, the peer closes or 2 seconds have passed.
            while (std::chrono::steady_clock::now() < until) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 50) <= 0) {
                    if (complete(got)) break;
                    continue;
                }
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
                if (complete(got)) break;
            }
            {
                // Stored before the delay and the answer, so a test that has its answer also finds
                // the request here.
                std::lock_guard<std::mutex> lock(mutex_);
                request_ = got;
            }
            // Sleeps in steps of 10 ms so that the destructor need not sit out a delay of several
            // seconds.
            for (int waited = 0; waited < delay_ms_ && !stop_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string body(answer_bytes_, 'x');
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            (void)!write(c, answer.data(), answer.size());
            close(c);
        }
    }
    // Tells whether the headers and the whole body are in. Without a Content-Length among the
    // headers the blank line ends the request; a match found after the blank line belongs to the
    // body and is ignored.
    static bool complete(const std::string& req) {
        const size_t head = req.find("\r\n\r\n");
        if (head == std::string::npos) return false;
        const size_t cl = req.find("Content-Length: ");
        if (cl == std::string::npos || cl > head) return true;
        // The 4 covers the two line ends that close the headers, and 16 is the length of
        // "Content-Length: " with its space. With a body of 26 bytes the request is complete at
        // head + 30.
        return req.size() >= head + 4 + std::stoul(req.substr(cl + 16));
    }

    size_t answer_bytes_;
    int delay_ms_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string request_;
};

// Collects answers by dispatching as the frame loop would, for at most `seconds`.
bool wait_for(engine::HttpClient& http, bool& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < until) {
        // Callbacks run inside this call, on the caller's own thread, so done needs no lock.
        http.dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done;
}

TEST(Http, PostsTheBodyAndHandsTheAnswerToTheDispatchingThread) {
    LoopbackServer server(40, 100);
    engine::HttpClient& http = engine::HttpClient::shared();
    engine::HttpRequest req;
    req.url = server.url();
    req.body = "app_id=rainfold&qv_major=2";
    req.headers = {"Content-Type: application/x-www-form-urlencoded"};
    bool done = false;
    engine::HttpResponse got;
    std::thread::id ran_on;
    http.send(req, [&](const engine::HttpResponse& r) {
        got = r;
        ran_on = std::this_thread::get_id();
        done = true;
    });
    EXPECT_FALSE(done) << "answers wait for dispatch";
    ASSERT_TRUE(wait_for(http, done, 5));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, std::string(40, 'x'));
    // The server waits 100 ms before it answers; asking for half of that leaves room for coarse
    // timing.
    EXPECT_GT(got.seconds, 0.05);
    const std::string request = server.last_request();
    EXPECT_EQ(request.rfind("POST /ad HTTP/1.1", 0), 0u) << request;
    EXPECT_NE(request.find("\r\n\r\napp_id=rainfold&qv_major=2"), std::string::npos) << request;
    EXPECT_EQ(http.pending(), 0u);
}

TEST(Http, FailuresAreReportedNotHidden) {
    engine::HttpClient& http = engine::HttpClient::shared();
    // The first case sends 5000 bytes against a bound of 1000, the second waits 3 seconds against
    // a timeout of 1. "imeout" matches both Timeout and timeout.
    struct Case {
        const char* what;
        size_t answer_bytes;
        int delay_ms;
        size_t bound;
        long timeout;
        const char* expect;
    } cases[] = {
        {"answer over the bound", 5000, 0, 1000, 5, "answer larger than 1000 bytes"},
        {"slow server", 10, 3000, 1000, 1, "imeout"},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.answer_bytes, c.delay_ms);
        engine::HttpRequest req;
        req.url = server.url();
        req.max_answer_bytes = c.bound;
        req.timeout_seconds = c.timeout;
        bool done = false;
        engine::HttpResponse got;
        http.send(req, [&](const engine::HttpResponse& r) { got = r, done = true; });
        ASSERT_TRUE(wait_for(http, done, 8)) << c.what;
        EXPECT_FALSE(got.ok) << c.what;
        EXPECT_TRUE(got.body.empty()) << c.what;
        EXPECT_NE(got.error.find(c.expect), std::string::npos) << c.what << ": " << got.error;
    }
    // Nothing listens here, and only http(s) is spoken.
    for (const char* url : {"http://127.0.0.1:1/", "file:///etc/passwd", "ftp://127.0.0.1/"}) {
        engine::HttpRequest req;
        req.url = url;
        bool done = false;
        engine::HttpResponse got;
        http.send(req, [&](const engine::HttpResponse& r) { got = r, done = true; });
        ASSERT_TRUE(wait_for(http, done, 8)) << url;
        EXPECT_FALSE(got.ok) << url;
        EXPECT_FALSE(got.error.empty()) << url;
    }
}

// The server takes 2 seconds to answer, so none of the three requests can be finished when
// shutdown() comes. Returning within 0.25 seconds shows that it does not wait for the running one.
TEST(Http, ShutdownDropsQueuedWorkWithoutCallingBack) {
    LoopbackServer server(10, 2000);
    engine::HttpClient& http = engine::HttpClient::shared();
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        engine::HttpRequest req;
        req.url = server.url();
        http.send(req, [&](const engine::HttpResponse&) { ++calls; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the first request is running
    const auto start = std::chrono::steady_clock::now();
    http.shutdown();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.25)
        << "a running request is cut short";
    EXPECT_EQ(http.dispatch(), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http.pending(), 0u);
}

}  // namespace

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it hands the test's own environment on to openssl.
extern char** environ;

namespace {

// A TLS server on 127.0.0.1 with a self-signed certificate (openssl's own test server): the
// client must refuse it, since certificates are verified.
TEST(Http, UnverifiableCertificatesAreRefused) {
    const std::string dir = fixtures::out_dir("tls");
    const std::string key = dir + "/key.pem", cert = dir + "/cert.pem";
    const std::string make_cert = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key +
                                  " -out " + cert + " -days 1 -subj /CN=127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make_cert.c_str()), 0)
        << "openssl (a Debian package of the set-up) makes the certificate";
    // A free port: bind to port 0, read it, let it go for the server.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(probe);
    // With -www the server answers requests with a status page, so a client that skipped the
    // certificate check would get a good answer and fail this test.
    std::vector<std::string> args = {
        "openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port),
        "-cert",   cert,       "-key",   key};
    // posix_spawnp() wants an array of char pointers ended by a null. They point into args, which
    // must stay unchanged until the call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "openssl", nullptr, nullptr, argv.data(), environ), 0);
    // Wait (bounded) until it listens.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        // A fresh socket for each attempt, as one whose connect() failed cannot be relied on for
        // another try. 100 attempts 20 ms apart give the server about 2 seconds.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        up = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(s);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    engine::HttpResponse got;
    if (up) {
        engine::HttpClient& http = engine::HttpClient::shared();
        engine::HttpRequest req;
        req.url = "https://127.0.0.1:" + std::to_string(port) + "/";
        req.timeout_seconds = 5;
        bool done = false;
        http.send(req, [&](const engine::HttpResponse& r) { got = r, done = true; });
        wait_for(http, done, 8);
    }
    // The server is stopped and reaped before the assertion on up, which would otherwise leave the
    // function with the child still running.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_TRUE(up) << "the test server did not start";
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.error.find("certificate"), std::string::npos) << got.error;
}

}  // namespace
