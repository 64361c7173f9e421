#include "platform/engine/scene/director.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/net/http.h"
#include "platform/engine/render/digit_font.h"
#include "platform/engine/render/render_choice.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/soft_renderer.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/render/texture.h"
#include "platform/engine/render/window_pixels.h"
#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/frame_loop.h"
#include "platform/engine/scene/render_texture.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scheduler.h"
#include "platform/engine/scene/transition.h"

namespace engine {

namespace {
// The scheduler entry that runs the actions belongs to this object.
Ref* actions_owner() {
    static Ref* owner = new Ref();
    return owner;
}

constexpr Uint32 kEventSubsystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;
}  // namespace

Director& Director::shared() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director() {
    actions_ = std::make_unique<ActionManager>();
    set_scheduler(RefPtr<Scheduler>::adopt(new Scheduler()));
    active_touches_.reserve(8);
    list_.clear();
}

Director::~Director() {
    shutdown();
}

void Director::set_scheduler(Scheduler* scheduler) {
    if (!scheduler) return;
    if (scheduler_ && scheduler_ != scheduler) scheduler_->unschedule_update(actions_owner());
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
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is one finger, handled below
    // SDL 2 takes X11 first where a Wayland desktop runs X programs too, and its X11 windows
    // have a pixel a point: on a desktop scaled above 1 the compositor would blow the game up.
    // Wayland first there; SDL_VIDEODRIVER, when set, still decides.
    if (const char* wayland = SDL_getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
#if !defined(__EMSCRIPTEN__)
    // The game reads no typed text, so the compose table of the player's locale, which X's
    // input method reads and parses as the video starts (a fifth of the whole start-up in a
    // UTF-8 locale), is of no use to it: an empty one is read instead. Only while the video
    // starts, so that the programs the game opens (a web browser) still get the player's.
    const bool own_compose = !std::getenv("XCOMPOSEFILE");
    if (own_compose) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    const int video = SDL_InitSubSystem(SDL_INIT_VIDEO | kEventSubsystems);
#if !defined(__EMSCRIPTEN__)
    if (own_compose) ::unsetenv("XCOMPOSEFILE");
#endif
    if (video != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    if (width <= 0 || height <= 0) {
        // Portrait at the design's proportions, as tall as the display comfortably allows.
        SDL_Rect usable{0, 0, 800, 1000};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::max(400, static_cast<int>(usable.h * 0.9));
        width = static_cast<int>(height * design_.x / design_.y);
        if (width > usable.w * 0.9) {
            width = static_cast<int>(usable.w * 0.9);
            height = static_cast<int>(width * design_.y / design_.x);
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (renderer_preference_ != "software" && host_has_gl_surface()) flags |= SDL_WINDOW_OPENGL;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | kEventSubsystems);
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 300);
    RendererChoice choice = choose_renderer(window_, renderer_preference_);
    if (!choice.sdl) {
        error = choice.error;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | kEventSubsystems);
        return false;
    }
    renderer_name_ = choice.name;
    renderer_reason_ = choice.why;
    begin_run(choice.sdl, false, choice.soft);
    // Controllers start with the first frame, so opening them does not hold up what start-up
    // does to the new window (its icon, full screen).
    controllers_pending_ = true;
    return true;
}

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
    // 0xAARRGGBB words: what our rasteriser draws.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!sdl) {
        error = std::string("cannot create the headless renderer: ") + SDL_GetError();
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        SDL_QuitSubSystem(kEventSubsystems);
        return false;
    }
    renderer_name_ = "software";
    renderer_reason_ = "headless";
    begin_run(sdl, true, true);
    return true;
}

void Director::begin_run(SDL_Renderer* sdl, bool headless, bool soft) {
    renderer_ = std::make_unique<Renderer>(sdl);
    if (soft) soft_ = std::make_unique<SoftRenderer>();
    Texture::set_soft_layout(soft);
    if (!soft && !headless && host_keeps_drawn_pixels()) {
        gpu_changes_ = std::make_unique<SoftRenderer>();
        // It only finds what changed; the GPU draws every sprite at its size itself.
        gpu_changes_->set_scaled_copies(false);
    }
    present_all_ = true;
    headless_ = headless;
    started_ = true;
    ending_ = false;
    compute_view();
}

