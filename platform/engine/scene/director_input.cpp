// The director's input: touches injected by the event pump (and by tests), and the translation
// of SDL's events into them and into the director's other calls: window, app and focus events,
// the mouse as touch 0, fingers as touches 1 to 10, the back key, keys and game controllers.
#include <SDL.h>

#include <algorithm>

#include "platform/engine/scene/desktop_window.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"

namespace engine {

// --- input -------------------------------------------------------------------------------

Touch* Director::find_touch(int id) {
    for (Touch* t : active_touches_)
        if (t->id() == id) return t;
    return nullptr;
}

void Director::inject_touch_began(int id, Vec2f design) {
    if (find_touch(id)) inject_touch_cancelled(id);  // a lost release: end the old touch first
    if (observer_) observer_->touch(InputObserver::Phase::Began, id, design);
    auto touch = RefPtr<Touch>::adopt(new Touch(id, design));
    active_touches_.push_back(touch);
    touches_.touch_began(touch);
}

void Director::inject_touch_moved(int id, Vec2f design) {
    Touch* touch = find_touch(id);
    if (!touch) return;
    if (observer_) observer_->touch(InputObserver::Phase::Moved, id, design);
    touch->move_to(design);
    touches_.touch_moved(touch);
}

void Director::finish_touch(int id, bool cancelled, Vec2f design, bool has_location) {
    RefPtr<Touch> touch = find_touch(id);
    if (!touch) return;
    if (observer_)
        observer_->touch(cancelled ? InputObserver::Phase::Cancelled : InputObserver::Phase::Ended,
                         id, has_location ? design : touch->location());
    if (has_location) touch->move_to(design);
    std::erase(active_touches_, touch);
    if (cancelled)
        touches_.touch_cancelled(touch);
    else
        touches_.touch_ended(touch);
}

void Director::inject_touch_ended(int id, Vec2f design) {
    finish_touch(id, false, design, true);
}
void Director::inject_touch_cancelled(int id) {
    finish_touch(id, true, {}, false);
}

void Director::pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
}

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
    // Mouse positions are in window units; the drawable may have more pixels (high DPI), and
    // the game's column may stand between black bars.
    const float px_per_unit_x = drawable_size_.x / std::max(1.0f, window_points_.x);
    const float px_per_unit_y = drawable_size_.y / std::max(1.0f, window_points_.y);
    const float bar_x = static_cast<float>(bar_width_), bar_y = static_cast<float>(bar_height_);
    auto mouse_point = [&](int x, int y) {
        return pixel_to_design({x * px_per_unit_x - bar_x, y * px_per_unit_y - bar_y});
    };
    auto finger_point = [&](float x, float y) {
        return pixel_to_design({x * drawable_size_.x - bar_x, y * drawable_size_.y - bar_y});
    };
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            end();
            break;
        // Phones tell the app itself; desktops only move the window's focus (below).
        case SDL_APP_DIDENTERBACKGROUND:
            enter_background();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            enter_foreground();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    refresh_view();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // What the window showed may be gone: the next frame shows it whole, and
                    // in the background, where no frame comes, the loop redraws it.
                    redraw_all();
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys released while another window has the focus never reach us.
                    release_all_keys();
                    enter_background();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    enter_foreground();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            mouse_down_ = true;
            inject_touch_began(0, mouse_point(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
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
            finger_used_[slot] = false;
            inject_touch_ended(1 + slot, finger_point(event.tfinger.x, event.tfinger.y));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handle_key_event(event);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const size_t before = gamepads_.open_count();
            gamepads_.handle_event(event, [this](Key key, bool down) { dispatch_key(key, down); });
            if (gamepads_.open_count() < before && hooks_) hooks_->controller_removed();
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            gamepads_.handle_event(event, [this](Key key, bool down) { dispatch_key(key, down); });
            break;
        default:
            break;
    }
}

void Director::handle_key_event(const SDL_Event& event) {
    const bool down = event.type == SDL_KEYDOWN;
    if (down && event.key.repeat) return;  // held keys repeat by the listener's own timing
    const SDL_Keycode sym = event.key.keysym.sym;
    // The window's own keys: F11, and Alt+Enter, switch full screen on and off.
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)) {
        if (down) toggle_window_fullscreen();
        return;
    }
    dispatch_key(key_from_sdl_keycode(sym), down);
}

void Director::enter_background() {
    if (observer_) observer_->background(true);
    if (hooks_) hooks_->did_enter_background();
}

void Director::enter_foreground() {
    if (observer_) observer_->background(false);
    if (hooks_) hooks_->will_enter_foreground();
}

// --- keys --------------------------------------------------------------------------------

void Director::add_key_layer(Layer* layer) {
    if (layer && std::find(key_layers_.begin(), key_layers_.end(), layer) == key_layers_.end())
        key_layers_.push_back(layer);
}

void Director::remove_key_layer(Layer* layer) {
    std::erase(key_layers_, layer);
}

bool Director::is_key_down(Key key) const {
    return std::find(keys_down_.begin(), keys_down_.end(), key) != keys_down_.end();
}

void Director::dispatch_key(Key key, bool down) {
    if (key == Key::None) return;
    if (key == Key::Back) {
        if (down) dispatch_back_key();
        return;
    }
    if (down == is_key_down(key)) return;  // a second press of a held key, or a stray release
    if (down)
        keys_down_.push_back(key);
    else
        std::erase(keys_down_, key);
    if (observer_) observer_->key(key, down);
    // A press needs input on (not during a transition); a release is always delivered, so no
    // listener is left thinking a key is still held.
    if (down && !touches_.is_enabled()) return;
    if (down && key_capture_) {
        RefPtr<Layer> capture(key_capture_);
        capture->key_pressed(key);
        return;
    }
    // Held for the walk: a handler may remove (and release) another layer.
    const std::vector<RefPtr<Layer>> layers(key_layers_.begin(), key_layers_.end());
    for (Layer* l : layers) {
        if (std::find(key_layers_.begin(), key_layers_.end(), l) == key_layers_.end()) continue;
        if (down)
            l->key_pressed(key);
        else
            l->key_released(key);
    }
}

void Director::release_all_keys() {
    std::vector<Key> held = keys_down_;
    for (Key key : held) dispatch_key(key, false);
}

bool Director::start_game_controllers() {
    return gamepads_.start();
}

}  // namespace engine
