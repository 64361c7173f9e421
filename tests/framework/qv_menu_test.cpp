// Buttons on a headless phone with the game's own title sheet: where they stand, the pressed
// image, the newest-scene rule, the scroll-view drag rule, priorities and a missing frame.
#include "framework/qv_menu.h"

#include <gtest/gtest.h>

#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "framework/qv_scroll_view.h"
#include "framework/qv_sprite.h"
#include "tests/framework/scene_fixture.h"

namespace {

using fw::Screen;

class Target : public engine::Layer {
public:
    void tapped(QvMenu* button) {
        ++taps;
        last = button;
    }
    void other(QvMenu*) { ++others; }
    // A button that closes the panel it stands on, as a result panel's buttons do.
    void close_panel(QvMenu* button) {
        ++taps;
        button->parent()->remove_from_parent(true);
    }
    int taps = 0, others = 0;
    QvMenu* last = nullptr;
};

class Buttons : public fw::TitleSheetTest {
protected:
    void SetUp() override {
        fw::TitleSheetTest::SetUp();
        target_ = new Target();
    }
    void TearDown() override {
        fw::TitleSheetTest::TearDown();
        target_->release();
    }
    QvMenu* button(const char* frame, void (Target::*method)(QvMenu*) = &Target::tapped) {
        return QvMenu::create(nullptr, frame, target_,
                              menu_new_selector(nullptr, 0, nullptr, method));
    }
    static void down(engine::Vec2f p) { engine::Director::shared().inject_touch_began(1, p); }
    static void move(engine::Vec2f p) { engine::Director::shared().inject_touch_moved(1, p); }
    static void up(engine::Vec2f p) { engine::Director::shared().inject_touch_ended(1, p); }
    void tap(engine::Vec2f p) {
        down(p);
        frames(1);
        up(p);
        frames(1);
    }
    Target* target_ = nullptr;
};

TEST_F(Buttons, PositionedFramesStandAtTheirSheetPlaceAndOthersAtTheCentre) {
    launch<0>();
    QvMenu* placed = button("p1-02.png1");
    engine::Vec2f sheet = qv_point_of("p1-02.png1");
    EXPECT_FLOAT_EQ(sheet.x, 384.5f);
    EXPECT_FLOAT_EQ(sheet.y, 880.8f);
    EXPECT_FLOAT_EQ(placed->position().x, 384.5f);
    EXPECT_FLOAT_EQ(placed->position().y, 1101);  // 880.8 x 1280 / 1024
    EXPECT_FLOAT_EQ(placed->content_size().x, 515);
    EXPECT_FLOAT_EQ(placed->content_size().y, 126);

    QvMenu* centred = button("p1-01.png");
    EXPECT_FLOAT_EQ(centred->position().x, 384);
    EXPECT_FLOAT_EQ(centred->position().y, 640);
    EXPECT_FALSE(centred->ignores_anchor_point_for_position());
    EXPECT_EQ(centred->getQvMenuPriority(), -128);
}

TEST_F(Buttons, PressShowsTheImageMovedRightAndDownUntilRelease) {
    launch<0>();
    QvMenu* b = button("p1-12.png1");
    running()->getSceneLayer()->add_child(b);
    frames(1);
    const engine::Vec2f at = b->position();
    down(at);
    frames(1);
    engine::Sprite* pressed = b->getSelectedSprite();
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(pressed->is_visible());
    EXPECT_FALSE(b->getNormalSprite()->is_visible());
    EXPECT_FLOAT_EQ(pressed->position().x - b->getNormalSprite()->position().x, 4);
    EXPECT_FLOAT_EQ(pressed->position().y - b->getNormalSprite()->position().y, -4);
    EXPECT_EQ(target_->taps, 0) << "a press alone calls nothing";
    up(at);
    frames(1);
    EXPECT_TRUE(b->getNormalSprite()->is_visible());
    EXPECT_EQ(target_->taps, 1);
    EXPECT_EQ(target_->last, b) << "the callback gets the button";
}

// The press may take the button away with its panel; the release must not touch it after.
TEST_F(Buttons, AButtonWhoseCallbackRemovesItsPanelIsNotUsedAfterwards) {
    launch<0>();
    engine::Layer* panel = engine::Layer::create();
    const size_t before = running()->getSceneLayer()->child_count();
    running()->getSceneLayer()->add_child(panel);
    QvMenu* b = button("p1-12.png1", &Target::close_panel);
    panel->add_child(b);
    frames(1);
    const engine::Vec2f at = b->position();
    tap(at);
    EXPECT_EQ(target_->taps, 1);
    EXPECT_EQ(running()->getSceneLayer()->child_count(), before) << "the panel is gone";
}

TEST_F(Buttons, ASelectorPassedWithoutARecordFiresAndTheRecordedOneWins) {
    launch<0>();
    const SEL_QvMenu other = static_cast<SEL_QvMenu>(&Target::other);
    auto press = [&](bool recorded) {
        if (recorded) menu_new_selector(nullptr, 0, nullptr, &Target::tapped);
        QvMenu* b = QvMenu::create(nullptr, "p1-12.png1", target_, other);
        running()->getSceneLayer()->add_child(b);
        frames(1);
        tap(b->position());
        b->remove_from_parent();
        return b;
    };
    press(false);  // no record: the selector passed to create is the one called
    EXPECT_EQ(target_->others, 1);
    press(true);  // a record made for this create wins over the selector beside it
    EXPECT_EQ(target_->others, 1);
    EXPECT_EQ(target_->taps, 1);
    press(false);  // the record went with that button: the next falls back again
    EXPECT_EQ(target_->others, 2);
    EXPECT_EQ(target_->taps, 1);
}

TEST_F(Buttons, OnlyTheNewestScenesButtonsFire) {
    launch<0>();
    QvMenu* b = button("p1-12.png1");
    running()->getSceneLayer()->add_child(b);
    frames(1);
    ASSERT_EQ(qv_getNewestSceneForMenu(), nullptr) << "no navigation yet";
    tap(b->position());
    EXPECT_EQ(target_->taps, 1) << "the first press works";
    EXPECT_EQ(qv_getNewestSceneForMenu(), running()) << "and records the title scene";

    // During a slide the outgoing scene's button does nothing, even if its item is activated.
    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    frames(2);
    tap(b->position());
    b->getMenuItemSprite()->activate();
    EXPECT_EQ(target_->taps, 1);
    frames(40);
    b->getMenuItemSprite()->activate();
    EXPECT_EQ(target_->taps, 1) << "a scene pushed over is not the newest";
    __qv_pop_scene(nullptr, 0);
    frames(40);
    tap(b->position());
    EXPECT_EQ(target_->taps, 2) << "back on top, it works again";
}

TEST_F(Buttons, LowerPriorityIsAskedFirst) {
    launch<0>();
    QvMenu* first = button("p1-12.png1", &Target::tapped);
    QvMenu* second = button("p1-12.png1", &Target::other);
    running()->getSceneLayer()->add_child(first);
    running()->getSceneLayer()->add_child(second);
    frames(1);
    tap(first->position());
    EXPECT_EQ(target_->taps, 1) << "equal priorities: the first registered wins";
    second->setQvMenuPriority(-200);
    tap(first->position());
    EXPECT_EQ(target_->others, 1);
    EXPECT_EQ(target_->taps, 1);
}

TEST_F(Buttons, InsideAScrollViewADragOfMoreThanThirtyPointsGivesThePressUp) {
    launch<0>();
    QvScrollView* view = QvScrollView::create({768, 1280});
    QvMenu* b = button("p1-12.png1");
    view->getContainer()->add_child(b);
    running()->getSceneLayer()->add_child(view);
    frames(1);
    EXPECT_TRUE(b->isInScrollView());
    const engine::Vec2f at = b->position();
    struct Case {
        float dx, dy;
        int taps;
    } cases[] = {{30, 0, 1}, {0, -30, 1}, {30.5f, 0, 0}, {0, 30.5f, 0}, {-31, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        target_->taps = 0;
        view->getContainer()->set_position(0, 0);
        down(at);
        frames(1);
        // The press is judged on the finger, not on where the view has scrolled the button to.
        move(at + engine::Vec2f{c.dx * 0.5f, c.dy * 0.5f});
        frames(1);
        move(at + engine::Vec2f{c.dx, c.dy});
        frames(1);
        view->getContainer()->set_position(0, 0);
        up(at);
        frames(1);
        EXPECT_EQ(target_->taps, c.taps);
        EXPECT_FALSE(b->isTracking());
    }

    // Outside the view's window the button takes no touch at all.
    view->setViewSize({10, 10});
    tap(at);
    EXPECT_EQ(target_->taps, 0);
}

TEST_F(Buttons, AMissingFrameEndsTheProgramNamingIt) {
    launch<0>();
    EXPECT_EXIT(button("no-such-frame.png1"), ::testing::ExitedWithCode(1),
                "text=按钮初始化时出错，normal图像找不到: no-such-frame.png1。");
    EXPECT_EXIT(button("no-such-frame.png1"), ::testing::ExitedWithCode(1),
                "the button picture \"no-such-frame\\.png1\" is in no loaded sprite sheet");
}

}  // namespace

namespace {

// The title sheet composed by name alone: the background centred, every other frame at its
// sheet place. Written out for a person to look at, at a phone's and a tablet's shape.
TEST_F(Buttons, TitleFramesComposeByNameAlone) {
    launch<0>();
    engine::Layer* layer = running()->getSceneLayer();
    layer->add_child(QvSprite::qvcreate(nullptr, 0, nullptr, "p1-01.png"));
    const char* sprites[] = {"p1-02.png1", "p1-03.png1", "p1-10.png1"};
    for (const char* f : sprites) layer->add_child(QvSprite::qvcreate(nullptr, 0, nullptr, f));
    const char* buttons[] = {"p1-04.png1", "p1-05.png1", "p1-06.png1", "p1-07.png1",
                             "p1-08.png1", "p1-09.png1", "p1-11.png1", "p1-12.png1"};
    for (const char* f : buttons) layer->add_child(button(f));
    for (int shape = 0; shape < 2; ++shape) {
        if (shape == 1) engine::Director::shared().set_frame_size(768, 1024);  // 3:4
        frames(1);
        engine::Image shot;
        std::string error;
        ASSERT_TRUE(engine::Director::shared().capture_frame(shot, error)) << error;
        const std::string dir = std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework";
        std::filesystem::create_directories(dir);
        engine::save_png(dir + (shape ? "/title_by_name_3x4.png" : "/title_by_name_9x16.png"), shot,
                         error);
        // Every button lies inside the visible area.
        const engine::Vec2f o = qv_view_origin(), v = qv_view_size();
        for (engine::Node* child : layer->children()) {
            auto* b = dynamic_cast<QvMenu*>(child);
            if (!b) continue;
            const engine::Vec2f p = b->position();
            EXPECT_GE(p.x, o.x);
            EXPECT_LE(p.x, o.x + v.x);
            EXPECT_GE(p.y, o.y);
            EXPECT_LE(p.y, o.y + v.y);
        }
    }
}

}  // namespace
