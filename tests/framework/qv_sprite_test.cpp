// State sprites as nodes: placement by frame name, the update that starts with the second frame,
// callbacks with the sprite, cloning and the text form. The state table's own rules are covered
// in qv_state_table_test.cpp.
#include "framework/qv_sprite.h"

#include <gtest/gtest.h>

#include "framework/qv_layout.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Callback target that counts its calls. It is reference counted, and the fixture holds the
// reference from new until TearDown.
class Watcher : public engine::Ref {
public:
    void on_frame(QvSprite* s) {
        ++frames;
        last = s;
    }
    void on_wrap(QvSprite* s) {
        ++wraps;
        last = s;
    }
    // Takes the sprite out of its layer from inside the sprite's own callback. It leaves last
    // alone, so the watcher keeps no pointer to a sprite that may be gone afterwards.
    void remove_it(QvSprite* s) {
        ++frames;
        s->remove_from_parent();
    }
    int frames = 0, wraps = 0;
    QvSprite* last = nullptr;
};

class StateSprites : public fw::TitleSheetTest {
protected:
    // The base SetUp must run first: it starts the headless director and registers the title
    // sheet, and launch<0>() needs the director to show S0, whose layer the tests add sprites to.
    void SetUp() override {
        fw::TitleSheetTest::SetUp();
        watcher_ = new Watcher();
        launch<0>();
    }
    // The watcher's own reference goes last, after the director has shut down, so sprites that
    // still name it as a target are not left with the final one.
    void TearDown() override {
        fw::TitleSheetTest::TearDown();
        watcher_->release();
    }
    engine::Layer* layer() { return running()->getSceneLayer(); }
    // Looks the frame up in the shared cache, so tests can compare it by pointer with the frame a
    // sprite shows.
    static engine::SpriteFrame* frame(const char* name) {
        return engine::SpriteFrameCache::shared().frame(name);
    }
    Watcher* watcher_ = nullptr;
};

TEST_F(StateSprites, FrameNamesPlaceTheSprite) {
    QvSprite* placed = QvSprite::qvcreate(nullptr, 0, nullptr, "p1-02.png1");
    EXPECT_EQ(placed->getStateName(), "a");
    EXPECT_EQ(placed->sprite_frame(), frame("p1-02.png1"));
    EXPECT_FLOAT_EQ(placed->position().x, 384.5f);
    EXPECT_FLOAT_EQ(placed->position().y, 1101);

    // Any other name goes to the centre of the design size, unconverted.
    QvSprite* centred = QvSprite::qvcreate(nullptr, 0, nullptr, "p1-01.png");
    EXPECT_FLOAT_EQ(centred->position().x, 384);
    EXPECT_FLOAT_EQ(centred->position().y, 640);

    // A sprite already placed keeps its place; later states do not move it.
    QvSprite* kept = QvSprite::qvcreate(nullptr, 0);
    kept->set_position(10, 20);
    kept->__addState(nullptr, 0, nullptr, "x", "p1-02.png1", 0.1f);
    placed->__addState(nullptr, 0, nullptr, "b", "p1-03.png1", 0.1f);
    EXPECT_FLOAT_EQ(kept->position().x, 10);
    EXPECT_FLOAT_EQ(placed->position().y, 1101);
}

