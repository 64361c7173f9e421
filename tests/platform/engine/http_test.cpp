/*
 * Drives the shared engine::HttpClient against servers on the loopback address. send() queues a
 * request with a callback, and the callback runs only inside dispatch(), which wait_for calls in a
 * loop on the test's own thread; that is why the callbacks can write plain locals without a lock.
 * The tests go through a good POST, requests that must fail, a shutdown with work outstanding and
 * a certificate that cannot be verified. All use the same client, so run in order, the last one
 * also needs it to work again after shutdown().
 */
#include "platform/engine/net/http.h"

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
#include "tests/support/loopback_server.h"

namespace {

using test_support::LoopbackServer;

// Collects answers by dispatching as the frame loop would, for at most `seconds`.
bool wait_for(engine::HttpClient& http, bool& done, double seconds) {
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < until) {
        http.dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // False here means the time ran out before an answer was dispatched.
    return done;
}

TEST(Http, PostsTheBodyAndHandsTheAnswerToTheDispatchingThread) {
    // A 40-byte answer sent after 100 ms; the check on got.seconds asks for only half that delay,
    // to leave slack.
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
    // No dispatch() has run yet, so the callback cannot have been called, however fast the server
    // is.
    EXPECT_FALSE(done) << "answers wait for dispatch";
    ASSERT_TRUE(wait_for(http, done, 5));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, std::string(40, 'x'));
    EXPECT_GT(got.seconds, 0.05);
    const std::string request = server.last_request();
    // The request line must come first, and the body must follow the blank line that ends the
    // headers.
    EXPECT_EQ(request.rfind("POST /ad HTTP/1.1", 0), 0u) << request;
    EXPECT_NE(request.find("\r\n\r\napp_id=rainfold&qv_major=2"), std::string::npos) << request;
    EXPECT_EQ(http.pending(), 0u);
}

TEST(Http, FailuresAreReportedNotHidden) {
    engine::HttpClient& http = engine::HttpClient::shared();
    // Each row can fail in one way only: 5000 bytes against a bound of 1000 come without delay,
    // and 10 bytes fit the bound but come after 3 s against a timeout of 1 s. "imeout" matches the
    // word with a large or a small first letter.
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
        // 8 s is longer than either request's own timeout, so the client's verdict arrives before
        // the test gives up.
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

TEST(Http, ShutdownDropsQueuedWorkWithoutCallingBack) {
    LoopbackServer server(10, 2000);
    engine::HttpClient& http = engine::HttpClient::shared();
    int calls = 0;
    // The server holds each answer back for 2 s, so at shutdown none of the three can have
    // finished.
    for (int i = 0; i < 3; ++i) {
        engine::HttpRequest req;
        req.url = server.url();
        http.send(req, [&](const engine::HttpResponse&) { ++calls; });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the first request is running
    const auto start = std::chrono::steady_clock::now();
    http.shutdown();
    // Waiting for the running request would take nearly 2 s; 0.25 s can be met only by breaking it
    // off.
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

// POSIX leaves this declaration to the program; it passes the test's environment on to the spawned
// server.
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
    // getsockname writes the port the system chose back into addr, which the connect loop below
    // then uses as it is.
    socklen_t len = sizeof addr;
    getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(probe);
    std::vector<std::string> args = {
        "openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port),
        "-cert",   cert,       "-key",   key};
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "openssl", nullptr, nullptr, argv.data(), environ), 0);
    // Wait (bounded) until it listens.
    bool up = false;
    // Up to 100 tries 20 ms apart, so about 2 s. Each try takes a new socket, since the state of
    // one whose connect failed is not defined.
    for (int i = 0; i < 100 && !up; ++i) {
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
    // The server is stopped and reaped before the first assertion on the outcome: a failing ASSERT
    // leaves the function at once and would leave the process running.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    ASSERT_TRUE(up) << "the test server did not start";
    EXPECT_FALSE(got.ok);
    // The word in the error tells a refused certificate from a connection that failed for another
    // reason.
    EXPECT_NE(got.error.find("certificate"), std::string::npos) << got.error;
}

}  // namespace
