// The director: the window (or a headless memory surface), the design resolution, the running
// scene and the scene stack, and the frame loop.
//
// The design area is 768 x 1280 points, y up, shown with the no-border policy: scaled uniformly
// to cover the window, the overflow cropped equally on both sides. visible_size() and
// visible_origin() give the part of the design area that is on screen.
//
// A frame: events -> scheduler (with dt; it also runs the actions) -> the scene switch asked
// for since the last frame -> visit and draw -> present -> drain the autorelease pool.
// Scene changes (run, replace, push, pop) take effect at that switch, with the usual order:
// the outgoing scene gets on_exit_transition_did_start and on_exit (and cleanup unless it was
// pushed over and is kept), then the incoming one gets on_enter and
// on_enter_transition_did_finish.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/geometry.h"
#include "platform/engine/input/gamepad.h"
#include "platform/engine/input/keys.h"
#include "platform/engine/input/touch.h"
#include "platform/engine/io/image.h"
#include "platform/engine/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;
struct SDL_Rect;

namespace engine {

class ActionManager;
class Layer;
class Node;
class Renderer;
class SoftRenderer;
struct SpanKernels;
struct PixelRect;
struct ViewTransform;
class Scene;
class Scheduler;

// Application hooks: window focus lost and regained, and the end of the program.
class AppHooks {
public:
    virtual ~AppHooks() = default;
    virtual void did_enter_background() {}
    virtual void will_enter_foreground() {}
    // The drawable changed size (the window was resized, went to or from full screen, or moved
    // to a display of another density); the view has been computed again for it.
    virtual void view_did_change() {}
    // A game controller in use was unplugged.
    virtual void controller_removed() {}
    // The game may be ended without notice from now on (a browser's page that was hidden):
    // everything the player would miss must be saved at once.
    virtual void save_now() {}
};

// Sees the input the director hands to the game, as the game gets it (design points, engine
// keys), and every change of the drawable's size: what a recording of the run needs.
class InputObserver {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    virtual ~InputObserver() = default;
    virtual void touch(Phase, int /*id*/, Vec2f /*design*/) {}
    virtual void key(Key, bool /*down*/) {}
    virtual void back_key() {}
    virtual void frame_resized(int /*width*/, int /*height*/) {}
    virtual void background(bool /*entering*/) {}
};

inline constexpr float kDesignWidth = 768;
inline constexpr float kDesignHeight = 1280;

class Director {
public:
    static Director& shared();

    // Opens a resizable, high-DPI aware portrait window; width/height 0 picks a size that fits
    // the display. False and `error` when no display is available.
    bool start_window(const std::string& title, int width, int height, std::string& error);
    // The same director with no display: SDL's software renderer on a memory surface of
    // `width` x `height` pixels. Audio stays the sound module's business (dummy driver in tests).
    bool start_headless(int width, int height, std::string& error);
    // Largest side, in pixels, of a window or a headless frame.
    static constexpr int kMaxFrameSide = 8192;
    bool is_started() const { return started_; }
    // The renderer start_window makes: "" or "auto" chooses by the machine (see
    // render_choice.h), "software" is our own rasteriser, other names are SDL's drivers.
    void set_renderer_preference(const std::string& name) { renderer_preference_ = name; }
    // What draws the frames ("software", "opengl", ...) and why it was chosen.
    const std::string& renderer_name() const { return renderer_name_; }
    const std::string& renderer_reason() const { return renderer_reason_; }
    // Whether our rasteriser draws the frames (headless runs always do).
    bool draws_in_software() const { return soft_ != nullptr; }
    // Our rasteriser draws with these span kernels from the next frame on (tests compare the
    // kernels on real screens); false when it does not draw the frames.
    bool set_span_kernels(const SpanKernels& kernels);
    // The next frame draws and presents the whole window (it was uncovered, say).
    void redraw_all();
    // Pixels the last frame changed (everything, when not drawn in software).
    size_t last_changed_pixels() const { return changed_pixels_; }
    bool is_headless() const { return headless_; }
    // Ends at once: the scenes exit and clean up, the exit hooks run, the window closes and the
    // autorelease pool is drained. start_* may be called again afterwards.
    void shutdown();