void Director::purge() {
    touches_.cancel_all_touches();
    active_touches_.clear();
    mouse_down_ = false;
    for (bool& used : finger_used_) used = false;
    if (running_) {
        Scene* scene = running_;
        scene->on_exit_transition_did_start();
        scene->on_exit();
        scene->cleanup();
    }
    set_overlay(nullptr);
    key_capture_ = nullptr;
    // The exit hooks may still reach the kept scenes (the stack holds them until after).
    std::vector<std::function<void()>> hooks;
    hooks.swap(exit_hooks_);
    for (auto& hook : hooks) hook();
    while (!exit_hooks_.empty()) {  // hooks registered by hooks
        hooks.clear();
        hooks.swap(exit_hooks_);
        for (auto& hook : hooks) hook();
    }
    next_ = nullptr;
    running_ = nullptr;
    stack_.clear();
    back_layers_.clear();
    key_layers_.clear();
    keys_down_.clear();
    AutoreleasePool::shared().drain();
    touches_.remove_all_delegates();
    actions_->remove_all_actions();
    scheduler_->unschedule_everything();
    // A fresh start gets the plain scheduler again (a replacement belongs to one run).
    set_scheduler(RefPtr<Scheduler>::adopt(new Scheduler()));
    touches_.set_enabled(true);
}

void Director::shutdown() {
    if (!started_) return;
    purge();
    SDL_Renderer* sdl = renderer_ ? renderer_->sdl() : nullptr;
    if (sdl) {
        release_gpu_resources(sdl);
        SDL_DestroyRenderer(sdl);
    }
    renderer_.reset();
    soft_.reset();
    gpu_changes_.reset();
    soft_buffer_ = {};
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    gamepads_.stop();
    controllers_pending_ = false;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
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
    if (width <= 0 || height <= 0) return;
    design_ = {width, height};
    compute_view();
}

void Director::set_widest_shape(float width_over_height) {
    widest_ = width_over_height > 0 ? width_over_height : 0;
    refresh_view();
}

SDL_Rect Director::game_column() const {
    return {bar_width_, bar_height_, static_cast<int>(frame_size_.x),
            static_cast<int>(frame_size_.y)};
}

void Director::hold_view(const void* holder, Vec2f visible_size, Vec2f visible_origin) {
    if (!holder || visible_size.x <= 0 || visible_size.y <= 0) return;
    view_holder_ = holder;
    held_size_ = visible_size;
    held_origin_ = visible_origin;
    view_policy_changed_ = true;
}

void Director::release_view(const void* holder) {
    if (!holder || holder != view_holder_) return;
    view_holder_ = nullptr;
    view_policy_changed_ = true;
}

Director::ViewChange Director::compute_view() {
    const Vec2f old_drawable = drawable_size_, old_frame = frame_size_;
    const Vec2f old_visible = visible_size_, old_origin = visible_origin_;
    int w = static_cast<int>(design_.x), h = static_cast<int>(design_.y);
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
        window_points_ = {static_cast<float>(w), static_cast<float>(h)};
    } else if (renderer_) {
        SDL_GetRendererOutputSize(renderer_->sdl(), &w, &h);
        int ww = w, wh = h;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        window_points_ = {static_cast<float>(ww), static_cast<float>(wh)};
    }
    w = std::max(1, w);
    h = std::max(1, h);
    drawable_size_ = {static_cast<float>(w), static_cast<float>(h)};
    bar_width_ = bar_height_ = 0;
    if (view_holder_) {
        // A held view keeps its part of the design area, scaled to fit the drawable whole and
        // centred, with black where the shapes differ.
        const float fit = std::min(w / held_size_.x, h / held_size_.y);
        const int fw = std::clamp(static_cast<int>(std::lround(held_size_.x * fit)), 1, w);
        const int fh = std::clamp(static_cast<int>(std::lround(held_size_.y * fit)), 1, h);
        bar_width_ = (w - fw) / 2;
        bar_height_ = (h - fh) / 2;
        frame_size_ = {static_cast<float>(fw), static_cast<float>(fh)};
        scale_ = fit;
        visible_size_ = held_size_;
        visible_origin_ = held_origin_;
    } else {
        // Wider than the widest shape the game is made for: it gets a centred column of that
        // shape, and what is left over on each side stays black.
        if (widest_ > 0 && w > h * widest_) {
            const int column = std::max(1, static_cast<int>(std::lround(h * widest_)));
            bar_width_ = (w - column) / 2;
            w = column;
        }
        frame_size_ = {static_cast<float>(w), static_cast<float>(h)};
        // No border: cover the window, crop the overflow equally on both sides.
        scale_ = std::max(frame_size_.x / design_.x, frame_size_.y / design_.y);
        visible_size_ = {frame_size_.x / scale_, frame_size_.y / scale_};
        visible_origin_ = {(design_.x - visible_size_.x) / 2, (design_.y - visible_size_.y) / 2};
    }
    bars_dirty_ = bar_width_ > 0 || bar_height_ > 0;
    const Vec2f old_safe = safe_size_, old_safe_origin = safe_origin_;
    compute_safe_area();
    ViewChange change;
    change.drawable = drawable_size_ != old_drawable || frame_size_ != old_frame;
    change.layout = visible_size_ != old_visible || visible_origin_ != old_origin ||
                    safe_size_ != old_safe || safe_origin_ != old_safe_origin;
    return change;
}

