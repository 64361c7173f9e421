#include "platform/engine/net/http.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>

namespace engine {

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(HttpRequest request, Callback done) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) {
        stopping_ = false;
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The TLS library cleans up at exit in a handler that curl_global_init registered; ours,
        // registered after it, runs first, so the worker has ended (and let go of its
        // per-thread state) by then.
        static bool exit_handler = false;
        if (!exit_handler) std::atexit([] { HttpClient::shared().shutdown(); });
        exit_handler = true;
        worker_ = std::thread([this] { run(); });
    }
    jobs_.push_back(Job{std::move(request), std::move(done)});
    wake_.notify_one();
}

int HttpClient::dispatch() {
    std::deque<Answer> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(answers_);
    }
    return run_answers(ready);
}

size_t HttpClient::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size() + answers_.size() + (busy_ ? 1 : 0);
}

void HttpClient::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) return;
        stopping_ = true;
        jobs_.clear();
        wake_.notify_all();
    }
    worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    curl_global_cleanup();
}

void HttpClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        HttpResponse response = perform(job.request);
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
        if (stopping_) return;
        answers_.push_back(Answer{std::move(response), std::move(job.done)});
    }
}

namespace {
struct Sink {
    std::string* body;
    size_t limit;
    bool overflow = false;
};

int keep_going(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(context)->load() ? 1 : 0;  // non-zero aborts
}

size_t write_body(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // makes curl stop with a write error
    }
    sink->body->append(data, n);
    return n;
}
}  // namespace

HttpResponse HttpClient::perform(const HttpRequest& request) {
    HttpResponse response;
    const auto start = std::chrono::steady_clock::now();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot start an HTTP transfer";
        return response;
    }
    Sink sink{&response.body, request.max_answer_bytes};
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    const bool secure = request.url.rfind("https://", 0) == 0;
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.max_answer_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keep_going);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error =
            "answer larger than " + std::to_string(request.max_answer_bytes) + " bytes";
        response.body.clear();
    } else if (rc != CURLE_OK) {
        response.error = curl_easy_strerror(rc);
        response.body.clear();
    } else {
        response.ok = true;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    response.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return response;
}

}  // namespace engine
