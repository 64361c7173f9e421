/*
 * Shows the levels of one pack as a grid of buttons and starts the one chosen. init() takes the
 * type and pack from the saved record and places the bars and the store button first, since the
 * labels and the grid are measured from them; the scroller must then exist before show_level fills
 * it. A button's tag carries its level number to do_play. What the next screen needs to know is
 * written to the record and saved before that scene is asked for.
 */
#include "game/screens/block_level.h"

#include <cstdio>

#include "framework/qv_layout.h"
#include "game/record/page_data.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/play_start.h"
#include "game/screens/screen_parts.h"
#include "game/screens/store.h"

using namespace screens;

QvScene* Block_level::__scene1() {
    return qv_scene1<Block_level>("Block_level", &Block_level::qv_clone);
}
QvScene* Block_level::qv_clone() {
    return __scene1();
}
QvScene* Block_level::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Block_level::qv_clone);
}

bool Block_level::init() {
    const Game_record* record = PageData::shareData();
    // A record from elsewhere may hold a type or pack out of range: show the nearest real
    // pack rather than read levels of no pack.
    type_ = record->game_type >= 1 && record->game_type <= 3 ? record->game_type : 1;
    // Just the members are corrected here; the record keeps what it held. show_level and do_play
    // both index with type_ and pack_, so a tap opens the level that was drawn.
    pack_ = record->pack >= 0 && record->pack < kPacksPerType ? record->pack : 0;

    background_ = qv_add_sprite(this, "p1-01.png");
    lives_bar_ = qv_add_sprite(this, "p2-02.png1");
    store_ = qv_add_button(this, "p2-03.png1", &Block_level::go_coin_store);
    qv_add_button(this, "p2-04.png1", &Block_level::back_to_type)->setFocusRoles(QV_FOCUS_BACK);
    add_dimming(this, kDimZ, kTagDim);
    char backdrop[32];
    // The backdrop number is one above the type: type 1 uses p2-01.png1 and type 3 uses
    // p4-01.png1.
    std::snprintf(backdrop, sizeof backdrop, "p%d-01.png1", type_ + 1);
    qv_add_sprite(this, backdrop);

    show_life_coin();
    init_scroll_ly();
    show_level();
    return true;
}

// Removes the old labels by tag before adding new ones, so a repeated call replaces the numbers
// instead of stacking them. store_ and lives_bar_ must already be placed.
void Block_level::show_life_coin() {
    const Game_record* record = PageData::shareData();
    remove_child_by_tag(kTagCoins);
    remove_child_by_tag(kTagLives);
    char text[24];
    std::snprintf(text, sizeof text, "%u", record->coins);
    qv_add_label(this, text, QV_FNT_64, kWhite, store_->position() + engine::Vec2f{10, -3}, kLabelZ,
                 kTagCoins);
    std::snprintf(text, sizeof text, "%d", record->lives);
    qv_add_label(this, text, QV_FNT_64, kWhite, lives_bar_->position() + engine::Vec2f{0, -5},
                 kLabelZ, kTagLives);
}

void Block_level::init_scroll_ly() {
    scroll_ = QvScrollLayer::create();
    scroll_->setDelegate(this);
    scroll_->setPagesIndicatorPosition(qv_pos_at(0.5, 0.07));
    add_child(scroll_);
}

// Lays nine cells of 183 by 171 into the space below the store button and returns a cell's centre.
// The width left over from 549 makes four equal gaps: a view 749 wide gives gaps of 50 and centres
// 141.5, 374.5 and 607.5 from the origin. The height left over from 513 makes six: one above the
// top row, one between each pair of rows and three below the last, where the page indicator
// stands.
engine::Vec2f Block_level::entry_position(int j) const {
    engine::Vec2f origin = qv_pos_origin();
    float top = (store_->position().y - half_size_of("p2-03.png1").y) - origin.y;
    float row_gap = (top - 513) / 6;
    float column_gap = (qv_view_width() - 549) / 4;
    float x0 = origin.x + column_gap + 91.5f;
    float y0 = origin.y + 5 * row_gap + 427.5f;
    int row = j / 3, column = j % 3;
    return {x0 + column * (column_gap + 183), y0 - row * (171 + row_gap)};
}

