#include "app/app_main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/asset_paths.h"
#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/game_loop.h"
#include "app/input_recorder.h"
#include "app/input_script.h"
#include "app/single_instance.h"
#include "framework/qv_dialog.h"
#include "game/play/block_play.h"
#include "platform/desktop/desktop_platform.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/core/log.h"
#include "platform/engine/io/durable_storage.h"
#include "platform/engine/io/kv_store.h"
#include "platform/engine/io/program_dir.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/frame_loop.h"
#include "platform/engine/ui/message_box.h"
#include "services/qv_bridge.h"
#include "services/qv_msg.h"
#include "services/qv_prompts.h"
#include "services/qv_random.h"
#include "services/qv_save.h"
#include "services/qv_time.h"

namespace app {
namespace {

constexpr int kDefaultWidth = 450;  // a 9:16 phone window
constexpr int kDefaultHeight = 800;

// How long the program took to end once asked (a signal, a closed window): on the monotonic
// clock every program reads alike, so that a test can add what it sees after the exit.
// A save that fails is told in the game's own notice. In a browser the notices' font comes
// with the rest of the game, after the title: a notice due before it is there (a storage
// refused at the start) waits for it, and one taken back meanwhile (saved again) is not shown.
std::string g_held_notice;
void show_save_notice(const char* text) {
    if (engine::host_holds_input()) {
        const bool taken_back =
            g_held_notice == kQvSaveFailingText && std::string(text) == kQvSaveRecoveredText;
        g_held_notice = taken_back ? "" : text;
        return;
    }
    g_held_notice.clear();
    qv_show_notice(text, 5.0f);
}
void show_held_notice() {
    if (g_held_notice.empty() || engine::host_holds_input()) return;
    const std::string text = std::move(g_held_notice);
    show_save_notice(text.c_str());
}

// Ends a run that was asked to end (a stop signal, a closed window) with `status`. Only what
// must outlast the program is done: a save still due is written, once; the system takes back
// the window, the sound device and the memory at once, without waiting for the sound thread's
// next turn or for every object to be destroyed. The log says how long the end took, on the
// monotonic clock every program reads alike, so that a test can add what it sees after the exit.
[[noreturn]] void end_when_asked(const std::string& why, const LoopOutcome& outcome, int status) {
    qv_save_now();
    const double now = monotonic_seconds();
    engine::log_info("stop: %s at %.6f s, exit at %.6f s (%.1f ms; %.1f ms until the loop saw it)",
                     why.c_str(), outcome.stop_asked, now, (now - outcome.stop_asked) * 1000.0,
                     (outcome.stop_seen - outcome.stop_asked) * 1000.0);
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

// What stops the program before it runs (a bad command line, a script or asset folder that
// cannot be used) is the command's own answer to the person who typed it, in the usual
// "program: problem" form, not a log line; everything after start-up goes to the log.
int run_app(int argc, char** argv) {
    const double started = engine::steady_seconds();
    std::string program = argc > 0 && argv[0] ? argv[0] : "rainfold";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandLine cl = parse_command_line(args);
    if (!cl.ok()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.c_str(), cl.error.c_str(),
                     program.c_str());
        return 2;
    }
    const AppOptions& o = cl.options;
    // --verbose tells what a normal start keeps to itself (the log's info lines).
    if (o.verbose && engine::log_level() > engine::LogLevel::Info)
        engine::set_log_level(engine::LogLevel::Info);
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
    // A replayed recording brings how its run was set up; the command line still wins.
    const ScriptSetup& setup = script.setup;
    double frame_time = o.frame_time > 0 ? o.frame_time : setup.frame_time;
    if (setup.clock_us) qv_pin_clock(*setup.clock_us);
    // Held in common with the frame loop, which may outlive this function (a browser).
    auto recorder = std::make_shared<InputRecorder>();
    if (!o.record.empty()) {
        std::string why;
        if (!recorder->open(o.record, why)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
            return 2;
        }
        // A recorded run keeps its own time: the clock and every frame move by a fixed step,
        // so that the replay sees the same times.
        if (!qv_clock_pinned()) qv_pin_clock(qv_now());
        if (frame_time <= 0) frame_time = 1.0 / 60;
    }
    AssetDir assets = find_asset_dir(o.asset_dir, engine::program_dir(), RAINFOLD_BUILD_ASSET_DIR);
    if (assets.dir.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), assets.error.c_str());
        return 1;
    }
    engine::add_resource_directory(assets.dir);
    // Before anything reads or writes saved data.
    const std::string data_dir = find_data_dir(o.data_dir);
    if (data_dir.empty()) {
        std::fprintf(stderr,
                     "%s: no home folder to keep the saved progress in (HOME is not set and the "
                     "user database names none); choose a folder with --data DIR\n",
                     program.c_str());
        return 1;
    }
    engine::set_user_data_directory(data_dir);
    const InstanceCheck instance = claim_data_folder(engine::user_data_directory());
    if (!instance.first) {
        ask_to_come_forward(instance.other_pid);
        std::fprintf(stderr,
                     "%s: Rainfold is already running on the saved data in %s; its window is "
                     "brought forward\n",
                     program.c_str(), engine::user_data_directory().c_str());
        return 1;
    }
    engine::Director::shared().set_controller_mapping_files(
        controller_mapping_files(assets.dir, data_dir));