    // --- geometry ----------------------------------------------------------------------------
    void set_design_resolution(float width, float height);
    Vec2f win_size() const { return design_; }  // the design size in points
    Vec2f visible_size() const { return visible_size_; }
    Vec2f visible_origin() const { return visible_origin_; }
    // The part of the visible area that nothing of the system covers (a phone's notch, its
    // rounded corners, its home indicator): the screens keep their buttons inside it. The
    // whole visible area unless set_safe_insets() says otherwise.
    Vec2f safe_size() const { return safe_size_; }
    Vec2f safe_origin() const { return safe_origin_; }
    // How much of the window's edges the system covers, in the window's units (SDL's window
    // size: points on a phone's page); negative or absurd values count as none.
    void set_safe_insets(float top, float right, float bottom, float left);
    Vec2f frame_size() const { return frame_size_; }        // pixels the game is drawn on
    Vec2f drawable_size() const { return drawable_size_; }  // the whole window, in pixels
    // The widest shape (width / height) the game is drawn at. A wider window shows it in a
    // centred column of that shape (the frame size) with black bars beside it; 0, the
    // default, takes any shape.
    void set_widest_shape(float width_over_height);
    // Holds the visible part of the design area as it is (a game in progress keeps its layout):
    // until `holder` lets go, a window of any size shows that part whole, scaled to fit and
    // centred. The change applies at the start of the next frame.
    void hold_view(const void* holder, Vec2f visible_size, Vec2f visible_origin);
    void release_view(const void* holder);  // only the holder can let go
    bool is_view_held() const { return view_holder_ != nullptr; }
    float content_scale() const { return scale_; }  // pixels per design point
    // Resizes the window (or the headless surface) and recomputes the view.
    void set_frame_size(int width, int height);
    // Counts the changes of the view since the program started (a screen laid out for an older
    // count is out of date).
    uint64_t view_generation() const { return view_generation_; }
    // Window pixel -> design point (y up), and back.
    Vec2f pixel_to_design(Vec2f pixel) const;
    Vec2f design_to_pixel(Vec2f design) const;

    // --- scenes ------------------------------------------------------------------------------
    void run_with_scene(Scene* scene);
    void replace_scene(Scene* scene);
    void push_scene(Scene* scene);
    void pop_scene();  // popping the last scene ends the program
    void pop_to_root_scene();
    Scene* running_scene() const { return running_; }
    // A node drawn over whatever scene shows (the in-game dialogs and notices): it runs from
    // the moment it is set, whichever scenes come and go, until it is replaced, removed (null)
    // or the director shuts down.
    void set_overlay(Node* node);
    Node* overlay() const { return overlay_; }
    Scene* next_scene() const { return next_; }
    size_t scene_stack_size() const { return stack_.size(); }
    // Whether the scene being replaced or popped gets cleanup (false for a push).
    bool sends_cleanup_to_scene() const { return send_cleanup_; }

    // --- the loop ----------------------------------------------------------------------------
    // Runs frames at the frame interval until end() or the window closes; then shuts down.
    void main_loop();
    // One frame with a fixed dt (headless runs and tests): events, update, draw, present.
    void step_frame(float dt);
    void pause();  // schedules and actions stop; drawing goes on
    void resume();
    bool is_paused() const { return paused_; }
    void end();  // ends after the current frame
    bool is_ending() const { return ending_; }
    // Draws the scene as it stands and shows it, without running the game: the window was
    // uncovered while the game is in the background.
    void redraw();
    // Whether the window was uncovered (exposed) since the last call.
    bool take_exposed() { return std::exchange(exposed_, false); }
    void set_animation_interval(double seconds);
    double animation_interval() const { return interval_; }
    void set_display_stats(bool on) { display_stats_ = on; }
    bool displays_stats() const { return display_stats_; }
    uint64_t frame_count() const { return frames_; }
    float last_dt() const { return last_dt_; }

