/*
 * Runs the game: opens a window or an in-memory frame, steps updates, scene changes and drawing
 * once a frame, and turns mouse and finger input into touches in design points. Scene calls such
 * as push_scene and pop_scene change the stack and queue next_; step_frame makes the switch later,
 * between updating and drawing. end() likewise sets a flag that step_frame acts on last.
 * compute_view must run after each change of frame or design size, because drawing and input both
 * rely on the scale and origin it stores.
 */
#include "platform/engine/director.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/actions.h"
#include "platform/engine/http.h"
#include "platform/engine/render_texture.h"
#include "platform/engine/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/texture.h"
#include "platform/engine/transition.h"

namespace engine {

namespace {
// The scheduler entry that runs the actions belongs to this object.
Ref* actions_owner() {
    // Kept for the life of the process, so the same key can unschedule the actions from whichever
    // scheduler holds them.
    static Ref* owner = new Ref();
    return owner;
}

// What a headless run needs too; a window adds video. Starting and stopping use the same flags,
// because SDL counts the starts of each subsystem.
constexpr Uint32 kEventSubsystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;
}  // namespace

Director& Director::shared() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director() {
    // Must exist before set_scheduler, which captures its raw pointer for the per-frame call.
    actions_ = std::make_unique<ActionManager>();
    auto* scheduler = new Scheduler();
    set_scheduler(scheduler);
    scheduler->release();  // set_scheduler took its own reference
    active_touches_.reserve(8);
    list_.clear();
}

Director::~Director() {
    shutdown();
    // purge() leaves a fresh scheduler behind even after a shutdown, so there is still one
    // reference to give back.
    if (scheduler_) scheduler_->release();
}

void Director::set_scheduler(Scheduler* scheduler) {
    if (!scheduler) return;
    // Retained before the old one is released, so passing the current scheduler cannot destroy it
    // on the way.
    scheduler->retain();
    if (scheduler_ && scheduler_ != scheduler) {
        // Someone else may keep the old scheduler alive; without this it could go on updating the
        // same actions.
        scheduler_->unschedule_update(actions_owner());
        scheduler_->release();
    } else if (scheduler_ == scheduler) {
        scheduler_->release();  // the same one: keep a single reference
    }
    scheduler_ = scheduler;
    ActionManager* actions = actions_.get();
    // Actions run first in the frame, before every per-frame update.
    scheduler_->schedule_update(actions_owner(), INT_MIN, false,
                                [actions](float dt) { actions->update(dt); });
}

// --- starting and stopping ---------------------------------------------------------------

bool Director::start_window(const std::string& title, int width, int height, std::string& error) {
    if (started_) {
        error = "the director is already running";
        return false;
    }
    // Otherwise SDL may report the mouse as a finger as well, and one click would begin two
    // touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is one finger, handled below
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | kEventSubsystems) != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    if (width <= 0 || height <= 0) {
        // Portrait at the design's proportions, as tall as the display comfortably allows.
        SDL_Rect usable{0, 0, 800, 1000};
        // The preset 800 by 1000 serves when SDL cannot report the bounds.
        SDL_GetDisplayUsableBounds(0, &usable);
        // For a design of 640 by 960 on a usable area of 1920 by 1040, height is 936 and width
        // 624.
        height = std::max(400, static_cast<int>(usable.h * 0.9));
        width = static_cast<int>(height * design_.x / design_.y);
        // On a narrow display the width is the limit, and the height is worked out again from it
        // to keep the proportions.
        if (width > usable.w * 0.9) {
            width = static_cast<int>(usable.w * 0.9);
            height = static_cast<int>(width * design_.y / design_.x);
        }
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // Each failure below undoes the steps before it, so started_ stays false with nothing left
        // open and a start can be tried again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | kEventSubsystems);
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 300);
    SDL_Renderer* sdl =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the game still runs, drawn by the processor.
    if (!sdl) sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | kEventSubsystems);
        return false;
    }
    begin_run(sdl, false);
    return true;
}