void Director::compute_safe_area() {
    // Window units -> pixels of the game's frame -> design points; a bar beside the game
    // already keeps its part of an inset clear.
    const float px_x = drawable_size_.x / std::max(1.0f, window_points_.x);
    const float px_y = drawable_size_.y / std::max(1.0f, window_points_.y);
    const float bar_x = static_cast<float>(bar_width_), bar_y = static_cast<float>(bar_height_);
    const float top = std::max(0.0f, insets_[0] * px_y - bar_y) / scale_;
    const float right = std::max(0.0f, insets_[1] * px_x - bar_x) / scale_;
    const float bottom = std::max(0.0f, insets_[2] * px_y - bar_y) / scale_;
    const float left = std::max(0.0f, insets_[3] * px_x - bar_x) / scale_;
    safe_size_ = visible_size_;
    safe_origin_ = visible_origin_;
    // No system covers most of a screen: insets that would leave less than half of it are
    // taken for a mistake and ignored.
    if (left + right <= visible_size_.x / 2 && top + bottom <= visible_size_.y / 2) {
        safe_size_ = {visible_size_.x - left - right, visible_size_.y - top - bottom};
        safe_origin_ = {visible_origin_.x + left, visible_origin_.y + bottom};
    }
}

void Director::set_safe_insets(float top, float right, float bottom, float left) {
    const float given[4] = {top, right, bottom, left};
    for (int i = 0; i < 4; ++i) insets_[i] = std::isfinite(given[i]) && given[i] > 0 ? given[i] : 0;
    refresh_view();
}

void Director::refresh_view() {
    view_policy_changed_ = false;
    const ViewChange change = compute_view();
    if (!started_) return;
    if (change.drawable && observer_)
        observer_->frame_resized(static_cast<int>(drawable_size_.x),
                                 static_cast<int>(drawable_size_.y));
    // Only a new visible area asks for new layouts; a window that grew or shrank at the same
    // shape (or around a held view) shows the same layout at another scale.
    if (!change.layout) return;
    ++view_generation_;
    if (hooks_) hooks_->view_did_change();
}

void Director::set_frame_size(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (window_) {
        SDL_SetWindowSize(window_, width, height);
    } else if (surface_ && renderer_) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!sdl) {
            if (surface) SDL_FreeSurface(surface);
            return;
        }
        release_gpu_resources(renderer_->sdl());
        SDL_DestroyRenderer(renderer_->sdl());
        SDL_FreeSurface(surface_);
        surface_ = surface;
        renderer_ = std::make_unique<Renderer>(sdl);
        redraw_all();
    }
    refresh_view();
}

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
    if (!scene || running_ || !stack_.empty()) return;
    push_scene(scene);
}

void Director::push_scene(Scene* scene) {
    if (!scene) return;
    stack_.emplace_back(scene);
    next_ = scene;
    send_cleanup_ = false;
}

void Director::replace_scene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        run_with_scene(scene);
        return;
    }
    stack_.back() = scene;
    next_ = scene;
    send_cleanup_ = true;
}