TEST_F(StateSprites, OneFrameNeverAnimatesAndTwoFramesStep) {
    // A sprite created with a frame name gets a state called "a", which is why the wrap callback
    // can be set under that name. 120 frames are two seconds, ample time for a callback to show up
    // if an update were running.
    QvSprite* still = QvSprite::qvcreate(nullptr, 0, nullptr, "p1-13.png");
    still->setStateCallBack("a", watcher_, qv_sprite_selector(&Watcher::on_wrap));
    layer()->add_child(still);
    frames(120);
    EXPECT_FALSE(still->isAnimating());
    EXPECT_EQ(watcher_->wraps, 0) << "no update, no callbacks";

    QvSprite* anim = QvSprite::qvcreate(nullptr, 0);
    anim->__addState(nullptr, 0, nullptr, "blink", "p1-13.png", 0.1f);
    EXPECT_FALSE(anim->isAnimating());
    // The second frame of a state is what starts the update. Its callback runs when the animation
    // steps onto this frame, not when the frame ends.
    anim->__addState(nullptr, 0, nullptr, "blink", "p1-14.png", 0.1f, watcher_,
                     qv_sprite_selector(&Watcher::on_frame));
    EXPECT_TRUE(anim->isAnimating());
    anim->setStateCallBack("blink", watcher_, qv_sprite_selector(&Watcher::on_wrap));
    layer()->add_child(anim);
    frames(6);  // 0.1 s: not yet past the first frame's end
    EXPECT_EQ(anim->getFrameIndex(), 0);
    // The seventh frame brings the elapsed time to 7/60 s, about 0.117, which exceeds 0.1 and
    // steps to frame 1.
    frames(1);
    EXPECT_EQ(anim->getFrameIndex(), 1);
    EXPECT_EQ(anim->sprite_frame(), frame("p1-14.png"));
    EXPECT_EQ(watcher_->frames, 1);
    EXPECT_EQ(watcher_->last, anim) << "callbacks get the sprite";
    // Thirteen frames make about 0.217 s, past the lap of 0.2 s. The animation returns to frame 0
    // and the wrap callback runs once.
    frames(6);
    EXPECT_EQ(anim->getFrameIndex(), 0);
    EXPECT_EQ(anim->sprite_frame(), frame("p1-13.png"));
    EXPECT_EQ(watcher_->wraps, 1);
    // Another second holds five laps of 0.2 s on top of the wrap already counted, so the bound of
    // 5 leaves one lap of slack for rounding.
    frames(60);
    EXPECT_GE(watcher_->wraps, 5);
}

TEST_F(StateSprites, ACallbackMayRemoveTheSprite) {
    QvSprite* s = QvSprite::qvcreate(nullptr, 0);
    s->__addState(nullptr, 0, nullptr, "a", "p1-13.png", 0.05f);
    s->__addState(nullptr, 0, nullptr, "a", "p1-14.png", 0.05f, watcher_,
                  qv_sprite_selector(&Watcher::remove_it));
    layer()->add_child(s);
    const size_t children = layer()->child_count();
    // The callback runs at about the fourth frame. If the sprite went on updating, it would wrap
    // after 0.1 s and reach its second frame again by the tenth, making the count 2. The sprite
    // itself is not touched after this point.
    frames(10);
    EXPECT_EQ(watcher_->frames, 1);
    EXPECT_EQ(layer()->child_count(), children - 1);
}

TEST_F(StateSprites, EngineStyleFormsWithoutTheCallSiteMakeAndAddNothing) {
    // Only the qvcreate forms build a state sprite; the engine's forms must not hand back a
    // plain engine sprite that a caller would take for one.
    EXPECT_EQ(QvSprite::create(), nullptr);
    EXPECT_EQ(QvSprite::create(nullptr, "p1-01.png"), nullptr);
    EXPECT_EQ(QvSprite::create("12", "Arial", 20, engine::Color3b{255, 0, 0}), nullptr);
    EXPECT_EQ(QvSprite::create_with_frame_name("p1-01.png"), nullptr);

    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, "p1-01.png");
    // The sprite already has state "a", so a count of 0 for "b" shows that the frame was dropped
    // and not merely left unselected.
    sprite->addState(nullptr, "b", "p1-02.png1", 0.1f);
    EXPECT_EQ(sprite->getFrameCount("b"), 0);
    EXPECT_EQ(sprite->getStateName(), "a");
}