// Draws into a surface in memory and leaves SDL's video subsystem alone, so no display is needed.
bool Director::start_headless(int width, int height, std::string& error) {
    if (started_) {
        error = "the director is already running";
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        error = "headless frame size out of range";
        return false;
    }
    if (SDL_InitSubSystem(kEventSubsystems) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // The renderer draws straight into surface_, so the surface has to outlive it; shutdown and
    // set_frame_size destroy them in that order.
    SDL_Renderer* sdl = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!sdl) {
        error = std::string("cannot create the headless renderer: ") + SDL_GetError();
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        SDL_QuitSubSystem(kEventSubsystems);
        return false;
    }
    begin_run(sdl, true);
    return true;
}

// The common end of both starts. window_ or surface_ must already be set, because compute_view
// measures whichever exists.
void Director::begin_run(SDL_Renderer* sdl, bool headless) {
    renderer_ = std::make_unique<Renderer>(sdl);
    headless_ = headless;
    started_ = true;
    ending_ = false;
    compute_view();
}

// Takes down what belongs to one run while the renderer is still there: touches first, then the
// running scene, the exit hooks, the scene references and lastly the dispatchers. Scenes are told
// to exit before their references go, so their callbacks still find the director's state.
void Director::purge() {
    touches_.cancel_all_touches();
    // Gives back the reference each touch was created with, after its listeners have heard of the
    // cancel.
    for (Touch* t : active_touches_) t->release();
    active_touches_.clear();
    mouse_down_ = false;
    for (bool& used : finger_used_) used = false;
    if (running_) {
        Scene* scene = running_;
        scene->on_exit_transition_did_start();
        scene->on_exit();
        scene->cleanup();
    }
    // The exit hooks may still reach the kept scenes (the stack holds them until after).
    std::vector<std::function<void()>> hooks;
    // Moved out before the calls: a hook that registers another would otherwise grow the vector
    // being walked.
    hooks.swap(exit_hooks_);
    for (auto& hook : hooks) hook();
    while (!exit_hooks_.empty()) {  // hooks registered by hooks
        hooks.clear();
        hooks.swap(exit_hooks_);
        for (auto& hook : hooks) hook();
    }
    // next_, running_ and the stack own separate references, so a scene that is both running and
    // on the stack is rightly released twice.
    if (next_) next_->release();
    next_ = nullptr;
    if (running_) running_->release();
    running_ = nullptr;
    for (Scene* s : stack_) s->release();
    stack_.clear();
    back_layers_.clear();
    // Objects handed to the pool go now, before the touch delegates, actions and scheduler entries
    // are cleared.
    AutoreleasePool::shared().drain();
    touches_.remove_all_delegates();
    actions_->remove_all_actions();
    scheduler_->unschedule_everything();
    // A fresh start gets the plain scheduler again (a replacement belongs to one run).
    auto* fresh = new Scheduler();
    // Also registers the actions again, this time with the new scheduler.
    set_scheduler(fresh);
    fresh->release();
    // The run may have stopped in the middle of a transition, with touches turned off.
    touches_.set_enabled(true);
}

void Director::shutdown() {
    // Makes a second call do nothing, so the destructor may follow a shutdown made by step_frame.
    if (!started_) return;
    purge();
    SDL_Renderer* sdl = renderer_ ? renderer_->sdl() : nullptr;
    if (sdl) {
        // Comes before the renderer is destroyed, because SDL frees a renderer's textures along
        // with it and pointers still held to them would dangle.
        release_gpu_resources(sdl);
        SDL_DestroyRenderer(sdl);
    }
    renderer_.reset();
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // Balances the extra video start in start_window; a headless run made none.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_QuitSubSystem(kEventSubsystems);
    started_ = false;
    ending_ = false;
    paused_ = false;
    frames_ = 0;
}

// --- geometry ----------------------------------------------------------------------------

void Director::set_design_resolution(float width, float height) {
    // compute_view divides by both sides, so zero or less is refused and the old design kept.
    if (width <= 0 || height <= 0) return;
    design_ = {width, height};
    compute_view();
}

