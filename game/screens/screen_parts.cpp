/*
 * Small helpers for building screens: they measure frames and add prepared layers to a parent,
 * returning the new node for further use.
 */
#include "game/screens/screen_parts.h"

#include "framework/qv_layout.h"

namespace screens {

engine::Vec2f half_size_of(const char* frame) {
    engine::Vec2f size = qv_size_of(frame);
    return {size.x / 2, size.y / 2};
}

engine::Node* add_page_holder(engine::Node* page, engine::Node* like) {
    engine::Layer* holder = engine::Layer::create();
    // Taking the size of `like` gives the buttons inside the same area to be laid out in as the
    // background.
    holder->set_content_size(like->content_size());
    holder->set_ignore_anchor_point_for_position(false);  // positioned by its centre
    holder->set_position(qv_pos_mm(0, 0));
    page->add_child(holder);
    return holder;
}

engine::LayerColor* add_dimming(engine::Node* parent, int z, int tag) {
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4b{0, 0, 0, 0});
    // Panels later change only this opacity, so the layer stays in place and is found by its tag.
    dim->set_opacity(0);
    parent->add_child(dim, z, tag);
    return dim;
}

}  // namespace screens
