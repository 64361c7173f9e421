/*
 * Small builders for screens that share a look: a centred content layer, a dimming layer and the
 * two numbers of the top bar. Each adds its nodes to a parent the caller passes in and keeps
 * nothing itself, so the caller finds them again by the returned pointer or by tag.
 */
#include "game/screens/screen_parts.h"

#include <cstdio>

#include "framework/qv_layout.h"
#include "game/record/page_data.h"

namespace screens {

engine::Vec2f half_size_of(const char* frame) {
    engine::Vec2f size = qv_size_of(frame);
    return {size.x / 2, size.y / 2};
}

engine::Node* add_page_holder(engine::Node* page, engine::Node* like) {
    engine::Layer* holder = engine::Layer::create();
    holder->set_content_size(like->content_size());
    holder->set_ignore_anchor_point_for_position(false);  // positioned by its centre
    holder->set_position(qv_pos_mm(0, 0));
    page->add_child(holder);
    return holder;
}

engine::LayerColor* add_dimming(engine::Node* parent, int z, int tag) {
    // Starts fully transparent; whoever shows a panel has to raise the opacity.
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4b{0, 0, 0, 0});
    dim->set_opacity(0);
    parent->add_child(dim, z, tag);
    return dim;
}

void show_lives_and_coins(engine::Node* layer, engine::Node* lives_bar, engine::Node* store, int z,
                          int lives_tag, int coins_tag) {
    constexpr float kScale = 0.7f;  // of the 64-point font: large on a phone, inside the bars
    const Game_record* record = PageData::shareData();
    // Removing the old labels first lets a screen call this after every change without stacking
    // numbers on top of each other.
    layer->remove_child_by_tag(coins_tag);
    layer->remove_child_by_tag(lives_tag);
    char text[24];
    std::snprintf(text, sizeof text, "%u", record->coins);
    const engine::Vec2f at = store->position();
    // Measured from the button's left edge: a button 200 wide at x 500 gives 500 - 100 + 80 = 480.
    QvLabelBMFont* coins =
        qv_add_label(layer, text, QV_FNT_64, kWhite,
                     {at.x - half_size_of("p2-03.png1").x + 80, at.y - 3}, z, coins_tag);
    // Anchored at its left end, the number grows to the right and keeps clear of the coin.
    coins->setAnchorPoint({0, 0.5f});
    coins->set_scale(kScale);
    std::snprintf(text, sizeof text, "%d", record->lives);
    QvLabelBMFont* lives = qv_add_label(layer, text, QV_FNT_64, kWhite,
                                        lives_bar->position() + engine::Vec2f{8, -3}, z, lives_tag);
    lives->set_scale(kScale);
}

}  // namespace screens