void Director::compute_view() {
    // Before a start there is nothing to measure; the design size stands in, which gives a scale
    // of 1.
    int w = static_cast<int>(design_.x), h = static_cast<int>(design_.y);
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
        window_points_ = {static_cast<float>(w), static_cast<float>(h)};
    } else if (renderer_) {
        // The output is in pixels and the window size in window units. On a high-DPI display they
        // differ, and handle_event uses their ratio to place the mouse.
        SDL_GetRendererOutputSize(renderer_->sdl(), &w, &h);
        int ww = w, wh = h;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        window_points_ = {static_cast<float>(ww), static_cast<float>(wh)};
    }
    // At least one pixel a side keeps scale_ above zero, since it is a divisor below and in
    // pixel_to_design.
    frame_size_ = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
    // No border: cover the window, crop the overflow equally on both sides.
    scale_ = std::max(frame_size_.x / design_.x, frame_size_.y / design_.y);
    visible_size_ = {frame_size_.x / scale_, frame_size_.y / scale_};
    visible_origin_ = {(design_.x - visible_size_.x) / 2, (design_.y - visible_size_.y) / 2};
}

void Director::set_frame_size(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (window_) {
        SDL_SetWindowSize(window_, width, height);
    } else if (surface_ && renderer_) {
        // The new surface and renderer are both made before the old pair is touched, so a failure
        // leaves the current frame usable.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!sdl) {
            if (surface) SDL_FreeSurface(surface);
            return;
        }
        // Resources made for the old renderer cannot be used with the new one.
        release_gpu_resources(renderer_->sdl());
        SDL_DestroyRenderer(renderer_->sdl());
        SDL_FreeSurface(surface_);
        surface_ = surface;
        renderer_ = std::make_unique<Renderer>(sdl);
    }
    compute_view();
}

// Pixels count y downwards and design points upwards, hence the flip. With scale 2, origin (50, 0)
// and a frame 1920 high, pixel (0, 0) is design point (50, 960).
Vec2f Director::pixel_to_design(Vec2f pixel) const {
    return {pixel.x / scale_ + visible_origin_.x,
            (frame_size_.y - pixel.y) / scale_ + visible_origin_.y};
}

Vec2f Director::design_to_pixel(Vec2f design) const {
    return {(design.x - visible_origin_.x) * scale_,
            frame_size_.y - (design.y - visible_origin_.y) * scale_};
}

SDL_Renderer* Director::sdl_renderer() const {
    return renderer_ ? renderer_->sdl() : nullptr;
}

// --- scenes ------------------------------------------------------------------------------

void Director::run_with_scene(Scene* scene) {
    // Meant for the first scene; ignored once another is running or on the stack.
    if (!scene || running_ || !stack_.empty()) return;
    push_scene(scene);
}

// Queues the scene: the stack and next_ each take a reference, and the current scene runs on until
// step_frame makes the switch.
void Director::push_scene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    stack_.push_back(scene);
    retain_assign(next_, scene);
    // The scene underneath may come back, so it exits without cleanup.
    send_cleanup_ = false;
}

void Director::replace_scene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        run_with_scene(scene);
        return;
    }
    // Retained first, so replacing the top scene with itself does not destroy it.
    scene->retain();
    stack_.back()->release();
    stack_.back() = scene;
    retain_assign(next_, scene);
    // The outgoing scene has left the stack, so it is cleaned up as well as exited.
    send_cleanup_ = true;
}

void Director::pop_scene() {
    if (stack_.empty()) return;
    stack_.back()->release();
    stack_.pop_back();
    if (stack_.empty()) {
        // Popping the last scene ends the run. That scene stays in running_ until purge() sends it
        // its exit calls.
        end();
        return;
    }
    retain_assign(next_, stack_.back());
    send_cleanup_ = true;
}

void Director::pop_to_root_scene() {
    if (stack_.size() <= 1) return;
    while (stack_.size() > 1) {
        stack_.back()->release();
        stack_.pop_back();
    }
    // However many scenes were dropped, there is one switch, straight from the running scene to
    // the root.
    retain_assign(next_, stack_.back());
    send_cleanup_ = true;
}

