// A window that changes shape lays the screen on show out again at once, keeps what the player
// had there, and a screen kept below comes back laid out for the new shape too.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_plist.h"
#include "game/screens/block_help.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

using engine::Vec2f;

// A screen that keeps its view, as the play screen does, and notes where touches land.
class Holder : public QvLayer {
public:
    static QvScene* qv_clone() {
        ++built;
        return qv_scene1<Holder>("Holder", &Holder::qv_clone);
    }
    bool init() {
        set_touch_enabled(true);
        return true;
    }
    bool keeps_its_view() const override { return true; }
    bool touch_began(engine::Touch* t) override {
        touched = t->location();
        return true;
    }
    static inline int built = 0;
    Vec2f touched{-1, -1};
};

class Relayout : public TitleRun {
protected:
    // Where the sound button belongs in the present view (it is placed from its sheet).
    static Vec2f sound_home() {
        Vec2f p = qv_point_of("p1-09.png1");
        return qv_pos(p.x, p.y);
    }
    void resize(int width, int height) {
        run().director().set_frame_size(width, height);
        run().step();  // the rebuilt screen is the one drawn in this frame
        ++frames_;
    }
    Block_Help* help() {
        return scene() ? dynamic_cast<Block_Help*>(scene()->getSceneLayer()) : nullptr;
    }
    void shoot(const std::string& name) {
        EXPECT_TRUE(test_support::HeadlessRun::save(run().capture(), test_output_path(name)));
    }
};

TEST_F(Relayout, TheTitleIsBuiltAgainForTheNewShapeAndKeepsTheSavedSwitch) {
    start(720, 1280);                  // 9:16
    tap(node(Block_Main::kTagSound));  // sound off: the mark shows
    seconds(5);
    shoot("relayout_title_9x16.png");
    Block_Main* before = title();
    const size_t nodes_before = before->children().size();
    const Vec2f old_home = node(Block_Main::kTagSound)->position();
    ASSERT_EQ(old_home, sound_home());

    resize(960, 1280);  // 3:4: the view is now 768 x 1024 points
    ASSERT_NEAR(qv_view_size().x, 768, 0.01);
    ASSERT_NEAR(qv_view_size().y, 1024, 0.01);
    EXPECT_NE(title(), before);
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_Main"});
    EXPECT_EQ(node(Block_Main::kTagSound)->position(), sound_home());
    EXPECT_NE(sound_home(), old_home);
    // The pos area follows the view (it is clamped to the largest one seen otherwise).
    EXPECT_EQ(qv_pos_size(), qv_view_size());
    EXPECT_TRUE(node(Block_Main::kTagSoundOff)->is_visible());
    // The entrance had played: the rebuilt title stands as the old one did, with the buttons
    // home and the decorations there, instead of playing it again.
    EXPECT_TRUE(title()->entrance_done());
    Vec2f classic = qv_point_of("p1-04.png1");
    EXPECT_EQ(node(0)->position(), qv_pos(classic.x, classic.y));
    EXPECT_EQ(title()->children().size(), nodes_before);
    // Its buttons work: the newest scene is the rebuilt one.
    EXPECT_EQ(qv_getNewestSceneForMenu(), scene());
    seconds(5);
    shoot("relayout_title_3x4.png");
    tap(node(Block_Main::kTagSound));
    EXPECT_FALSE(node(Block_Main::kTagSoundOff)->is_visible());
}

TEST_F(Relayout, TheHelpPageBeingReadStaysAndTheTitleBelowComesBackLaidOutAgain) {
    start(720, 1280);
    seconds(1);
    tap(node(Block_Main::kTagHelp));
    seconds(0.6f);
    ASSERT_NE(help(), nullptr);
    run().drag({600, 640}, {300, 640});
    seconds(0.4f);
    ASSERT_EQ(help()->scroll_layer()->getCurrentScreen(), 1);

    resize(768, 1024);  // landscape-ish 3:4 the other way round
    ASSERT_NE(help(), nullptr);
    EXPECT_EQ(help()->scroll_layer()->getCurrentScreen(), 1);
    EXPECT_EQ(help()->scroll_layer()->getPagesIndicatorPosition(), qv_pos_at(0.5, 0.07));
    EXPECT_EQ(qv_get_scene_stack_name_array(),
              (std::vector<std::string>{"Block_Main", "Block_Help"}));

    __qv_pop_scene(nullptr, 0);
    seconds(0.6f);  // the slide back from the left
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(node(Block_Main::kTagSound)->position(), sound_home());
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_Main"});
}

