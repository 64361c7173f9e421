// The busiest play screen as a page of its own, for the browser's frame-rate budgets
// (bench_web.mjs): the canvas the page gives (pre.js passes "--window WxH"), an Unblock game
// with its board nearly full, its rows, ghosts and particles renewed every second. The page
// reads Module.rainfoldBusyFrames, the number of frames drawn so far.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "bench/support/busy_play.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/frame_loop.h"

namespace {

// clang-format off
EM_JS(void, note_busy_frames, (int frames), { Module.rainfoldBusyFrames = frames; });
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    int width = 390, height = 693;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--window") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    engine::Director& director = engine::Director::shared();
    std::string error;
    if (!director.start_window("Rainfold", width, height, error) ||
        !bench::start_busy_play("/bench-data", error)) {
        std::fprintf(stderr, "busy play: %s\n", error.c_str());
        return 1;
    }
    static double last = emscripten_get_now();
    static int frames = 0;
    engine::run_frame_loop(
        [] {
            const double now = emscripten_get_now();
            engine::Director::shared().step_frame(static_cast<float>((now - last) / 1000));
            last = now;
            if (++frames % 60 == 0) bench::keep_busy();
            note_busy_frames(frames);
            return true;
        },
        nullptr);
    return 0;
}