void Director::pop_scene() {
    if (stack_.empty()) return;
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    next_ = stack_.back();
    send_cleanup_ = true;
}

void Director::pop_to_root_scene() {
    if (stack_.size() <= 1) return;
    stack_.resize(1);
    next_ = stack_.back();
    send_cleanup_ = true;
}

void Director::set_next_scene() {
    RefPtr<Scene> next = std::move(next_);  // its reference moves to running_
    const bool next_is_transition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
    RefPtr<Scene> old = running_;
    // A transition takes the outgoing scene's exit upon itself.
    if (old && old != next && !next_is_transition) {
        old->on_exit_transition_did_start();
        old->on_exit();
        if (send_cleanup_) old->cleanup();
    }
    running_ = std::move(next);
    old = nullptr;
    // The incoming scene of a finished transition is already running.
    if (running_ && !running_->is_running()) {
        running_->on_enter();
        running_->on_enter_transition_did_finish();
    }
}

// --- the loop ----------------------------------------------------------------------------

void Director::set_animation_interval(double seconds) {
    if (seconds > 0 && seconds < 1) interval_ = seconds;
}

void Director::set_overlay(Node* node) {
    if (node == overlay_) return;
    RefPtr<Node> old = std::move(overlay_);
    overlay_ = node;
    if (old && old->is_running()) {
        old->on_exit();
        old->cleanup();
    }
    if (overlay_ && !overlay_->is_running()) overlay_->on_enter();
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}
void Director::end() {
    ending_ = true;
}

void Director::step_frame(float dt) {
    if (!started_) return;
    if (!headless_) {
        if (controllers_pending_) {
            controllers_pending_ = false;
            // Without the game-controller layer the game still plays with keys and the mouse.
            start_game_controllers();
        }
        if (!host_holds_input()) pump_events();
        // A drawable can change size without a size event of its own (a move to a display of
        // another density, some full-screen switches); asking costs next to nothing.
        refresh_view();
    } else if (view_policy_changed_) {
        refresh_view();
    }
    last_dt_ = std::max(0.0f, dt);
    if (!paused_ && !ending_) scheduler_->update(last_dt_);
    // Answers from the HTTP worker are handed over here, on the main thread.
    HttpClient::shared().dispatch();
    const bool new_scene = next_ != nullptr;
    if (new_scene) set_next_scene();
    if (display_stats_ && last_dt_ > 0) {
        stats_accum_ += last_dt_;
        ++stats_frames_;
        if (stats_accum_ >= 0.5f) {
            stats_fps_ = stats_frames_ / stats_accum_;
            stats_accum_ = 0;
            stats_frames_ = 0;
        }
    }
    draw_frame();
    present();
    AutoreleasePool::shared().drain();
    // A screen is gone for good once the scene after it (not a transition between the two)
    // has drawn its first frame and the pool has let go of the old one: the pictures of the
    // screen that nothing shows any more give their memory back, now, not on a timer.
    if (new_scene && !dynamic_cast<TransitionScene*>(running_.get()))
        SpriteFrameCache::shared().release_pixels_of_unused_sheets();
    ++frames_;
    if (ending_) shutdown();
}

DrawList* Director::set_current_draw_list(DrawList* list) {
    DrawList* previous = current_list_;
    current_list_ = list ? list : &list_;
    return previous;
}

void Director::draw_frame() {
    DrawList* previous = set_current_draw_list(&list_);
    list_.clear();
    if (running_) running_->visit(list_, Affine{});
    if (overlay_) overlay_->visit(list_, Affine{});
    if (display_stats_) draw_stats();
    set_current_draw_list(previous);
    if (!renderer_) return;
    ViewTransform view;
    view.scale = scale_;
    view.origin = visible_origin_;
    view.pixel_height = frame_size_.y;
    if (soft_) {
        draw_soft(view);
        return;
    }
    if (gpu_changes_) {
        draw_gpu_changes(view);
        return;
    }
    // The bars beside a narrower game column are cleared with the rest; the game draws in the
    // column through a viewport.
    SDL_Renderer* sdl = renderer_->sdl();
    renderer_->clear({0, 0, 0, 255});
    const bool bars = bar_width_ > 0 || bar_height_ > 0;
    if (bars) {
        const SDL_Rect column = game_column();
        SDL_RenderSetViewport(sdl, &column);
    }
    renderer_->render(list_, view);
    if (bars) SDL_RenderSetViewport(sdl, nullptr);
    changed_pixels_ = static_cast<size_t>(frame_size_.x) * static_cast<size_t>(frame_size_.y);
}