    engine::Director& director = engine::Director::shared();
    std::string error;
    const bool sized = o.window_width > 0;
    const bool script_sized = setup.window_width > 0;
    int width = sized ? o.window_width : script_sized ? setup.window_width : kDefaultWidth;
    int height = sized ? o.window_height : script_sized ? setup.window_height : kDefaultHeight;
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
        director.set_renderer_preference(o.renderer);
        if (!director.start_window("Rainfold", width, height, error)) {
            if (!o.renderer.empty())  // the display is there; the renderer asked for is not
                std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            else
                std::fputs(no_display_message(program, error).c_str(), stderr);
            return 1;
        }
        std::string icon_error;
        if (!engine::set_window_icon(assets.dir + "/icon/rainfold.png", icon_error))
            engine::log_warning("no window icon: %s", icon_error.c_str());
        if (o.fullscreen && engine::set_window_fullscreen(true)) {
            // Let the new size arrive before the first screen is laid out for it.
            for (int i = 0; i < 5; ++i) engine::wait_for_window_events(20);
        }
        // The framework's messages show as the game's own dialogs; the last words before a
        // fatal exit in the system's box, since the loop stops after them.
        qv_set_msg_presenter(qv_dialog_msg_presenter);
        qv_set_fatal_msg_presenter(engine::show_message_box);
        // The audio device's probe is no business of the first frame.
        engine::SoundEngine::shared().open_in_background();
    }

    // The questions and notices of the platform side are the game's own dialogs.
    qv_set_prompt_presenters(
        [](const std::string& title, const std::string& text,
           const std::vector<std::string>& buttons,
           QvPromptAnswer answer) { qv_show_dialog(title, text, buttons, std::move(answer)); },
        [](const std::string& text) { qv_show_notice(text); });
    // A save that fails is told in the game's own notice, once, and again when it goes through.
    qv_set_save_notice(show_save_notice);
    // What the platform learns of its storage after a save (a browser's) goes the same way.
    engine::set_persist_report([](bool ok, const char* reason) { qv_save_report(ok, reason); });
    desktop::install_platform();
    // The seed: the command line's, else the replayed recording's, else (a recorded run must
    // be replayable) one drawn from the clock and written at the head of the recording.
    std::optional<uint32_t> seed;
    if (o.has_seed)
        seed = o.seed;
    else if (setup.seed)
        seed = setup.seed;
    else if (!o.record.empty())
        seed = static_cast<uint32_t>(qv_now()) & 0x7fffffffu;
    if (seed) qv_seed_override(*seed);

    auto delegate = std::make_shared<AppDelegate>();
    if (!delegate->application_did_finish_launching()) {
        if (director.is_started()) director.shutdown();
        release_picture_caches();
        return 1;
    }
    LoopSettings loop;
    loop.frames = o.frames;
    loop.frame_time = frame_time;
    loop.headless = o.headless;
    loop.screenshot = o.screenshot;
    loop.script = script.events;
    loop.verbose = o.verbose;
    loop.started = started;
    if (o.verbose)
        std::fprintf(stderr, "rainfold: renderer %s (%s)\n", director.renderer_name().c_str(),
                     director.renderer_reason().c_str());
    const bool recording = !o.record.empty();
    if (recording) {
        ScriptSetup now;
        now.seed = seed;
        now.clock_us = qv_now();
        now.frame_time = frame_time;
        now.window_width = static_cast<int>(director.drawable_size().x);
        now.window_height = static_cast<int>(director.drawable_size().y);
        recorder->write_setup(now);
        director.set_input_observer(recorder.get());
        loop.recorder = recorder.get();
    }
    AutoplaySettings play_settings;
    play_settings.games = o.games;
    play_settings.type = o.autoplay_type;
    play_settings.level = o.autoplay_level;
    play_settings.pace = o.autoplay_pace;
    auto autoplayer = std::make_shared<Autoplayer>(play_settings);
    const bool autoplay = o.autoplay;
    // Played headless for numbers only, nobody looks at the board: it is not drawn.
    if (autoplay && o.headless && o.screenshot.empty() && script.events.empty())
        Block_play::set_painting(false);
    loop.before_frame = [autoplayer, autoplay](int frame, double dt) {
        show_held_notice();
        if (autoplay) autoplayer->before_frame(frame, dt);
    };
    auto finish = [delegate, recorder, recording, autoplayer, autoplay,
                   program](const LoopOutcome& outcome) {
        engine::Director& d = engine::Director::shared();
        bool recorded = true;
        if (autoplay) autoplayer->report_unfinished();
        d.set_input_observer(nullptr);
        if (recording) recorded = recorder->finish(outcome.frames);
        if (outcome.stop_signal) {
            // Ended from outside, often by a session that is going away and will not wait;
            // the status says why.
            std::fprintf(stderr, "%s: ended by signal %d\n", program.c_str(), outcome.stop_signal);
            end_when_asked("signal " + std::to_string(outcome.stop_signal), outcome,
                           128 + outcome.stop_signal);
        }
        const int status = outcome.pictures_ok && recorded ? 0 : 1;
        if (outcome.stop_asked > 0) end_when_asked("window closed", outcome, status);
        if (d.is_started()) d.shutdown();
        release_picture_caches();
        return status;
    };
    auto animating = [delegate] { return delegate->is_animating(); };
    if (o.headless) return finish(run_game_loop(loop, animating));
    // A desktop loops inside and the status is set on return; a browser keeps the page running
    // after this returns.
    auto status = std::make_shared<int>(0);
    start_game_loop(loop, animating,
                    [finish, status](const LoopOutcome& outcome) { *status = finish(outcome); });
    return *status;
}

}  // namespace app
