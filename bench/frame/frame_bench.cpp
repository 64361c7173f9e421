// The software path's frame: the title (the busiest screen there is until the play screen
// comes) at 768 x 1280, its entrance over, drawn whole every frame (no part of it taken from
// the frame before) by our rasteriser. Budget: 3 ms median for the whole frame, update and
// draw-list building included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench/support/budget.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/director.h"
#include "platform/engine/texture.h"

namespace {

void BM_SoftwareFrameOfTheTitle(benchmark::State& state) {
    std::filesystem::remove_all(RAINFOLD_BENCH_DATA_DIR);
    std::filesystem::create_directories(RAINFOLD_BENCH_DATA_DIR);
    setenv("RAINFOLD_DATA_DIR", RAINFOLD_BENCH_DATA_DIR, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::add_resource_directory(RAINFOLD_ASSET_DIR);
    engine::Director& director = engine::Director::shared();
    std::string error;
    if (!director.start_headless(768, 1280, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    desktop::install_platform();
    app::AppDelegate delegate;
    if (!delegate.application_did_finish_launching()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (int i = 0; i < 300; ++i) director.step_frame(1.0f / 60);
    std::vector<double> samples;
    size_t drawn = 0;
    for (auto _ : state) {
        director.redraw_all();
        const auto start = std::chrono::steady_clock::now();
        director.step_frame(1.0f / 60);
        const auto end = std::chrono::steady_clock::now();
        drawn = director.last_changed_pixels();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    if (drawn != 768u * 1280u) state.SkipWithError("the frame was not drawn whole");
    director.shutdown();
    app::release_picture_caches();
    bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    bench::record_budget("software_frame_busiest_768x1280", p.median, 3.0, "ms");
}
BENCHMARK(BM_SoftwareFrameOfTheTitle)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
