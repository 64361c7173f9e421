// The play screen on phones taller than the reference one: built for a 720-point-wide view and
// shown scaled down whole (qv::narrow_fit), its board whole and every control inside the part
// of the screen no notch or home indicator covers, beside the board, and touches landing where
// they are shown.
#include "framework/qv_menu.h"
#include "game/play/block_pause.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using engine::Rectf;
using engine::Vec2f;

// The corners of `r` in the layer, as the screen shows them.
Rectf on_screen(const engine::Node* layer, Rectf r) {
    const Vec2f a = layer->convert_to_world_space({r.x, r.y});
    const Vec2f b = layer->convert_to_world_space({r.right(), r.top()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

bool inside(const Rectf& inner, const Rectf& outer) {
    const float e = 0.01f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.right() <= outer.right() + e &&
           inner.top() <= outer.top() + e;
}

class TallPhone : public PlayRun {
protected:
    Rectf safe_area() {
        const engine::Director& d = run().director();
        return {d.safe_origin().x, d.safe_origin().y, d.safe_size().x, d.safe_size().y};
    }
    std::vector<const QvMenu*> buttons() {
        using B = Play_view::Button;
        const Play_view view = view_of(play());
        std::vector<const QvMenu*> out;
        for (B b : {B::store, B::top_score, B::pause, B::share, B::more_apps, B::hold, B::rotate,
                    B::drill, B::melt, B::best})
            if (const QvMenu* button = view.button(b); button && button->is_visible())
                out.push_back(button);
        return out;
    }
    static Vec2f centre(const engine::Node* n) {
        return n->convert_to_world_space(n->content_size() * 0.5f);
    }
};

TEST_F(TallPhone, EveryTypeShowsItsBoardWholeAndItsControlsInsideTheSafeArea) {
    struct Shape {
        const char* name;
        int width, height;
        std::array<float, 4> insets;
        int rows;
    } shapes[] = {
        {"9:19.5", 720, 1560, {}, 27},
        {"9:22", 720, 1760, {}, 27},
        // 390 x 844 points with a notch and a home indicator: the 27 rows still fit.
        {"9:19.5 notch", 390, 844, {47, 0, 34, 0}, 27},
    };
    for (const Shape& shape : shapes) {
        for (int type : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << shape.name << " type " << type);
            start({.type = type}, shape.width, shape.height, shape.insets);
            Block_play* p = play();
            const Play_view view = view_of(p);
            const Rectf safe = safe_area();
            const int rows = view.board().rows;
            EXPECT_EQ(rows, shape.rows);
            EXPECT_LT(p->scale_x(), 1);
            const Vec2f origin = view.board_origin();
            const Rectf board = on_screen(p, {origin.x, origin.y, 500, rows * 50.0f});
            EXPECT_TRUE(inside(board, safe))
                << "board " << board.x << "," << board.y << " " << board.w << "x" << board.h;
            for (const QvMenu* b : buttons()) {
                const Rectf box = on_screen(p, b->bounding_box());
                EXPECT_TRUE(inside(box, safe)) << "button at " << box.x << "," << box.y;
                // Beside the board, never over it (the solid parts' spacing is the sheets'
                // layout test's).
                EXPECT_GT(centre(b).x, board.right() + 30) << "button at " << box.x << "," << box.y;
            }
            TearDown();
            PageData::load();
        }
    }
}

TEST_F(TallPhone, TouchesLandOnTheBoardAndTheButtonsWhereTheyAreShown) {
    start({.type = 1}, 390, 844, {47, 0, 34, 0});
    through_countdown();
    ASSERT_LT(play()->scale_x(), 1);
    const Result_node target = view_of(play()).suggestion(0, 0);
    ASSERT_FALSE(target.empty());
    run().tap(suggestion_point(target));
    EXPECT_TRUE(view_of(play()).placing());
    ASSERT_TRUE(until(
        [&] {
            const Play_view v = view_of(play());
            return !v.placing() && v.play_state() == Block_play::kPlaying;
        },
        5));
    run().tap(centre(view_of(play()).button(Play_view::Button::pause)));
    EXPECT_EQ(scene_name(), "Block_Pause");
}

}  // namespace
}  // namespace play_test
