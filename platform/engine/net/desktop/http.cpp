/*
 * Carries out HTTP requests with libcurl on one worker thread and hands the answers back through a
 * queue. send() puts a job in jobs_, run() takes it and calls perform(), and the answer waits in
 * answers_ until dispatch() runs its callback. One mutex guards both queues and busy_, and it is
 * released during transfers and callbacks. The first send() loads the library and starts the
 * worker; shutdown() ends the worker, and a later send() starts a new one.
 */
#include "platform/engine/net/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <type_traits>

namespace engine {

namespace {
// The HTTP library is opened when the first request goes out, not linked: only a run with an
// ad-configuration address set sends one, and the library with the thirty it needs would
// otherwise be loaded and bound at every start. These are the calls we make, found by name.
struct Curl {
    // True once each pointer below is set; otherwise `error` says why, and none of them may be
    // called.
    bool loaded = false;
    std::string error;
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

constexpr const char* kCurlLibrary = "libcurl.so.4";

// Opens the library once (later calls give the same answer); false and `error` without it.
const Curl& curl_library() {
    static const Curl lib = [] {
        Curl c;
        void* handle = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            c.error = std::string("the HTTP library cannot be loaded (") +
                      (why ? why : kCurlLibrary) + ")";
            return c;
        }
        bool all = true;
        // Takes the type to cast to from the field itself; one missing name leaves `all` false for
        // good.
        auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
            all = all && fn;
        };
        find(c.global_init, "curl_global_init");
        find(c.global_cleanup, "curl_global_cleanup");
        find(c.easy_init, "curl_easy_init");
        find(c.easy_setopt, "curl_easy_setopt");
        find(c.easy_perform, "curl_easy_perform");
        find(c.easy_getinfo, "curl_easy_getinfo");
        find(c.easy_strerror, "curl_easy_strerror");
        find(c.easy_cleanup, "curl_easy_cleanup");
        find(c.slist_append, "curl_slist_append");
        find(c.slist_free_all, "curl_slist_free_all");
        if (!all) {
            c.error = std::string("the HTTP library ") + kCurlLibrary + " lacks a call we need";
            return c;  // stays open: what it lacks is not going to appear
        }
        // It stays loaded to the end: its exit handlers and the TLS library's run at exit.
        c.loaded = true;
        return c;
    }();
    return lib;
}
}  // namespace

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

// A std::thread destroyed while joinable ends the program, so the worker is joined first. After an
// earlier shutdown() this does nothing.
HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(HttpRequest request, Callback done) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) {
        stopping_ = false;
        // Initialised before the worker exists, so no transfer can overlap it. Without the library
        // the worker still starts, and perform() answers with the load error, so the callback
        // still gets its turn.
        const Curl& lib = curl_library();
        if (lib.loaded) lib.global_init(CURL_GLOBAL_DEFAULT);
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
        // Callbacks run after the lock is released, so one may call send() without deadlocking on
        // mutex_. Answers that arrive meanwhile wait for the next dispatch().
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
    // Joined without the lock, because the worker needs mutex_ to leave its wait or to finish its
    // request.
    worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Answers that came in but were not dispatched are dropped, so their callbacks do not run.
    answers_.clear();
    if (curl_library().loaded) curl_library().global_cleanup();
}

void HttpClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition is tested under the lock, so a job queued before the wait begins is
            // not missed.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop, so pending() does not lose the request between
            // the two.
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
// State shared by perform() and write_body(); `overflow` tells a stop at our limit from other
// write errors.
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
    // With a limit of 262144 and 262000 bytes held, 144 more are taken and 145 are refused.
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
    const Curl& lib = curl_library();
    if (!lib.loaded) {
        response.error = lib.error;
        return response;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        response.error = "cannot start an HTTP transfer";
        return response;
    }
    Sink sink{&response.body, request.max_answer_bytes};
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = lib.slist_append(headers, h.c_str());

    lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    const bool secure = request.url.rfind("https://", 0) == 0;
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Without this libcurl may use signals for timeouts, which does not suit a worker thread.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT, request.timeout_seconds);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_seconds);
    // Stops early when the server announces the size; write_body() covers answers that announce
    // none.
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                    static_cast<curl_off_t>(request.max_answer_bytes));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // The progress callback is not called unless this is 0.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keep_going);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
    if (headers) lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes. libcurl does not copy the body, so
        // `request` must live until the transfer ends.
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = lib.easy_perform(curl);
    // Read before the result is judged, so an answer that is too large still carries its status.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error =
            "answer larger than " + std::to_string(request.max_answer_bytes) + " bytes";
        response.body.clear();
    } else if (rc != CURLE_OK) {
        response.error = lib.easy_strerror(rc);
        response.body.clear();
    } else {
        // A 404 ends up here as well, so callers must check `status` too.
        response.ok = true;
    }
    // libcurl keeps a pointer to the list, so it is freed after the transfer.
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    response.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return response;
}

}  // namespace engine