    // --- services ----------------------------------------------------------------------------
    Scheduler* scheduler() const { return scheduler_; }
    // Installs a replacement (retained); the action manager moves to it. Install it before the
    // first scene: schedules made on the old one stay there. Shutdown goes back to a plain one.
    void set_scheduler(Scheduler* scheduler);
    ActionManager* action_manager() const { return actions_.get(); }
    TouchDispatcher& touch_dispatcher() { return touches_; }
    // The list being built: the frame's own, or another one a picture is being drawn into
    // (clips set during drawing go to it).
    DrawList& draw_list() { return *current_list_; }
    // Makes `list` (null: the frame's own) the one draw_list() answers; returns the previous.
    DrawList* set_current_draw_list(DrawList* list);
    SDL_Renderer* sdl_renderer() const;
    SDL_Window* sdl_window() const { return window_; }

    // Back-key handlers (layers register while running).
    void add_back_key_layer(Layer* layer);
    void remove_back_key_layer(Layer* layer);
    void dispatch_back_key();

    // Key handlers (layers register while running, see Layer::set_keys_enabled). Presses reach
    // nobody during a transition; releases always arrive. The director remembers which keys
    // are down, ignores a second press of a held key, and lets them all go when the window
    // loses the focus.
    void add_key_layer(Layer* layer);
    void remove_key_layer(Layer* layer);
    void dispatch_key(Key key, bool down);
    void release_all_keys();
    bool is_key_down(Key key) const;
    // While set (a dialog is up), key presses and the back key reach only this layer; releases
    // still reach every layer. Null ends it.
    void set_key_capture(Layer* layer) { key_capture_ = layer; }
    Layer* key_capture() const { return key_capture_; }
    // Starts the game-controller layer (a window does it by itself): controllers plugged in
    // now or later become keys.
    bool start_game_controllers();
    // Mapping files for controllers SDL does not know (see gamepad.h), read when the
    // controllers start.
    void set_controller_mapping_files(std::vector<std::string> files) {
        gamepads_.set_mapping_files(std::move(files));
    }
    const Gamepads& gamepads() const { return gamepads_; }

    void set_app_hooks(AppHooks* hooks) { hooks_ = hooks; }
    AppHooks* app_hooks() const { return hooks_; }
    // The game goes to the background (the window lost the focus, the phone switched apps) and
    // comes back: the app's hooks hear of it (scripts replay it through these too).
    void enter_background();
    void enter_foreground();
    // Run once at shutdown, in order of registration.
    void add_exit_hook(std::function<void()> hook);

    // --- input (the event pump uses these; tests call them directly) ------------------------
    void inject_touch_began(int id, Vec2f design);
    void inject_touch_moved(int id, Vec2f design);
    void inject_touch_ended(int id, Vec2f design);
    void inject_touch_cancelled(int id);
    void handle_event(const SDL_Event& event);
    // Handles every queued SDL event now (a window's frame does this itself; headless tests
    // that queue events through SDL call it).
    void pump_events();
    // At most one observer; null removes it.
    void set_input_observer(InputObserver* observer) { observer_ = observer; }

