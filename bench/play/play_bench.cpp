// Budgets of the play scene, on the real scene with the built assets, headless:
// - the busiest frame (Unblock, a nearly full board, four suggestion ghosts, a row rising and
//   particles running): the game's update with its board repaint, at most 0.3 ms median;
// - a whole 180-second level played without drawing (painting off, scheduler only), at most
//   0.5 s of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/app_delegate.h"
#include "bench/support/budget.h"
#include "framework/qv_init.h"
#include "framework/qv_plist.h"
#include "framework/qv_scene.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/screens/play_routes_setup.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/scheduler.h"
#include "tests/support/headless_run.h"
#include "tests/support/level_player.h"
#include "tests/support/play_scene.h"
#include "tests/support/play_setup.h"

namespace {

constexpr float kDt = 1.0f / 60;

// A play scene of `type` on screen, past its countdown.
Block_play* start_play(test_support::HeadlessRun& run, int type) {
    Game_record& r = *PageData::shareData();
    r.game_type = static_cast<uint8_t>(type);
    r.pack = 3;
    r.level = 9;
    r.coins = 500;
    r.sound_on = 0;
    r.store_return = kStoreReturnUnset;
    run.seed(7);
    Block_play* play = test_support::open_play_scene(run);
    if (!play) std::abort();
    run.step_until([&] { return view_of(play).play_state() == Block_play::kPlaying; }, 300);
    return play;
}

void set_up_store() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rainfold-bench";
    std::filesystem::create_directories(dir);
    setenv("RAINFOLD_DATA_DIR", dir.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::KeyValueStore::shared().reopen((dir / engine::KeyValueStore::kFileName).string());
    PageData::load();
    engine::add_resource_directory(RAINFOLD_ASSET_DIR);
}

void BM_BusiestPlayFrame(benchmark::State& state) {
    set_up_store();
    std::vector<double> samples;
    {
        test_support::HeadlessRun run(720, 1280);
        Block_play* play = start_play(run, 3);
        Board_entity* board = &Play_setup::board(*play);
        // Nearly full: every row but the top four holds nine cells, stones among them.
        for (int r = 0; r < board->rows - 4; ++r)
            for (int c = 0; c < 10; ++c)
                board->cells[r * 10 + c] =
                    c == (r * 3) % 10 ? 0 : ((r + c) % 5 ? "ITSZJLO"[(r + c) % 7] : 'N');
        play->update_one_touch();
        int frame = 0;
        for (auto _ : state) {
            // Every measured frame is a tick: the progress bar, the board and its ghosts are
            // rebuilt, the line check and the rise check run, the particles move.
            Play_setup::step_timer(1);
            if (frame++ % 50 == 0) {  // a row rising and two cleared, their particles running
                play->up_line_parti_effect(view_of(play).board_origin() + engine::Vec2f{250, 0});
                Play_setup::cleared_rows(*play, {3, 7});
                play->kill_line_effect();
            }
            const auto t0 = std::chrono::steady_clock::now();
            run.director().scheduler()->update(kDt);
            engine::AutoreleasePool::shared().drain();
            const auto t1 = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // The rows must not rise or clear away: put the board back as it was measured.
            Play_setup::play_state(*play, Block_play::kPlaying);
            play->start_tick();
            play->start_clock();
        }
    }
    qv::reset_scene_stack();
    app::release_picture_caches();
    const bench::Percentiles p = bench::percentiles(samples);
    state.counters["median_ms"] = p.median;
    bench::record_budget("play_busiest_frame_update_and_repaint", p.median, 0.3, "ms");
}
BENCHMARK(BM_BusiestPlayFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_WholeLevelWithoutDrawing(benchmark::State& state) {
    set_up_store();
    double seconds = 0;
    for (auto _ : state) {
        test_support::HeadlessRun run(720, 1280);
        Block_play::set_painting(false);
        Block_play* play = start_play(run, 1);
        const auto t0 = std::chrono::steady_clock::now();
        // A careful player touches every piece to its place; rows rise, and the clock runs to
        // the level's end. The touches go through the director as a finger's would.
        int frames = 0, release_at = -1, wait_until = 0;
        engine::Vec2f held{};
        engine::Director& d = run.director();
        while (view_of(play).play_state() != Block_play::kWon &&
               view_of(play).play_state() != Block_play::kLost && frames < 60 * 600) {
            if (frames == release_at) {
                d.inject_touch_ended(1, held);
                release_at = -1;
            } else if (release_at < 0 && frames >= wait_until) {
                if (std::optional<engine::Vec2f> at = test_support::level_player_touch(*play)) {
                    d.inject_touch_began(1, *at);
                    held = *at;
                    release_at = frames + 1;
                    wait_until = frames + 4;
                }
            }
            d.scheduler()->update(kDt);
            engine::AutoreleasePool::shared().drain();
            ++frames;
        }
        const auto t1 = std::chrono::steady_clock::now();
        seconds = std::chrono::duration<double>(t1 - t0).count();
        state.counters["frames"] = frames;
        state.counters["game_seconds"] = view_of(play).clock_seconds();
        state.counters["rows"] = view_of(play).lines_cleared();
        if (view_of(play).play_state() != Block_play::kWon)
            state.SkipWithError("the level was not won");
        Block_play::set_painting(true);
    }
    qv::reset_scene_stack();
    app::release_picture_caches();
    bench::record_budget("play_level_180s_without_drawing", seconds, 0.5, "s");
}
BENCHMARK(BM_WholeLevelWithoutDrawing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
