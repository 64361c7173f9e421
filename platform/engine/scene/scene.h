// Scenes and layers. A scene is the root of what the director shows; a layer is a full-screen
// node that takes touches and the back key. Both ignore their anchor for positioning (their
// position is their lower-left corner) and start with the design size as content size.
#pragma once

#include "platform/engine/input/keys.h"
#include "platform/engine/input/touch.h"
#include "platform/engine/scene/node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();  // autoreleased
    Scene();
};

// The back key (Escape on a desktop, the platform back button) reaches every running layer that
// has it switched on.
class BackKeyDelegate {
public:
    virtual ~BackKeyDelegate() = default;
    virtual void back_key_clicked() {}
};

// Keys and controller buttons (keys.h) reach every running layer that has them switched on, in
// the order the layers switched them on. A press arrives once however long the key is held;
// its release always follows, also when the window loses the focus in between.
class KeyDelegate {
public:
    virtual ~KeyDelegate() = default;
    virtual void key_pressed(Key) {}
    virtual void key_released(Key) {}
};

// A layer registers as a single-touch handler while it is running and touch is on. Subclasses
// override the touch calls; register_with_touch_dispatcher() decides priority and swallowing
// (by default touch_priority() and touch_swallows()).
class Layer : public Node, public TouchDelegate, public BackKeyDelegate, public KeyDelegate {
public:
    static Layer* create();  // autoreleased
    Layer();
    ~Layer() override;

    void set_touch_enabled(bool enabled);
    bool is_touch_enabled() const { return touch_enabled_; }
    // Changes the registration at once when the layer is registered.
    void set_touch_priority(int priority);
    int touch_priority() const { return touch_priority_; }
    void set_touch_swallows(bool swallows);
    bool touch_swallows() const { return touch_swallows_; }
    virtual void register_with_touch_dispatcher();
    void unregister_from_touch_dispatcher();

    void set_back_key_enabled(bool enabled);
    bool is_back_key_enabled() const { return back_key_enabled_; }
    void set_keys_enabled(bool enabled);
    bool is_keys_enabled() const { return keys_enabled_; }

    void on_enter() override;
    void on_exit() override;

private:
    bool touch_enabled_ = false;
    bool touch_swallows_ = true;
    bool back_key_enabled_ = false;
    bool registered_touch_ = false;
    bool registered_back_ = false;
    bool keys_enabled_ = false;
    bool registered_keys_ = false;
    int touch_priority_ = 0;
};

// A layer filled with one colour (its opacity in the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4b color);  // the design size
    static LayerColor* create(Color4b color, float width, float height);
    LayerColor() = default;
    void draw(DrawList& list, const Affine& world) override;
};

}  // namespace engine
