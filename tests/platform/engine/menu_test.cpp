/*
 * Checks how a menu turns touches into button presses, first by calling its touch handlers
 * directly and then by tapping a running headless scene. A press selects the item under the
 * finger, moves update that selection, and the release makes the call, which a small recorder
 * counts. The direct checks share one white texture for their sprites and send each touch through
 * began, moved and ended or cancelled by hand. Progress actions are also stepped by hand here,
 * with exact time slices.
 */
#include "platform/engine/ui/menu.h"

#include <gtest/gtest.h>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/sprites/progress_timer.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

class MenuItems : public ::testing::Test {
protected:
    void SetUp() override {
        texture_ = engine::Texture::make(fixtures::solid(40, 20, 0xffffffff),
                                         engine::PixelFormat::RGBA8888);
    }
    // The pool is shared by the whole program, so it is drained after each test to keep leftover
    // objects from reaching the next one.
    void TearDown() override {
        engine::AutoreleasePool::shared().drain();
        texture_ = nullptr;
    }
    engine::Sprite* image() { return engine::Sprite::create_with_texture(texture_); }
    engine::RefPtr<engine::Texture> texture_;
};

// Stands in for the game code behind a button. The item is given its raw address, so it has to
// outlive every press that can activate the item.
struct Target {
    int calls = 0;
    engine::MenuItem* last = nullptr;
    void pressed(engine::MenuItem* item) { ++calls, last = item; }
};

TEST_F(MenuItems, PressSelectsReleaseActivatesAndDisabledItemsIgnoreTouches) {
    engine::Sprite *normal = image(), *selected = image(), *disabled = image();
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, selected, disabled);
    Target target;
    item->set_target(&target, &Target::pressed);
    engine::Menu* menu = engine::Menu::create_with_item(item);
    // This hold, given back by release() at the end, keeps the menu alive on its own, including
    // after it leaves the parent it is given below.
    menu->retain();
    // The menu's origin is the centre of the design area; the item (40 x 20) is centred on it.
    const engine::Vec2f centre{384, 640};
    EXPECT_EQ(item->content_size(), (engine::Vec2f{40, 20}));
    EXPECT_TRUE(normal->is_visible());
    EXPECT_FALSE(selected->is_visible());

    // The item spans x 364 to 404 and y 630 to 650, so x = 414 misses it by 10.
    engine::Touch on(1, centre), off(2, {centre.x + 30, centre.y});
    EXPECT_FALSE(menu->touch_began(&off)) << "a touch beside the item is not claimed";
    ASSERT_TRUE(menu->touch_began(&on));
    EXPECT_TRUE(selected->is_visible());
    EXPECT_FALSE(normal->is_visible());
    // This one lands squarely on the item, so only the first touch, still held, can be the reason
    // for refusing it.
    engine::Touch second(3, centre);
    EXPECT_FALSE(menu->touch_began(&second)) << "one touch at a time";

    on.move_to({centre.x + 30, centre.y});  // slide off: the normal image comes back
    menu->touch_moved(&on);
    EXPECT_TRUE(normal->is_visible());
    on.move_to(centre);
    menu->touch_moved(&on);
    EXPECT_TRUE(selected->is_visible());
    menu->touch_ended(&on);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.last, item);
    EXPECT_TRUE(normal->is_visible());

    // Released away from the item: no call.
    engine::Touch away(4, centre);
    ASSERT_TRUE(menu->touch_began(&away));
    away.move_to({0, 0});
    menu->touch_moved(&away);
    menu->touch_ended(&away);
    EXPECT_EQ(target.calls, 1);

    // Released off the item without a move first: no call either.
    engine::Touch jump(7, centre);
    // With no move reported, the item is still selected when the touch ends, so touch_ended has to
    // check the release position itself.
    ASSERT_TRUE(menu->touch_began(&jump));
    jump.move_to({0, 0});
    menu->touch_ended(&jump);
    EXPECT_EQ(target.calls, 1);
    EXPECT_FALSE(item->is_selected());

    // Cancelled: unselected, no call.
    engine::Touch cancelled(5, centre);
    ASSERT_TRUE(menu->touch_began(&cancelled));
    menu->touch_cancelled(&cancelled);
    EXPECT_FALSE(item->is_selected());
    EXPECT_EQ(target.calls, 1);

    item->set_enabled(false);
    EXPECT_TRUE(disabled->is_visible());
    EXPECT_FALSE(normal->is_visible());
    engine::Touch refused(6, centre);
    EXPECT_FALSE(menu->touch_began(&refused));
    // Each refusal is tested alone: the item is enabled again before the menu is hidden, and the
    // menu shown again before its parent is hidden.
    item->set_enabled(true);
    menu->set_visible(false);
    EXPECT_FALSE(menu->touch_began(&refused)) << "hidden menus take no touch";
    menu->set_visible(true);
    engine::Node* hidden_parent = engine::Node::create();
    hidden_parent->add_child(menu);
    hidden_parent->set_visible(false);
    EXPECT_FALSE(menu->touch_began(&refused)) << "nor menus under a hidden parent";
    menu->remove_from_parent();

    // A tint on the menu reaches the images (greyed buttons).
    menu->set_color({127, 127, 127});
    engine::DrawList list;
    menu->visit(list, engine::Affine{});
    ASSERT_FALSE(list.vertices().empty());
    // The sprites were given no colour of their own, so 127 can only have come down from the menu.
    EXPECT_EQ(list.vertices()[0].r, 127);
    EXPECT_EQ(list.vertices()[0].b, 127);
    menu->release();
}