void Director::set_next_scene() {
    Scene* next = next_;
    // Cleared before any scene callback runs, so a scene queued from on_exit or on_enter survives
    // and is taken up in the next frame.
    next_ = nullptr;  // its reference moves to running_
    const bool next_is_transition = dynamic_cast<TransitionScene*>(next) != nullptr;
    Scene* old = running_;
    // A transition takes the outgoing scene's exit upon itself.
    if (old && old != next && !next_is_transition) {
        old->on_exit_transition_did_start();
        old->on_exit();
        // True after a replace or pop, false after a push, whose covered scene keeps its state.
        if (send_cleanup_) old->cleanup();
    }
    running_ = next;
    // Released after running_ has changed, so a destructor that runs here no longer finds the old
    // scene current. If both are the same scene, this drops the surplus reference.
    if (old) old->release();
    // The incoming scene of a finished transition is already running.
    if (running_ && !running_->is_running()) {
        running_->on_enter();
        // No transition is animating this entry, so it counts as finished at once.
        running_->on_enter_transition_did_finish();
    }
}

// --- the loop ----------------------------------------------------------------------------

void Director::set_animation_interval(double seconds) {
    // Values outside the open range from 0 to 1 second are ignored, and the previous interval
    // stays.
    if (seconds > 0 && seconds < 1) interval_ = seconds;
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}
void Director::end() {
    // Just a flag, so a scene can call this from its own callback without being destroyed during
    // the call; step_frame shuts down once the frame is done.
    ending_ = true;
}

// One frame in a fixed order: input, updates, HTTP answers, scene switch, drawing, pool drain.
// Tests and main_loop can both drive it, and it does nothing while the director is stopped.
void Director::step_frame(float dt) {
    if (!started_) return;
    // A headless run leaves SDL's queue alone; its touches come through the inject calls.
    if (!headless_) pump_events();
    // A negative step counts as zero, so time does not run backwards for the scheduler.
    last_dt_ = std::max(0.0f, dt);
    // Pausing stops the updates and actions alone; answers, scene switches and drawing go on.
    if (!paused_ && !ending_) scheduler_->update(last_dt_);
    // Answers from the HTTP worker are handed over here, on the main thread.
    HttpClient::shared().dispatch();
    // Switching here keeps a scene from being swapped out halfway through the scheduler's updates,
    // and the new one is drawn in this same frame.
    if (next_) set_next_scene();
    if (display_stats_ && last_dt_ > 0) {
        stats_accum_ += last_dt_;
        ++stats_frames_;
        // Averages over at least half a second to steady the number: 30 frames in 0.5 s show as
        // 60.0.
        if (stats_accum_ >= 0.5f) {
            stats_fps_ = stats_frames_ / stats_accum_;
            stats_accum_ = 0;
            stats_frames_ = 0;
        }
    }
    draw_frame();
    if (renderer_) SDL_RenderPresent(renderer_->sdl());
    // Autoreleased objects last until here, so those made during the update can still be drawn.
    AutoreleasePool::shared().drain();
    ++frames_;
    // Comes last because it destroys the renderer and the scenes used above.
    if (ending_) shutdown();
}

DrawList* Director::set_current_draw_list(DrawList* list) {
    DrawList* previous = current_list_;
    // Null selects the director's own list, so there is a list to draw into either way.
    current_list_ = list ? list : &list_;
    return previous;
}

void Director::draw_frame() {
    // The list in use is remembered and put back below, so a redraw asked for while another list
    // is being filled does not divert the rest of that drawing.
    DrawList* previous = set_current_draw_list(&list_);
    list_.clear();
    if (running_) running_->visit(list_, Affine{});
    if (display_stats_) draw_stats();
    set_current_draw_list(previous);
    if (!renderer_) return;
    renderer_->clear({0, 0, 0, 255});
    ViewTransform view;
    view.scale = scale_;
    view.origin = visible_origin_;
    view.pixel_height = frame_size_.y;
    renderer_->render(list_, view);
}

void Director::redraw() {
    // Repeats the picture without advancing time, switching scenes or draining the pool.
    if (!started_) return;
    draw_frame();
    if (renderer_) SDL_RenderPresent(renderer_->sdl());
}

void Director::main_loop() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    while (started_) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const double elapsed = (now - last) / freq;
        if (elapsed < interval_) {
            const double wait_ms = (interval_ - elapsed) * 1000.0;
            // Sleeps whole milliseconds, then measures again. With less than one left the loop
            // spins, which is finer than SDL_Delay can manage.
            if (wait_ms >= 1.0) SDL_Delay(static_cast<Uint32>(wait_ms));
            continue;
        }
        // Counts from now, not from the missed deadline: after a stall there is one step with the
        // whole elapsed time and no burst of catch-up frames.
        last = now;
        step_frame(static_cast<float>(elapsed));
    }
}

