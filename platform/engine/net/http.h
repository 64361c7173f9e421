// HTTP client: requests run one at a time on a worker thread (libcurl); their answers wait in a
// queue until the main thread collects them with dispatch(), which the frame loop calls, so
// callbacks always run on the main thread between frames.
//
// Only http and https are spoken, TLS certificates and host names are verified, and an answer
// larger than the request's bound is cut off and reported as an error.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string url;
    std::string method = "POST";       // "POST" or "GET"
    std::string body;                  // sent as is for POST
    std::vector<std::string> headers;  // "Name: value"
    long timeout_seconds = 20;         // whole transfer
    long connect_timeout_seconds = 10;
    size_t max_answer_bytes = 256 * 1024;
};

struct HttpResponse {
    bool ok = false;  // the transfer completed (any HTTP status)
    long status = 0;  // HTTP status code, 0 when no answer came
    std::string body;
    std::string error;   // why it failed, empty when ok
    double seconds = 0;  // time the request took
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient& shared();

    // Queues a request; `done` runs later on the thread that calls dispatch().
    void send(HttpRequest request, Callback done);
    // Runs the callbacks of the answers that have arrived. Returns how many ran.
    int dispatch();
    // Requests queued or running, plus answers not yet dispatched.
    size_t pending() const;
    // Stops the worker, cutting the running request short; queued requests are dropped
    // unanswered.
    void shutdown();

    ~HttpClient();

    // Where a browser carries out the requests, its answers come back here; `current` is
    // false for a request made before the last shutdown, whose answer is dropped.
    void deliver(bool current, HttpResponse response, Callback done);

private:
    HttpClient() = default;
    struct Job {
        HttpRequest request;
        Callback done;
    };
    struct Answer {
        HttpResponse response;
        Callback done;
    };
    void run();
    HttpResponse perform(const HttpRequest& request);
    // Runs the callbacks of `ready` in order; how many ran.
    static int run_answers(std::deque<Answer>& ready) {
        int ran = 0;
        for (Answer& a : ready) {
            if (a.done) a.done(a.response);
            ++ran;
        }
        return ran;
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
    std::thread worker_;
    bool busy_ = false;
    size_t in_flight_ = 0;  // requests a browser's fetch is carrying out for us
    // Read by the transfer's progress callback too, so a shutdown cuts a slow request short.
    std::atomic<bool> stopping_{false};
};

}  // namespace engine