bool Director::set_span_kernels(const SpanKernels& kernels) {
    if (!soft_) return false;
    soft_->set_kernels(kernels);
    return true;
}

void Director::redraw_all() {
    if (soft_) soft_->invalidate();
    if (gpu_changes_) gpu_changes_->invalidate();
    present_all_ = true;
}

void Director::draw_gpu_changes(const ViewTransform& view) {
    const SDL_Rect column = game_column();
    if (present_all_) gpu_changes_->invalidate();
    present_all_ = false;
    gpu_changes_->find_changed(list_, view, column.w, column.h, changed_);
    changed_pixels_ = 0;
    gpu_drew_ = !changed_.empty();
    if (!gpu_drew_) return;  // the same frame as the last: the canvas still shows it
    SDL_Renderer* sdl = renderer_->sdl();
    const bool whole = changed_.size() == 1 && changed_[0].x0 == 0 && changed_[0].y0 == 0 &&
                       changed_[0].x1 == column.w && changed_[0].y1 == column.h;
    if (whole) {
        // Everything: the bars too, which a new size may have uncovered.
        renderer_->clear({0, 0, 0, 255});
        SDL_RenderSetViewport(sdl, &column);
        renderer_->render(list_, view);
        SDL_RenderSetViewport(sdl, nullptr);
        changed_pixels_ = static_cast<size_t>(column.w) * static_cast<size_t>(column.h);
        return;
    }
    // Each changed rectangle cleared and drawn again, everything else cut away. Past a few
    // rectangles one around them all costs less than drawing the list that often.
    constexpr size_t kMostPasses = 6;
    if (changed_.size() > kMostPasses) {
        PixelRect all = changed_[0];
        for (const PixelRect& r : changed_)
            all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1),
                   std::max(all.y1, r.y1)};
        changed_.assign(1, all);
    }
    SDL_RenderSetViewport(sdl, &column);
    for (const PixelRect& r : changed_) {
        const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        SDL_RenderSetClipRect(sdl, &clip);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderFillRect(sdl, &clip);
        renderer_->render(list_, view, &clip);
        changed_pixels_ += static_cast<size_t>(clip.w) * static_cast<size_t>(clip.h);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderSetViewport(sdl, nullptr);
}

