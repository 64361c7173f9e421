// What the play screen shows a player at a glance: the coins the classic tools are priced in,
// a mark on a piece that drills, the waiting piece whole at the top of the well, suggestions
// each in a colour of their own, and controls clear of the window's edges.
#include <set>
#include <tuple>

#include "framework/qv_label_bmfont.h"
#include "framework/qv_menu.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/sprites/sprite.h"
#include "tests/game/play/play_fixture.h"
#include "tests/support/play_setup.h"

namespace play_test {
namespace {

class PlayLooks : public PlayRun {
protected:
    std::string text_of(int tag) {
        auto* l = dynamic_cast<QvLabelBMFont*>(play()->child_by_tag(tag));
        return l ? l->getString() : "(none)";
    }
    // Board-layer sprites showing `frame`.
    std::vector<engine::Sprite*> sprites_showing(const char* frame) {
        std::vector<engine::Sprite*> out;
        engine::SpriteFrame* f = engine::SpriteFrameCache::shared().frame(frame);
        for (engine::Node* n : view_of(play()).board_layer()->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(n); s && f && s->sprite_frame() == f)
                out.push_back(s);
        return out;
    }
};

TEST_F(PlayLooks, ClassicShowsTheCoinsItsToolsCostAndMarksAPieceThatDrills) {
    start({.type = 0, .coins = 120});
    through_countdown();
    EXPECT_EQ(text_of(Block_play::kTagClassicCoins), "120");
    EXPECT_EQ(text_of(Block_play::kTagCounter), "0");  // the corner still counts the score
    EXPECT_TRUE(sprites_showing("p6-23.png").empty());
    play()->power_block(nullptr);
    seconds(2.5f);  // the piece has fallen into view
    EXPECT_EQ(text_of(Block_play::kTagClassicCoins), "80");
    EXPECT_EQ(sprites_showing("p6-23.png").size(), 4u);  // one mark on each cell
}

TEST_F(PlayLooks, TheWaitingPieceShowsWholeAtTheTopOfTheWell) {
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        start({.type = type});
        through_countdown();
        seconds(0.2f);
        Block_play* p = play();
        const int rows = view_of(p).board().rows;
        // Cell sprites are drawn at cell centres; those of the waiting piece lie inside the
        // visible rows, all four of them, at the top.
        int in_top_rows = 0;
        const float top = view_of(p).board_origin().y + rows * 50.0f;
        for (engine::Node* batch : view_of(p).board_layer()->children()) {
            if (batch->z_order() != 1) continue;  // the cells' batch, not their shadows'
            for (engine::Node* cell : batch->children())
                if (cell->position().y > top - 200 && cell->position().y < top) ++in_top_rows;
        }
        EXPECT_GE(in_top_rows, 4);
        EXPECT_EQ(view_of(p).piece()->position.y, rows);  // where it stands is unchanged
        TearDown();
        PageData::load();
    }
}

TEST_F(PlayLooks, TheGhostsOfAPageEachHaveTheirOwnColour) {
    start({.type = 1});
    through_countdown();
    seconds(0.5f);
    std::set<std::tuple<int, int, int>> tints;
    int ghosts = 0;
    for (engine::Node* n : view_of(play()).board_layer()->children()) {
        if (n->z_order() != 33) continue;
        ++ghosts;
        const engine::Color3b c = n->color();
        tints.insert({c.r, c.g, c.b});
    }
    ASSERT_GE(ghosts, 2);
    EXPECT_EQ(static_cast<int>(tints.size()), ghosts);
}

// (That the controls keep clear of the window's edges at every shape is the sheets' layout
// test's, on the art's solid parts.)
TEST_F(PlayLooks, EachToolsPriceSitsInsideItsButtonAtEveryShape) {
    for (auto [width, height] : {std::pair{720, 1280}, {768, 1280}, {960, 1280}}) {
        SCOPED_TRACE(width);
        start({.type = 0}, width, height);
        Block_play* p = play();
        for (int i = 0; i < 3; ++i) {
            const QvMenu* tool = i == 0   ? view_of(p).button(Play_view::Button::drill)
                                 : i == 1 ? view_of(p).button(Play_view::Button::melt)
                                          : view_of(p).button(Play_view::Button::best);
            const engine::Rectf face = tool->bounding_box();
            const engine::Rectf price =
                p->child_by_tag(Block_play::kTagPriceDrill + i)->bounding_box();
            EXPECT_GT(price.y, face.y + 8) << i;
            EXPECT_LT(price.right(), face.right()) << i;
            EXPECT_GT(price.h, 14) << i;  // large enough to read
        }
        TearDown();
    }
}

}  // namespace
}  // namespace play_test