TEST_F(MenuItems, ProgressToRunsThePercentage) {
    engine::ProgressTimer* timer = engine::ProgressTimer::create(image());
    timer->set_percentage(20);
    engine::ProgressTo* to = engine::ProgressTo::create(1.0f, 70);
    // Halfway through the second the value is 20 + (70 - 20) * 0.5 = 45. The next step brings the
    // total to 1.1 s, past the end, and the value must stop at 70.
    to->start_with_target(timer);
    to->step(0);
    to->step(0.5f);
    EXPECT_NEAR(timer->percentage(), 45, 0.01);
    to->step(0.6f);
    EXPECT_NEAR(timer->percentage(), 70, 0.01);
    EXPECT_TRUE(to->is_done());
    // The start is the given 100, not the 70 the timer was left at: a quarter of the way gives 100
    // - 25 = 75, where starting from 70 would give 52.5.
    engine::ProgressFromTo* from_to = engine::ProgressFromTo::create(2.0f, 100, 0);
    from_to->start_with_target(timer);
    from_to->step(0);
    from_to->step(0.5f);
    EXPECT_NEAR(timer->percentage(), 75, 0.01);
}

}  // namespace

#include "tests/support/headless_run.h"

namespace {

// A menu on a running scene receives touches through the dispatcher, ahead of ordinary layers,
// and swallows the ones it claims.
TEST(MenuOnScreen, TapActivatesOnceAndSwallowsTheTouch) {
    test_support::HeadlessRun run;
    engine::RefPtr<engine::Texture> t =
        engine::Texture::make(fixtures::solid(100, 100, 0xffffffff), engine::PixelFormat::RGBA8888);
    engine::Scene* scene = engine::Scene::create();
    struct Behind : engine::Layer {
        int touches = 0;
        // Claims every touch it is offered, so the count shows exactly which taps got past the
        // menu.
        bool touch_began(engine::Touch*) override { return ++touches, true; }
    };
    auto* behind = new Behind();
    behind->autorelease();
    behind->set_touch_enabled(true);
    scene->add_child(behind);
    Target target;
    engine::MenuItemSprite* item =
        engine::MenuItemSprite::create(engine::Sprite::create_with_texture(t));
    item->set_target(&target, &Target::pressed);
    engine::Menu* menu = engine::Menu::create_with_item(item);
    scene->add_child(menu);
    run.show(scene);
    run.tap({384, 640});
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(behind->touches, 0) << "the menu swallowed it";
    // The button covers x 334 to 434 and y 590 to 690, so this tap misses it. It also proves that
    // the layer behind does listen, which gives the earlier count of 0 its meaning.
    run.tap({100, 100});
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(behind->touches, 1) << "a touch beside the button goes on";
    item->set_enabled(false);
    run.tap({384, 640});
    EXPECT_EQ(target.calls, 1);
}

}  // namespace
