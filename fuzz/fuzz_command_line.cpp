// The command line: the input is the arguments, separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/engine/scene/director.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    const app::CommandLine cl = app::parse_command_line(args);
    if (!cl.ok()) return 0;
    const app::AppOptions& o = cl.options;
    // What is accepted is what a run can do.
    constexpr int kMax = engine::Director::kMaxFrameSide;
    if (o.window_width < 0 || o.window_width > kMax || o.window_height < 0 ||
        o.window_height > kMax || o.frames == 0 || o.frames < -1 || o.frame_time < 0 ||
        o.frame_time > 10 || (o.headless && o.fullscreen))
        std::abort();
    return 0;
}