void Block_level::show_level() {
    const Game_record* record = PageData::shareData();
    char text[32];
    // Declared outside both loops, so an open level on the second page takes the starting focus
    // from one on the first.
    QvMenu* newest = nullptr;
    for (int k = 0; k < 2; ++k) {
        engine::Layer* page = engine::Layer::create();
        page->set_tag(kPageTagBase + k);
        scroll_->addPage(page);
        engine::Node* holder = add_page_holder(page, background_);
        for (int j = 0; j < kPerPage; ++j) {
            // n counts through the whole pack from 0: entry 4 of the second page is 9 + 4 = 13 and
            // is labelled 14.
            int n = k * kPerPage + j;
            int index = level_index(type_, pack_, n);
            engine::Vec2f at = entry_position(j);
            if (!record->level_open[index]) {
                // A locked level is a real button with the same callback and tag; it does nothing
                // because do_play looks at level_open again.
                QvMenu* locked =
                    qv_add_button(this, holder, "p5-02.png1", &Block_level::do_play, n);
                locked->set_position(at);
                continue;
            }
            QvMenu* button = qv_add_button(this, holder, "p5-01.png1", &Block_level::do_play, n);
            button->set_position(at);
            // The focus starts on the newest open level: the one to play next.
            if (newest) newest->setFocusRoles(0);
            newest = button;
            button->setFocusRoles(QV_FOCUS_FIRST);
            std::snprintf(text, sizeof text, "%d", n + 1);
            qv_add_label(holder, text, QV_FNT_32, engine::Color3b{255, 241, 223},
                         at + engine::Vec2f{-5, 9.428572f});
            // Stars outside 0 to 5 (a damaged record) show as the nearest real count.
            int stars = record->level_stars[index];
            stars = stars < 0 ? 0 : stars > 5 ? 5 : stars;
            // No stars gives p5-03.png1 and five give p5-08.png1, so the clamp above also keeps
            // the name within these six pictures.
            std::snprintf(text, sizeof text, "p5-0%d.png1", stars + 3);
            qv_add_sprite(holder, text)->set_position(at + engine::Vec2f{0, -47});
        }
    }
}

void Block_level::take_over_from(QvLayer* previous) {
    auto* old = dynamic_cast<Block_level*>(previous);
    if (old && old->scroll_) scroll_->selectPage(old->scroll_->getCurrentScreen());
}

void Block_level::do_play(QvMenu* button) {
    Game_record* record = PageData::shareData();
    int n = button->tag();
    // The tag is checked against the pack size first, so level_index is never asked about a level
    // outside the pack.
    if (n < 0 || n >= kLevelsPerPack || !record->level_open[level_index(type_, pack_, n)]) return;
    // No life to play with (the list can be reached from a game lost with the last one): the
    // pack screen's no-life panel offers one.
    if (record->lives <= 0) {
        // Block_type_sel::init() reads this mark to open its no-life panel and then clears it, so
        // it has to be set before that scene is requested.
        record->store_return = kStoreReturnPlay;
        PageData::save();
        qv_replace_scene_from_left(Block_type_sel::__scene2(nullptr, 0), kSlide, kGap);
        return;
    }
    record->level = n;
    PageData::save();
    start_play_scene();
}

void Block_level::go_coin_store(QvMenu*) {
    // Notes that the store was entered from the level list; the pack screen writes
    // kStoreReturnPacks instead.
    PageData::shareData()->store_return = kStoreReturnLevels;
    PageData::save();
    qv_replace_scene_from_right(Store::__scene2(nullptr, 0), kSlide, kGap);
}

void Block_level::back_to_type(QvMenu*) {
    qv_replace_scene_from_left(Block_type_sel::__scene2(nullptr, 0), kSlide, kGap);
}