TEST_F(Relayout, AScreenOnItsWayInArrivesLaidOutForTheNewShape) {
    start(720, 1280);
    seconds(1);
    tap(node(Block_Main::kTagHelp));
    seconds(0.2f);  // in the middle of the slide
    resize(960, 1280);
    seconds(0.5f);
    ASSERT_NE(help(), nullptr);
    EXPECT_EQ(help()->scroll_layer()->getPagesIndicatorPosition(), qv_pos_at(0.5, 0.07));
    // Back on the title below: also laid out for the new shape.
    __qv_pop_scene(nullptr, 0);
    seconds(0.6f);  // the slide back from the left
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(node(Block_Main::kTagSound)->position(), sound_home());
}

TEST_F(Relayout, ATitleResizedDuringItsEntrancePlaysItAgain) {
    start(720, 1280);
    seconds(0.7f);  // the game-type buttons are on their way in
    resize(960, 1280);
    EXPECT_FALSE(title()->entrance_done());
    Vec2f classic = qv_point_of("p1-04.png1");
    EXPECT_NE(node(0)->position(), qv_pos(classic.x, classic.y));
    seconds(1.0f);
    EXPECT_EQ(node(0)->position(), qv_pos(classic.x, classic.y));
}

TEST_F(Relayout, AScreenThatKeepsItsViewIsScaledToFitAndTheScreensAfterItGetTheNewShape) {
    start(720, 1280);
    seconds(1);
    Holder::built = 0;
    qv_push_scene_from_normal(Holder::qv_clone());
    run().step(2);  // in, and the view held from the next frame on
    QvScene* holding = scene();
    ASSERT_EQ(scene_name(), "Holder");
    ASSERT_TRUE(run().director().is_view_held());

    resize(960, 1280);  // wider: the held 720 x 1280 points stand between bars
    EXPECT_EQ(scene(), holding);
    EXPECT_EQ(Holder::built, 1);
    EXPECT_NEAR(qv_view_size().x, 720, 0.01);
    EXPECT_NEAR(qv_view_size().y, 1280, 0.01);
    EXPECT_EQ(run().director().frame_size(), (Vec2f{720, 1280}));
    EXPECT_EQ(run().capture().width, 720);
    // The mouse in the middle of the window is the middle of the held view.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 480;
    down.button.y = 640;
    run().director().handle_event(down);
    auto* holder = dynamic_cast<Holder*>(holding->getSceneLayer());
    EXPECT_NEAR(holder->touched.x, 384, 0.5);
    EXPECT_NEAR(holder->touched.y, 640, 0.5);
    down.type = SDL_MOUSEBUTTONUP;
    run().director().handle_event(down);

    resize(720, 640);  // shorter: scaled to half, bars left and right again
    EXPECT_EQ(run().director().frame_size(), (Vec2f{360, 640}));
    EXPECT_NEAR(qv_view_size().y, 1280, 0.01);

    // Leaving it lets the view go: the title below comes back for the window's shape.
    __qv_pop_scene(nullptr, 0);
    run().step(2);
    EXPECT_FALSE(run().director().is_view_held());
    ASSERT_NE(title(), nullptr);
    EXPECT_NEAR(qv_view_size().x, 768, 0.01);  // 720 x 640 is wider than 3:4: a 480 column
    EXPECT_NEAR(qv_view_size().y, 1024, 0.01);
    EXPECT_EQ(run().director().frame_size(), (Vec2f{480, 640}));
    EXPECT_EQ(node(Block_Main::kTagSound)->position(), sound_home());
}

TEST_F(Relayout, ManySizesInOneFrameBuildTheScreenOnce) {
    start(720, 1280);
    Block_Main* before = title();
    for (int w : {700, 800, 900, 960}) run().director().set_frame_size(w, 1280);
    run().step();
    Block_Main* after = title();
    EXPECT_NE(after, before);
    run().step();
    EXPECT_EQ(title(), after);  // nothing left over for the next frame
    EXPECT_EQ(node(Block_Main::kTagSound)->position(), sound_home());
}

}  // namespace
}  // namespace testing_app
