// The software path's frame: the busiest screen (an Unblock game with its board nearly full,
// suggestion ghosts, a rising row and particles, renewed every second) at 768 x 1280, as our
// rasteriser draws it frame after frame (what changed since the frame before), and the same
// frame drawn whole every time (no tile kept from the frame before, as after a resize or when
// everything moves). Budgets: 3 ms median each, the game's update and the draw-list building
// included. A picture of the screen is written to bench-data/frame/busy_play.png for a look.
//
// The same frame drawn whole at 1080 x 1920 and 1440 x 2560, against 768 x 1280 in the same
// run (three rounds, the sizes taking turns, so that all see the same load): its cost per
// million pixels at most 1.3 times that at 768 x 1280. Pictures: busy_play_<W>x<H>.png.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/budget.h"
#include "bench/support/busy_play.h"
#include "game/play/block_play.h"
#include "platform/engine/io/image.h"
#include "platform/engine/scene/director.h"
#include "tests/support/play_setup.h"

namespace {

constexpr int kWholeFrames = 300;  // bench/frame/callgrind_busy_frame.sh divides by it

// One frame of the busy screen, timed; the moving parts renewed every second. `whole` draws it
// all again, keeping nothing from the frame before.
double timed_frame(engine::Director& director, int& frame, bool whole) {
    if (++frame % 60 == 0) bench::keep_busy();
    if (whole) director.redraw_all();
    const auto start = std::chrono::steady_clock::now();
    director.step_frame(1.0f / 60);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The frames drawn whole, out of line so that callgrind can count their instructions.
[[gnu::noinline]] void draw_whole_frames(engine::Director& director, int& frame,
                                         std::vector<double>& times) {
    for (int i = 0; i < kWholeFrames; ++i) times.push_back(timed_frame(director, frame, true));
}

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
    std::vector<double> samples, whole;
    int frame = 0;
    for (auto _ : state) {
        const double ms = timed_frame(director, frame, false);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    draw_whole_frames(director, frame, whole);
    const bool drawn_whole = director.last_changed_pixels() == 768u * 1280u;
    // The board must still be in play: a lost game's screen is not the busiest one.
    const Block_play* play = Block_play::running();
    const bool playing = play && view_of(play).play_state() == Block_play::kPlaying;
    bench::stop_busy_play();
    if (!drawn_whole) return state.SkipWithError("the frame was not drawn whole");
    if (!playing) return state.SkipWithError("the game ended while it was measured");
    bench::Percentiles p = bench::percentiles(samples), w = bench::percentiles(whole);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    state.counters["whole_median_ms"] = w.median;
    state.counters["whole_p99_ms"] = w.p99;
    bench::record_budget("software_frame_busiest_768x1280", p.median, 3.0, "ms");
    bench::record_budget("software_frame_busiest_768x1280_whole", w.median, 3.0, "ms");
}
BENCHMARK(BM_SoftwareFrameOfTheBusiestScreen)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

constexpr int kRounds = 3, kFramesARound = 100;  // callgrind_busy_frame.sh divides by 300

// `kFramesARound` frames drawn whole, timed. Out of line, one function per size (and not folded
// into one by the compiler, though their code is the same), so that
// callgrind counts each size's frames apart.
template <int W, int H>
[[gnu::noipa]] void whole_frames_at(engine::Director& director, int& frame,
                                    std::vector<double>& times) {
    for (int i = 0; i < kFramesARound; ++i) times.push_back(timed_frame(director, frame, true));
}

// One round at one size: the game started, its particles out, then the frames drawn whole.
template <int W, int H>
bool round_at(std::vector<double>& times, std::string& error) {
    engine::Director& director = engine::Director::shared();
    if (!director.start_headless(W, H, error) ||
        !bench::start_busy_play(RAINFOLD_BENCH_DATA_DIR, error))
        return false;
    int frame = 0;
    for (int i = 0; i < 30; ++i) timed_frame(director, frame, false);  // the particles are out
    if (times.empty()) {
        engine::Image picture;
        if (director.capture_frame(picture, error))
            engine::save_png(std::string(RAINFOLD_BENCH_DATA_DIR) + "/busy_play_" +
                                 std::to_string(W) + "x" + std::to_string(H) + ".png",
                             picture, error);
    }
    whole_frames_at<W, H>(director, frame, times);
    const bool whole = director.last_changed_pixels() == static_cast<size_t>(W) * H;
    const Block_play* play = Block_play::running();
    const bool playing = play && view_of(play).play_state() == Block_play::kPlaying;
    bench::stop_busy_play();
    if (!whole) error = "the frame was not drawn whole";
    if (!playing) error = "the game ended while it was measured";
    return whole && playing;
}

void BM_BusiestFrameWholeAtEverySize(benchmark::State& state) {
    using Round = bool (*)(std::vector<double>&, std::string&);
    struct Size {
        const char* name;
        double megapixels;
        Round round;
        std::vector<double> times;
    } sizes[] = {{"768x1280", 768 * 1280 / 1e6, round_at<768, 1280>, {}},
                 {"1080x1920", 1080 * 1920 / 1e6, round_at<1080, 1920>, {}},
                 {"1440x2560", 1440 * 2560 / 1e6, round_at<1440, 2560>, {}}};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (Size& size : sizes) {
                std::string error;
                if (!size.round(size.times, error)) {
                    state.SkipWithError((std::string(size.name) + ": " + error).c_str());
                    return;
                }
            }
    }
    const double base = bench::percentiles(sizes[0].times).median / sizes[0].megapixels;
    for (Size& size : sizes) {
        const double ms = bench::percentiles(size.times).median;
        state.counters[std::string("ms_") + size.name] = ms;
        if (&size == &sizes[0]) continue;
        bench::record_budget(
            std::string("software_frame_busiest_whole_per_megapixel_") + size.name + "_vs_768x1280",
            ms / size.megapixels / base, 1.3, "ratio");
    }
}
BENCHMARK(BM_BusiestFrameWholeAtEverySize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
