// The software path's frame: the busiest screen (an Unblock game with its board nearly full,
// suggestion ghosts, a rising row and particles) at 768 x 1280, drawn whole every frame (no
// part of it taken from the frame before) by our rasteriser. Budget: 3 ms median for the whole
// frame, the game's update and the draw-list building included. A picture of the screen is
// written to bench-data/frame/busy_play.png for a look.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/budget.h"
#include "bench/support/busy_play.h"
#include "platform/engine/director.h"
#include "platform/engine/image.h"

namespace {

void BM_SoftwareFrameOfTheBusiestScreen(benchmark::State& state) {
    engine::Director& director = engine::Director::shared();
    std::string error;
    if (!director.start_headless(768, 1280, error) ||
        !bench::start_busy_play(RAINFOLD_BENCH_DATA_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) director.step_frame(1.0f / 60);  // the particles are out
    engine::Image picture;
    if (director.capture_frame(picture, error))
        engine::save_png(std::string(RAINFOLD_BENCH_DATA_DIR) + "/busy_play.png", picture, error);
    std::vector<double> samples;
    size_t drawn = 0;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 60 == 0) bench::keep_busy();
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
    bench::stop_busy_play();
    bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    bench::record_budget("software_frame_busiest_768x1280", p.median, 3.0, "ms");
}
BENCHMARK(BM_SoftwareFrameOfTheBusiestScreen)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
