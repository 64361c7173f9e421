// rainfold-busy-play: the busiest screen (see bench/support/busy_play.h) in a real window,
// animating at 60 frames a second through the game's own frame pacing until it is ended, for
// tools/peers/peers.sh --busy to measure beside the peers.
//
//   rainfold-busy-play [--window WxH]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/busy_play.h"
#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/director.h"

int main(int argc, char** argv) {
    int width = 450, height = 800;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: %s [--window WxH]\n", argv[0]);
            return 2;
        }
    }
    engine::Director& director = engine::Director::shared();
    std::string error;
    if (!director.start_window("Rainfold (busy play)", width, height, error) ||
        !bench::start_busy_play(RAINFOLD_BUSY_DATA_DIR, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    double last = engine::steady_seconds(), busy = last;
    while (director.is_started()) {
        engine::wait_until(last + director.animation_interval());
        const double now = engine::steady_seconds();
        if (now - busy >= 1) {
            bench::keep_busy();
            busy = now;
        }
        director.step_frame(static_cast<float>(now - last));
        last = now;
    }
    bench::stop_busy_play();
    return 0;
}