TEST_F(StateSprites, StatesSwitchByName) {
    QvSprite* cell = QvSprite::qvcreate(nullptr, 0);
    const char* frames_of[] = {"p1-13.png", "p1-14.png", "p1-15.png"};
    const char* names[] = {"grid_I", "grid_T", "grid_S"};
    for (int i = 0; i < 3; ++i) cell->__addState(nullptr, 0, nullptr, names[i], frames_of[i], 0);
    // Runs backwards because "grid_I", added first, is already current: starting with "grid_S"
    // makes each selection a real change. The loop ends on "grid_I", the name expected after the
    // unknown one below.
    for (int i = 2; i >= 0; --i) {
        cell->setStateName(names[i]);
        EXPECT_EQ(cell->sprite_frame(), frame(frames_of[i])) << names[i];
        EXPECT_EQ(cell->getStateName(), names[i]);
    }
    cell->setStateName("grid_Q");
    EXPECT_EQ(cell->getStateName(), "grid_I") << "unknown names are ignored";
    cell->set_flip_x(true);
    engine::DrawList list;
    cell->draw(list, engine::Affine{});
    EXPECT_FALSE(cell->is_flip_x()) << "a state sprite is drawn unflipped";
}

TEST_F(StateSprites, ClonesCopyStatesFramesAndPlaceButNotWrapCallbacks) {
    QvSprite* s = QvSprite::qvcreate(nullptr, 0);
    s->__addState(nullptr, 0, nullptr, "walk", "p1-13.png", 0.2f);
    s->__addState(nullptr, 0, nullptr, "walk", "p1-14.png", 0.3f, watcher_,
                  qv_sprite_selector(&Watcher::on_frame));
    s->__addState(nullptr, 0, nullptr, "idle", "p1-15.png", 0.5f);
    s->setStateCallBack("walk", watcher_, qv_sprite_selector(&Watcher::on_wrap));
    s->set_position(50, 60);
    QvSprite* copy = s->clone();
    EXPECT_EQ(copy->getStateName(), "idle") << "the first state by name becomes current";
    EXPECT_EQ(copy->getFrameCount("walk"), 2);
    EXPECT_EQ(copy->getFrameCount("idle"), 1);
    EXPECT_FLOAT_EQ(copy->position().x, 50);
    // The clone animates although its current state "idle" has a single frame, because "walk"
    // brought a second one.
    EXPECT_TRUE(copy->isAnimating());
    // Selecting a state starts it at frame 0 with no time elapsed, so the frame counts below are
    // measured from here. The original is never added to the layer and cannot add to the watcher's
    // counts.
    copy->setStateName("walk");
    layer()->add_child(copy);
    frames(13);  // past 0.2 s: the second frame with its callback
    EXPECT_EQ(copy->getFrameIndex(), 1);
    EXPECT_EQ(watcher_->frames, 1);
    // 31 frames in all are about 0.517 s, past the lap of 0.2 + 0.3 s. With no wrap callback the
    // first frame's own would run, and that frame has none.
    frames(18);  // past 0.5 s: wrap-around, whose callback was not copied
    EXPECT_EQ(copy->getFrameIndex(), 0);
    EXPECT_EQ(watcher_->wraps, 0);
}

TEST_F(StateSprites, TextSpritesShowTheirTextTintedAndCloneAsText) {
    QvSprite* text = QvSprite::qvcreate(nullptr, 0, "12", "Arial", 32, engine::Color3b{255, 0, 0});
    ASSERT_NE(text->texture(), nullptr);
    EXPECT_EQ(text->color().g, 0);
    const float narrow = text->content_size().x;
    text->setString("12345");
    EXPECT_GT(text->content_size().x, narrow);
    text->set_position(7, 8);
    // Cloned after setString, so matching widths show that the copy carries the current text and
    // not the "12" it was created with.
    QvSprite* copy = text->clone();
    ASSERT_NE(copy->texture(), nullptr);
    EXPECT_FLOAT_EQ(copy->content_size().x, text->content_size().x);
    EXPECT_EQ(copy->color().r, 255);
    EXPECT_EQ(copy->color().g, 0);
    EXPECT_FLOAT_EQ(copy->position().y, 8);
    EXPECT_EQ(copy->getFrameCount(nullptr), 0) << "no states";
}

TEST_F(StateSprites, AFrameNoSheetHoldsEndsTheProgramNamingIt) {
    // The statement runs in a child process, so ending the program does not end the test run. The
    // pattern is matched against the child's error output, with the dot escaped to match
    // literally.
    EXPECT_EXIT(QvSprite::qvcreate(nullptr, 0, nullptr, "nowhere.png"),
                ::testing::ExitedWithCode(1), "nowhere\\.png");
}

}  // namespace