    // --- pictures ----------------------------------------------------------------------------
    // The last presented frame (straight RGBA, top row first).
    bool capture_frame(Image& out, std::string& error);

private:
    Director();
    ~Director();
    void begin_run(SDL_Renderer* sdl, bool headless, bool soft);
    void draw_soft(const ViewTransform& view);
    void present();
    struct ViewChange {
        bool drawable = false;  // the window's or the game's pixel size
        bool layout = false;    // the visible part of the design area
    };
    ViewChange compute_view();
    void compute_safe_area();      // safe_size_ and safe_origin_ from the insets and the view
    SDL_Rect game_column() const;  // the game's part of the drawable, in pixels
    void refresh_view();           // compute_view(), and tell the app and the observer of a change
    void handle_key_event(const SDL_Event& event);
    void set_next_scene();
    void draw_frame();
    // Draws the GPU's picture again only inside the rectangles `changed_` lists.
    void draw_gpu_changes(const ViewTransform& view);
    void draw_stats();
    void begin_touch(int id, Vec2f design);
    Touch* find_touch(int id);
    void finish_touch(int id, bool cancelled, Vec2f design, bool has_location);
    void purge();

    bool started_ = false;
    bool headless_ = false;
    bool paused_ = false;
    bool ending_ = false;
    bool exposed_ = false;
    bool display_stats_ = false;
    bool send_cleanup_ = false;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;
    float last_dt_ = 0;
    float stats_fps_ = 0;
    float stats_accum_ = 0;
    int stats_frames_ = 0;

    Vec2f design_{kDesignWidth, kDesignHeight};
    Vec2f frame_size_{kDesignWidth, kDesignHeight};
    Vec2f window_points_{kDesignWidth, kDesignHeight};  // window size in SDL's units (mouse)
    Vec2f drawable_size_{kDesignWidth, kDesignHeight};
    float widest_ = 0;
    int bar_width_ = 0;   // pixels of black left and right of the game's column
    int bar_height_ = 0;  // and above and below it (a held view)
    const void* view_holder_ = nullptr;
    Vec2f held_size_, held_origin_;
    bool view_policy_changed_ = false;
    bool bars_dirty_ = false;  // the software path paints the bars black once after a change
    Vec2f visible_size_{kDesignWidth, kDesignHeight};
    Vec2f visible_origin_;
    float insets_[4] = {0, 0, 0, 0};  // top, right, bottom, left, in window units
    Vec2f safe_size_{kDesignWidth, kDesignHeight};
    Vec2f safe_origin_;
    float scale_ = 1;
    uint64_t view_generation_ = 0;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SoftRenderer> soft_;
    // Where the GPU's picture stays between frames: what changed, found as our rasteriser
    // finds it, and whether this frame drew anything at all.
    std::unique_ptr<SoftRenderer> gpu_changes_;
    bool gpu_drew_ = true;
    std::vector<PixelRect> changed_;
    std::vector<uint32_t> soft_buffer_;
    std::vector<SDL_Rect> present_rects_;  // when the window's pixels are not 0xAARRGGBB words
    bool present_all_ = false;
    size_t changed_pixels_ = 0;
    std::string renderer_preference_;
    std::string renderer_name_;
    std::string renderer_reason_;
    RefPtr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    TouchDispatcher touches_;
    DrawList list_;
    DrawList* current_list_ = &list_;
    AppHooks* hooks_ = nullptr;
    std::vector<std::function<void()>> exit_hooks_;

    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Node> overlay_;
    Layer* key_capture_ = nullptr;  // not held: its owner ends the capture before it goes
    std::vector<RefPtr<Scene>> stack_;
    std::vector<Layer*> back_layers_;
    std::vector<Layer*> key_layers_;
    std::vector<Key> keys_down_;
    Gamepads gamepads_;
    bool controllers_pending_ = false;  // a window starts them with its first frame
    InputObserver* observer_ = nullptr;
    std::vector<RefPtr<Touch>> active_touches_;
    bool mouse_down_ = false;
    // SDL finger ids are large numbers; touches get small ones (slot + 1; 0 is the mouse).
    static constexpr int kFingerSlots = 10;
    int64_t fingers_[kFingerSlots] = {};
    bool finger_used_[kFingerSlots] = {};
    int finger_slot(int64_t finger, bool create);
};

}  // namespace engine