void Director::draw_soft(const ViewTransform& view) {
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : surface_;
    changed_.clear();
    changed_pixels_ = 0;
    if (!surface || surface->format->BytesPerPixel != 4) return;
    const Uint32 format = surface->format->format;
    // Drawn in place where the window's pixels are our words (X servers give XRGB8888),
    // otherwise in a buffer of ours, converted where it changed.
    const bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // The game's column of the surface (all of it unless there are bars beside it).
    const SDL_Rect column = game_column();
    if (column.x + column.w > surface->w || column.y + column.h > surface->h) {
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return;  // the surface has not caught up with a new size yet
    }
    if (bars_dirty_) {
        bars_dirty_ = false;
        present_all_ = true;
        const SDL_Rect bars[4] = {
            {0, 0, column.x, surface->h},
            {column.x + column.w, 0, surface->w - column.x - column.w, surface->h},
            {column.x, 0, column.w, column.y},
            {column.x, column.y + column.h, column.w, surface->h - column.y - column.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    PixelTarget target;
    target.width = column.w;
    target.height = column.h;
    if (direct) {
        target.pitch = surface->pitch / 4;
        target.pixels = static_cast<uint32_t*>(surface->pixels) +
                        static_cast<size_t>(column.y) * target.pitch + column.x;
    } else {
        soft_buffer_.resize(static_cast<size_t>(surface->w) * surface->h);
        target.pitch = surface->w;
        target.pixels =
            soft_buffer_.data() + static_cast<size_t>(column.y) * target.pitch + column.x;
    }
    soft_->render(list_, view, target, changed_);
    for (const PixelRect& r : changed_) {
        changed_pixels_ += static_cast<size_t>(r.x1 - r.x0) * (r.y1 - r.y0);
        if (direct) continue;
        auto* dst = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<size_t>(r.y0 + column.y) * surface->pitch +
                    static_cast<size_t>(r.x0 + column.x) * 4;
        SDL_ConvertPixels(r.x1 - r.x0, r.y1 - r.y0, SDL_PIXELFORMAT_ARGB8888,
                          target.pixels + static_cast<size_t>(r.y0) * target.pitch + r.x0,
                          target.pitch * 4, format, dst, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void Director::present() {
    if (!renderer_) return;
    if (!soft_) {
        if (gpu_changes_ && !gpu_drew_) return;  // nothing new to show
        SDL_RenderPresent(renderer_->sdl());
        return;
    }
    if (!window_) return;  // headless: the surface is the picture
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_);
        surface && fit_window_pixels(surface->w, surface->h))
        present_all_ = true;
    if (present_all_) {
        SDL_UpdateWindowSurface(window_);
        present_all_ = false;
        return;
    }
    if (changed_.empty()) return;  // the same frame as the last: nothing to show again
    std::vector<SDL_Rect>& rects = present_rects_;
    rects.clear();
    for (const PixelRect& r : changed_)
        rects.push_back({r.x0 + bar_width_, r.y0 + bar_height_, r.x1 - r.x0, r.y1 - r.y0});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void Director::redraw() {
    if (!started_) return;
    redraw_all();
    draw_frame();
    present();
}

void Director::main_loop() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    while (started_) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const double elapsed = (now - last) / freq;
        if (elapsed < interval_) {
            const double wait_ms = (interval_ - elapsed) * 1000.0;
            if (wait_ms >= 1.0) SDL_Delay(static_cast<Uint32>(wait_ms));
            continue;
        }
        last = now;
        step_frame(static_cast<float>(elapsed));
    }
}

// The frame rate and the number of quads drawn, in the lower-left corner.
void Director::draw_stats() {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %d", static_cast<double>(stats_fps_),
                  static_cast<int>(list_.triangle_count() / 2));
    const float cell = 6;
    const float x0 = visible_origin_.x + 8, y0 = visible_origin_.y + 8;
    list_.clear_clip();
    list_.add_color_rect(Affine{1, 0, 0, 1, x0 - 4, y0 - 4},
                         {digit_text_width(text, cell) + 4, cell * 5 + 8}, {0, 0, 0, 160});
    add_digit_text(list_, {x0, y0}, cell, text, {255, 255, 255, 230});
}

// --- back key and hooks ------------------------------------------------------------------

void Director::add_back_key_layer(Layer* layer) {
    if (layer && std::find(back_layers_.begin(), back_layers_.end(), layer) == back_layers_.end())
        back_layers_.push_back(layer);
}

void Director::remove_back_key_layer(Layer* layer) {
    std::erase(back_layers_, layer);
}

void Director::dispatch_back_key() {
    if (observer_) observer_->back_key();
    if (!touches_.is_enabled()) return;  // not during a transition
    if (key_capture_) {
        RefPtr<Layer> capture(key_capture_);
        capture->back_key_clicked();
        return;
    }
    // Held for the walk: a handler may remove (and release) another layer.
    const std::vector<RefPtr<Layer>> layers(back_layers_.begin(), back_layers_.end());
    for (Layer* l : layers)
        if (std::find(back_layers_.begin(), back_layers_.end(), l) != back_layers_.end())
            l->back_key_clicked();
}

void Director::add_exit_hook(std::function<void()> hook) {
    if (hook) exit_hooks_.push_back(std::move(hook));
}

// --- pictures ----------------------------------------------------------------------------

bool Director::capture_frame(Image& out, std::string& error) {
    if (!started_ || !renderer_) {
        error = "no frame to capture: the director is not running";
        return false;
    }
    // Draw the current scene again without presenting, then read the pixels back.
    draw_frame();
    const SDL_Rect column = game_column();
    out.resize(column.w, column.h);
    if (SDL_RenderReadPixels(renderer_->sdl(), &column, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                             column.w * 4) != 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        out = Image{};
        return false;
    }
    return true;
}

}  // namespace engine
