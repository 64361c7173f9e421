// The ad-configuration server's answer, parsed and applied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/core/log.h"
#include "platform/engine/net/http.h"
#include "services/qv_ads.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::set_log_level(engine::LogLevel::Off);  // the readers' warnings would slow the run
    // Applying an answer stores the settings; keep the store out of a player's home.
    setenv("RAINFOLD_DATA_DIR", "fuzz-data", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv_ads_restart();  // each answer meets a program that has had no other
    engine::HttpResponse answer;
    answer.ok = true;
    answer.status = 200;
    answer.seconds = 0.25;
    answer.body.assign(reinterpret_cast<const char*>(data), size);
    const auto entries = qv_ads_parse_answer(answer.body, answer.seconds, answer.status);
    qv_ads_apply_answer(answer);
    // Every promotion comes from six entries of the answer.
    if (qv_ad_promotions().size() * 6 > entries.size()) std::abort();
    return 0;
}