// A tiny 3 x 5 digit font drawn with colour quads: the frame-rate counter needs no assets.
void Director::draw_stats() {
    static const uint16_t kGlyphs[11] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF,
                                         0x79EF, 0x7249, 0x7BEF, 0x7BCF, 0x0002};
    char text[32];
    // The second number is the quads in the list, two triangles each, taken before the counter
    // adds its own.
    std::snprintf(text, sizeof text, "%.1f %d", static_cast<double>(stats_fps_),
                  static_cast<int>(list_.triangle_count() / 2));
    const float cell = 6;
    const float x0 = visible_origin_.x + 8, y0 = visible_origin_.y + 8;
    // A clip left by the scene would otherwise cut the counter off.
    list_.clear_clip();
    list_.add_color_rect(Affine{1, 0, 0, 1, x0 - 4, y0 - 4},
                         {static_cast<float>(std::strlen(text)) * cell * 4 + 4, cell * 5 + 8},
                         {0, 0, 0, 160});
    float x = x0;
    // Each character takes four cells, three for the glyph and one for the gap, so 24 points.
    for (const char* p = text; *p; ++p, x += cell * 4) {
        int g = -1;
        if (*p >= '0' && *p <= '9')
            g = *p - '0';
        else if (*p == '.')
            g = 10;
        // A character without a glyph, such as the space, still moves x on.
        if (g < 0) continue;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // Bit 14 is the top-left cell, rows top to bottom.
                if (!(kGlyphs[g] >> (14 - (row * 3 + col)) & 1)) continue;
                // y points up, so row 0 is placed four cells above the base line.
                Affine at{1, 0, 0, 1, x + col * cell, y0 + (4 - row) * cell};
                list_.add_color_rect(at, {cell, cell}, {255, 255, 255, 230});
            }
    }
}

// --- back key and hooks ------------------------------------------------------------------

void Director::add_back_key_layer(Layer* layer) {
    // A layer is listed once, so one key press reaches it once. The list does not retain it, so it
    // must be removed before it is destroyed.
    if (layer && std::find(back_layers_.begin(), back_layers_.end(), layer) == back_layers_.end())
        back_layers_.push_back(layer);
}

void Director::remove_back_key_layer(Layer* layer) {
    std::erase(back_layers_, layer);
}

void Director::dispatch_back_key() {
    if (!touches_.is_enabled()) return;  // not during a transition
    // A handler may add, remove or destroy layers. The copy keeps the loop valid, the retains keep
    // the layers alive, and the lookup skips those removed by an earlier handler.
    std::vector<Layer*> layers = back_layers_;
    for (Layer* l : layers) l->retain();
    for (Layer* l : layers)
        if (std::find(back_layers_.begin(), back_layers_.end(), l) != back_layers_.end())
            l->back_key_clicked();
    for (Layer* l : layers) l->release();
}

void Director::add_exit_hook(std::function<void()> hook) {
    // Calling an empty std::function would throw during purge().
    if (hook) exit_hooks_.push_back(std::move(hook));
}

// --- input -------------------------------------------------------------------------------

Touch* Director::find_touch(int id) {
    for (Touch* t : active_touches_)
        if (t->id() == id) return t;
    return nullptr;
}

void Director::inject_touch_began(int id, Vec2f design) {
    if (find_touch(id)) inject_touch_cancelled(id);  // a lost release: end the old touch first
    auto* touch = new Touch(id, design);
    // The list owns the touch's first reference until finish_touch or purge() gives it back.
    active_touches_.push_back(touch);
    touches_.touch_began(touch);
}

void Director::inject_touch_moved(int id, Vec2f design) {
    Touch* touch = find_touch(id);
    if (!touch) return;
    touch->move_to(design);
    touches_.touch_moved(touch);
}

void Director::finish_touch(int id, bool cancelled, Vec2f design, bool has_location) {
    Touch* touch = find_touch(id);
    if (!touch) return;
    if (has_location) touch->move_to(design);
    // Taken off the list before the listeners are told, so a handler that begins a touch with the
    // same id starts afresh. The reference is kept until they return.
    std::erase(active_touches_, touch);
    if (cancelled)
        touches_.touch_cancelled(touch);
    else
        touches_.touch_ended(touch);
    touch->release();
}

