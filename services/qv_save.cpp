#include "services/qv_save.h"

#include "platform/engine/core/log.h"
#include "platform/engine/io/durable_storage.h"
#include "platform/engine/io/kv_store.h"

namespace {

struct SaveState {
    QvSaveNotice notice = nullptr;
    int failures = 0;
    std::string platform_failure;  // reported by the platform, until it reports a success
    bool told_failing = false;     // the player was told that saving fails
    double next_retry = -1;        // steady seconds; < 0: none due
};

SaveState& state() {
    static SaveState s;
    return s;
}

void tell(const char* text) {
    engine::log_warning("%s", text);
    if (state().notice) state().notice(text);
}

// After an attempt: counts failures and tells the player when saving starts or stops failing.
void after_attempt(bool ok) {
    SaveState& s = state();
    if (ok && s.platform_failure.empty()) {
        if (s.told_failing) tell(kQvSaveRecoveredText);
        s.failures = 0;
        s.told_failing = false;
        s.next_retry = -1;
        return;
    }
    ++s.failures;
    if (!s.told_failing) {
        s.told_failing = true;
        tell(kQvSaveFailingText);
    }
}

}  // namespace

QvSaveStatus qv_save_status() {
    const SaveState& s = state();
    const engine::KeyValueStore& store = engine::KeyValueStore::shared();
    QvSaveStatus status;
    status.saved = store.saved() && s.platform_failure.empty();
    status.failing = s.failures > 0;
    status.failures = s.failures;
    status.reason = !s.platform_failure.empty() ? s.platform_failure : store.save_error();
    return status;
}

bool qv_save_now() {
    const bool ok = engine::KeyValueStore::shared().flush();
    after_attempt(ok);
    if (!ok) state().next_retry = -1;  // the next tick sets the time of the next try
    return ok && state().platform_failure.empty();
}

void qv_save_tick(double now_seconds) {
    SaveState& s = state();
    if (s.failures == 0) return;
    if (s.next_retry < 0) s.next_retry = now_seconds + kQvSaveRetrySeconds;
    if (now_seconds < s.next_retry) return;
    s.next_retry = now_seconds + kQvSaveRetrySeconds;
    // A failure the platform reported (a browser's storage) is the platform's to try again; it
    // stands until the platform reports a success.
    if (!s.platform_failure.empty()) engine::retry_persist();
    after_attempt(engine::KeyValueStore::shared().flush());
}

void qv_save_report(bool ok, const std::string& reason) {
    SaveState& s = state();
    if (ok) {
        s.platform_failure.clear();
    } else {
        const std::string why = reason.empty() ? "the saved data could not be kept" : reason;
        if (why != s.platform_failure) engine::log_warning("saving: %s", why.c_str());
        s.platform_failure = why;
    }
    after_attempt(ok && engine::KeyValueStore::shared().saved());
}

void qv_set_save_notice(QvSaveNotice notice) {
    state().notice = notice;
}

void qv_save_reset() {
    SaveState& s = state();
    s.failures = 0;
    s.platform_failure.clear();
    s.told_failing = false;
    s.next_retry = -1;
}
