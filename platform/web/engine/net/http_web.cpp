// The HTTP client in a browser: each request is one fetch by the browser, which answers on the
// main thread between frames; answers still wait in the queue for dispatch(), as on a desktop.
#include <emscripten/fetch.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/engine/net/http.h"

namespace engine {
namespace {

// Answers of requests made before a shutdown are dropped when they arrive.
unsigned g_generation = 0;

struct InFlight {
    HttpClient::Callback done;
    size_t limit;
    unsigned generation;
    std::chrono::steady_clock::time_point start;
    std::vector<std::string> header_texts;  // kept alive while the browser reads them
    std::vector<const char*> headers;
    std::string body;
};

bool speaks(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::~HttpClient() {
    shutdown();
}

// Called by the browser glue for both outcomes of a fetch.
static void finished(emscripten_fetch_t* fetch, bool transferred) {
    std::unique_ptr<InFlight> job(static_cast<InFlight*>(fetch->userData));
    HttpClient& client = HttpClient::shared();
    HttpResponse response;
    response.status = fetch->status;
    response.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - job->start).count();
    // A fetch that got any HTTP status completed; status 0 means no answer came.
    if (!transferred && fetch->status == 0) {
        response.error = fetch->statusText[0] ? fetch->statusText : "the request failed";
    } else if (fetch->numBytes > job->limit) {
        response.error = "answer larger than " + std::to_string(job->limit) + " bytes";
    } else {
        response.ok = true;
        if (fetch->data) response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);
    client.deliver(job->generation == g_generation, std::move(response), std::move(job->done));
}

void HttpClient::deliver(bool current, HttpResponse response, Callback done) {
    if (!current) return;
    if (in_flight_ > 0) --in_flight_;
    answers_.push_back(Answer{std::move(response), std::move(done)});
}

void HttpClient::send(HttpRequest request, Callback done) {
    if (!speaks(request.url)) {
        HttpResponse refused;
        refused.error = "only http and https addresses are fetched";
        answers_.push_back(Answer{std::move(refused), std::move(done)});
        return;
    }
    auto job = std::make_unique<InFlight>();
    job->done = std::move(done);
    job->limit = request.max_answer_bytes;
    job->generation = g_generation;
    job->start = std::chrono::steady_clock::now();
    job->body = std::move(request.body);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, request.method == "POST" ? "POST" : "GET",
                 sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(request.timeout_seconds) * 1000;
    // "Name: value" lines become the name/value list the browser wants.
    for (const std::string& h : request.headers) {
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        size_t value = colon + 1;
        while (value < h.size() && h[value] == ' ') ++value;
        job->header_texts.push_back(h.substr(0, colon));
        job->header_texts.push_back(h.substr(value));
    }
    for (const std::string& t : job->header_texts) job->headers.push_back(t.c_str());
    job->headers.push_back(nullptr);
    attr.requestHeaders = job->headers.data();
    if (request.method == "POST") {
        attr.requestData = job->body.data();
        attr.requestDataSize = job->body.size();
    }
    attr.onsuccess = [](emscripten_fetch_t* f) { finished(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { finished(f, false); };
    attr.userData = job.release();
    ++in_flight_;
    emscripten_fetch(&attr, request.url.c_str());
}

int HttpClient::dispatch() {
    std::deque<Answer> ready;
    ready.swap(answers_);
    return run_answers(ready);
}

size_t HttpClient::pending() const {
    return answers_.size() + in_flight_;
}

void HttpClient::shutdown() {
    ++g_generation;
    answers_.clear();
    in_flight_ = 0;
}

}  // namespace engine
