/*
 * Sets up scenes, layers and colour-filled layers, and keeps a layer's input registrations in step
 * with whether it is running. A layer stores what it wants (the enabled flags) apart from what it
 * has done (the registered flags). The enable setters reach the director only while the layer
 * runs; otherwise on_enter() turns the wishes into registrations later. on_exit() undoes the
 * registrations but keeps the wishes, so a layer that enters again gets the same input back.
 */
#include "platform/engine/scene/scene.h"

#include "platform/engine/render/draw_list.h"
#include "platform/engine/scene/director.h"

namespace engine {

Scene* Scene::create() {
    return make_autoreleased<Scene>();
}

Scene::Scene() {
    set_ignore_anchor_point_for_position(true);
    set_anchor_point({0.5f, 0.5f});
    // Read once, at construction: the director needs its design size before a scene is made, and
    // nothing in this class follows a later change.
    set_content_size(Director::shared().win_size());
}

Layer* Layer::create() {
    return make_autoreleased<Layer>();
}

Layer::Layer() {
    set_ignore_anchor_point_for_position(true);
    set_anchor_point({0.5f, 0.5f});
    set_content_size(Director::shared().win_size());
}

Layer::~Layer() {
    // Normally done by on_exit; a layer destroyed while registered must not stay behind.
    // (Subclasses may register themselves, so the dispatcher is always asked.)
    Director::shared().touch_dispatcher().remove_delegate(this);
    if (registered_back_) Director::shared().remove_back_key_layer(this);
    if (registered_keys_) Director::shared().remove_key_layer(this);
}

void Layer::set_touch_enabled(bool enabled) {
    if (touch_enabled_ == enabled) return;
    touch_enabled_ = enabled;
    if (!is_running()) return;
    if (enabled)
        register_with_touch_dispatcher();
    else
        unregister_from_touch_dispatcher();
}

void Layer::set_touch_priority(int priority) {
    touch_priority_ = priority;
    // While unregistered, storing the value is enough: register_with_touch_dispatcher() passes it
    // on.
    if (registered_touch_) Director::shared().touch_dispatcher().set_priority(this, priority);
}

void Layer::set_touch_swallows(bool swallows) {
    if (touch_swallows_ == swallows) return;
    touch_swallows_ = swallows;
    if (registered_touch_) {
        // The swallow flag is handed over only in add_delegate(), so a registered layer has to
        // leave and join again.
        unregister_from_touch_dispatcher();
        register_with_touch_dispatcher();
    }
}

// registered_touch_ is private and set only here. An override that adds the delegate itself,
// without calling this version, leaves it false, and later priority or swallow changes are then
// stored without reaching the dispatcher.
void Layer::register_with_touch_dispatcher() {
    Director::shared().touch_dispatcher().add_delegate(this, touch_priority_, touch_swallows_);
    registered_touch_ = true;
}

void Layer::unregister_from_touch_dispatcher() {
    Director::shared().touch_dispatcher().remove_delegate(this);
    registered_touch_ = false;
}

void Layer::set_back_key_enabled(bool enabled) {
    if (back_key_enabled_ == enabled) return;
    back_key_enabled_ = enabled;
    if (!is_running()) return;
    if (enabled) {
        Director::shared().add_back_key_layer(this);
        registered_back_ = true;
    } else if (registered_back_) {
        Director::shared().remove_back_key_layer(this);
        registered_back_ = false;
    }
}

void Layer::set_keys_enabled(bool enabled) {
    if (keys_enabled_ == enabled) return;
    keys_enabled_ = enabled;
    if (!is_running()) return;
    if (enabled) {
        Director::shared().add_key_layer(this);
        registered_keys_ = true;
    } else if (registered_keys_) {
        Director::shared().remove_key_layer(this);
        registered_keys_ = false;
    }
}

void Layer::on_enter() {
    if (touch_enabled_) register_with_touch_dispatcher();
    if (back_key_enabled_ && !registered_back_) {
        Director::shared().add_back_key_layer(this);
        registered_back_ = true;
    }
    if (keys_enabled_ && !registered_keys_) {
        Director::shared().add_key_layer(this);
        registered_keys_ = true;
    }
    Node::on_enter();
}

void Layer::on_exit() {
    unregister_from_touch_dispatcher();
    if (registered_back_) {
        Director::shared().remove_back_key_layer(this);
        registered_back_ = false;
    }
    if (registered_keys_) {
        Director::shared().remove_key_layer(this);
        registered_keys_ = false;
    }
    Node::on_exit();
}

LayerColor* LayerColor::create(Color4b color) {
    const Vec2f size = Director::shared().win_size();
    return create(color, size.x, size.y);
}

LayerColor* LayerColor::create(Color4b color, float width, float height) {
    auto* layer = make_autoreleased<LayerColor>();
    // The colour is split in two: {255, 0, 0, 128} becomes colour (255, 0, 0) and opacity 128,
    // which draw() joins again from the displayed values.
    layer->set_color({color.r, color.g, color.b});
    layer->set_opacity(color.a);
    layer->set_content_size({width, height});
    return layer;
}

void LayerColor::draw(DrawList& list, const Affine& world) {
    const Color3b c = displayed_color();
    list.add_color_rect(world, content_size(), {c.r, c.g, c.b, displayed_opacity()});
}

}  // namespace engine
