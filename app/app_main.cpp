#include "app/app_main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/asset_paths.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/game_loop.h"
#include "app/input_script.h"
#include "framework/qv_msg.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/desktop_window.h"
#include "platform/engine/director.h"
#include "platform/engine/message_box.h"
#include "platform/engine/program_dir.h"
#include "platform/engine/texture.h"
#include "services/qv_bridge.h"

namespace app {
namespace {

constexpr int kDefaultWidth = 450;  // a 9:16 phone window
constexpr int kDefaultHeight = 800;

}  // namespace

int run_app(int argc, char** argv) {
    std::string program = argc > 0 && argv[0] ? argv[0] : "rainfold";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine cl = parse_command_line(args);
    if (!cl.ok()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), cl.error.c_str(),
                     program.c_str());
        return 2;
    }
    const AppOptions& o = cl.options;
    if (o.help) {
        std::fputs(usage_text(program).c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("Rainfold %s\n", RAINFOLD_VERSION);
        return 0;
    }

    InputScript script;
    if (!o.script.empty()) {
        script = load_input_script(o.script);
        if (!script.ok()) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), script.error.c_str());
            return 2;
        }
    }
    AssetDir assets = find_asset_dir(o.asset_dir, engine::program_dir(), RAINFOLD_BUILD_ASSET_DIR);
    if (assets.dir.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), assets.error.c_str());
        return 1;
    }
    engine::add_resource_directory(assets.dir);
    // The saved-data store reads its folder from the environment, as tests and portable
    // installs set it.
    if (!o.data_dir.empty()) setenv("RAINFOLD_DATA_DIR", o.data_dir.c_str(), 1);

    engine::Director& director = engine::Director::shared();
    std::string error;
    int width = o.window_width > 0 ? o.window_width : kDefaultWidth;
    int height = o.window_height > 0 ? o.window_height : kDefaultHeight;
    if (o.headless) {
        // No audio device either: the mixer opens the dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!director.start_headless(width, height, error)) {
            std::fprintf(stderr, "%s: cannot start headless: %s\n", program.c_str(), error.c_str());
            return 1;
        }
    } else {
        if (std::string why = missing_display_reason(); !why.empty()) {
            std::fputs(no_display_message(program, why).c_str(), stderr);
            return 1;
        }
        if (!director.start_window("Rainfold", width, height, error)) {
            std::fputs(no_display_message(program, error).c_str(), stderr);
            return 1;
        }
        std::string icon_error;
        if (!engine::set_window_icon(assets.dir + "/icon/rainfold.png", icon_error))
            std::fprintf(stderr, "%s: no window icon: %s\n", program.c_str(), icon_error.c_str());
        if (o.fullscreen && engine::set_window_fullscreen(true)) {
            // Let the new size arrive before the first screen is laid out for it.
            for (int i = 0; i < 5; ++i) engine::wait_for_window_events(20);
        }
        qv_set_msg_presenter(engine::show_message_box);
    }

    desktop::install_platform();

    // The delegate outlives this function where the platform runs the frames later (a browser).
    auto delegate = std::make_shared<AppDelegate>();
    if (!delegate->application_did_finish_launching()) {
        if (director.is_started()) director.shutdown();
        release_picture_caches();
        return 1;
    }
    LoopSettings loop;
    loop.frames = o.frames;
    loop.frame_time = o.frame_time;
    loop.headless = o.headless;
    loop.screenshot = o.screenshot;
    loop.script = script.events;
    int status = 0;
    auto finish = [delegate](const LoopOutcome& outcome) {
        engine::Director& d = engine::Director::shared();
        if (d.is_started()) d.shutdown();
        release_picture_caches();
        return outcome.pictures_ok ? 0 : 1;
    };
    if (o.headless) {
        status = finish(run_game_loop(loop, [delegate] { return delegate->is_animating(); }));
    } else {
        // A desktop loops inside and the status is set on return; a browser keeps the page
        // running after this returns.
        auto result = std::make_shared<int>(0);
        start_game_loop(
            loop, [delegate] { return delegate->is_animating(); },
            [finish, result](const LoopOutcome& outcome) { *result = finish(outcome); });
        status = *result;
    }
    return status;
}

}  // namespace app