void Director::inject_touch_ended(int id, Vec2f design) {
    finish_touch(id, false, design, true);
}
void Director::inject_touch_cancelled(int id) {
    // A cancel has no position of its own, so the touch stays where it last was.
    finish_touch(id, true, {}, false);
}

void Director::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

// Maps SDL's arbitrary finger ids to small slot numbers. Callers add 1 to make the touch id,
// because 0 belongs to the mouse. With create false, an unknown finger gives -1.
int Director::finger_slot(int64_t finger, bool create) {
    for (int i = 0; i < kFingerSlots; ++i)
        if (finger_used_[i] && fingers_[i] == finger) return i;
    if (!create) return -1;
    for (int i = 0; i < kFingerSlots; ++i)
        if (!finger_used_[i]) {
            finger_used_[i] = true;
            fingers_[i] = finger;
            return i;
        }
    return -1;  // more fingers than slots: the extra ones are ignored
}

void Director::handle_event(const SDL_Event& event) {
    // Mouse positions are in window units; the drawable may have more pixels (high DPI).
    const float px_per_unit_x = frame_size_.x / std::max(1.0f, window_points_.x);
    const float px_per_unit_y = frame_size_.y / std::max(1.0f, window_points_.y);
    auto mouse_point = [&](int x, int y) {
        return pixel_to_design({x * px_per_unit_x, y * px_per_unit_y});
    };
    // SDL gives finger positions as fractions of the window: 0.5 across a frame 1080 pixels wide
    // is pixel 540.
    auto finger_point = [&](float x, float y) {
        return pixel_to_design({x * frame_size_.x, y * frame_size_.y});
    };
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            end();
            break;
        // Phones tell the app itself; desktops only move the window's focus (below).
        case SDL_APP_DIDENTERBACKGROUND:
            if (hooks_) hooks_->did_enter_background();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            if (hooks_) hooks_->will_enter_foreground();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Refreshes the scale before later events in the queue are converted to design
                    // points.
                    compute_view();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (hooks_) hooks_->did_enter_background();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (hooks_) hooks_->will_enter_foreground();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports fingers as a mouse under this id; they already arrive as finger
            // events and would count twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            mouse_down_ = true;
            inject_touch_began(0, mouse_point(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Movement matters as a drag, so it is dropped unless a press was seen first.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            inject_touch_moved(0, mouse_point(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouse_down_)
                break;
            mouse_down_ = false;
            inject_touch_ended(0, mouse_point(event.button.x, event.button.y));
            break;
        case SDL_FINGERDOWN: {
            const int slot = finger_slot(event.tfinger.fingerId, true);
            if (slot >= 0)
                inject_touch_began(1 + slot, finger_point(event.tfinger.x, event.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            const int slot = finger_slot(event.tfinger.fingerId, false);
            if (slot >= 0)
                inject_touch_moved(1 + slot, finger_point(event.tfinger.x, event.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            const int slot = finger_slot(event.tfinger.fingerId, false);
            if (slot < 0) break;
            // Frees the slot for another finger; its number still names the touch being ended on
            // the next line.
            finger_used_[slot] = false;
            inject_touch_ended(1 + slot, finger_point(event.tfinger.x, event.tfinger.y));
            break;
        }
        case SDL_KEYDOWN:
            // Holding the key down counts as one press.
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                dispatch_back_key();
            break;
        default:
            break;
    }
}

// --- pictures ----------------------------------------------------------------------------

bool Director::capture_frame(Image& out, std::string& error) {
    if (!started_ || !renderer_) {
        error = "no frame to capture: the director is not running";
        return false;
    }
    // Draw the current scene again without presenting, then read the pixels back.
    draw_frame();
    const int w = static_cast<int>(frame_size_.x), h = static_cast<int>(frame_size_.y);
    // Gives the image its memory first, since SDL writes straight into it, four bytes a pixel.
    out.resize(w, h);
    if (SDL_RenderReadPixels(renderer_->sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                             w * 4) != 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        // A failed read may have filled part of the image, so the caller gets an empty one.
        out = Image{};
        return false;
    }
    return true;
}

}  // namespace engine
