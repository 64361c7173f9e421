// The scene stack and navigation, driven on a headless director: the record kept beside the
// engine's stack, the refusals and their messages, pops with and without rebuilding, the slide
// with which a screen leaves, and the back key.
#include "framework/qv_scene.h"

#include <gtest/gtest.h>

#include "framework/qv_texts.h"
#include "framework/qv_transition.h"
#include "tests/framework/scene_fixture.h"

namespace {

using fw::Screen;

// The fixture adds nothing to fw::SceneStackTest; it gives these tests their suite name. launch,
// running, names, frames and capture_ come from the base. A screen made from Screen<N> is recorded
// under the name "S" followed by N, which is what the expected strings rely on.
class SceneStack : public fw::SceneStackTest {};

TEST_F(SceneStack, FirstSceneMakesTheBottomEntry) {
    launch<0>();
    ASSERT_EQ(qv::scene_stack().size(), 1u);
    const PUSH_INFO& bottom = qv::scene_stack()[0];
    EXPECT_EQ(bottom.slide, SLIDE_NORMAL);
    EXPECT_EQ(bottom.duration, 0);
    EXPECT_EQ(bottom.gap, 0);
    // The top entry holds no scene pointer, because the running scene can be asked for instead.
    // The pointer is filled in when another screen is pushed over the entry.
    EXPECT_EQ(bottom.scene, nullptr);
    EXPECT_EQ(bottom.name, "S0");
    // Later screens do not make another bottom entry.
    Screen<1>::qv_clone();
    EXPECT_EQ(qv::scene_stack().size(), 1u);
    // The Chinese parts pass through fw::gbk while the scene names are joined on unchanged, so the
    // expected text is assembled from pieces. A single entry shows no " > " separator.
    EXPECT_EQ(qv_get_scene_stack_string(), fw::gbk("●● 现有场景栈：") + "S0" + fw::gbk(" ●●"));
}

TEST_F(SceneStack, PushKeepsTheSceneBelowAndNamesTheNewTop) {
    launch<0>();
    QvScene* first = running();
    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    // The record is checked before any frame is stepped: a push updates it during the call, not
    // when the slide ends.
    EXPECT_EQ(names(), "S0 S1");
    EXPECT_EQ(qv::scene_stack()[0].scene, first);
    EXPECT_EQ(qv::scene_stack()[1].slide, SLIDE_RIGHT);
    EXPECT_FLOAT_EQ(qv::scene_stack()[1].duration, 0.5f);
    EXPECT_FLOAT_EQ(qv::scene_stack()[1].gap, 8);
    EXPECT_EQ(qv::scene_stack()[1].scene, nullptr);
    // Forty frames outlast the 0.5 s slide, so the running scene is S1 itself again and no longer
    // the transition that carried it in.
    frames(40);
    ASSERT_NE(running(), nullptr);
    EXPECT_STREQ(running()->getSceneName(), "S1");
    EXPECT_EQ(qv_getNewestSceneForMenu(), running());
    EXPECT_EQ(qv_get_scene_stack_string(), fw::gbk("●● 现有场景栈：") + "S0 > S1" + fw::gbk(" ●●"));
}

TEST_F(SceneStack, NameBelowTheTopIsRefusedAndTheTopsOwnNameAccepted) {
    launch<0>();
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    // A frame after a navigation lets the director switch scenes before the next call looks at the
    // running one.
    frames(1);
    // S0 lies under the top entry S1, so the name check refuses it. The message carries the stack
    // listing on a second line.
    qv_push_scene_from_normal(Screen<0>::qv_clone());
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.last_text(), fw::gbk("不能压入") + "S0" + fw::gbk(", 前面栈中已有此场景。") +
                                        "\r\n" + fw::gbk("●● 现有场景栈：") + "S0 > S1" +
                                        fw::gbk(" ●●"));
    EXPECT_EQ(names(), "S0 S1") << "a refused push leaves the record";
    frames(1);

    qv_replace_scene_from_normal(Screen<0>::qv_clone());
    // The captured reports add up over the whole test: this is one for the push and one for the
    // replace.
    ASSERT_EQ(capture_.all().size(), 2u);
    // rfind with position 0 can match at the very start only, so this is a prefix test and the
    // rest of the message is left open.
    EXPECT_EQ(capture_.last_text().rfind(fw::gbk("不能替换为") + "S0", 0), 0u);
    frames(1);

    qv_push_scene_from_normal(Screen<2>::qv_clone());
    frames(1);
    // S2 is the top entry here, and the name check looks at the entries below the top. The second
    // S2 therefore goes in without a report and the count stays at two.
    qv_push_scene_from_normal(Screen<2>::qv_clone());
    frames(1);
    EXPECT_EQ(capture_.all().size(), 2u);
    // The refused replace still changed the engine's scene, but not the record.
    EXPECT_EQ(names(), "S0 S1 S2 S2") << "the top's own name may come again";
}

TEST_F(SceneStack, TwelveEntriesRefuseAPushButAllowAReplace) {
    launch<0>();
    // The screen number is a template argument, so a loop counter cannot supply it and the pushes
    // are written out. The launched screen and eleven pushes make twelve entries.
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<2>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<3>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<4>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<5>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<6>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<7>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<8>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<9>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<10>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<11>::qv_clone());
    frames(1);
    ASSERT_EQ(qv::scene_stack().size(), 12u);
    EXPECT_TRUE(capture_.all().empty());

    // The limit is tested before an entry is added: with 11 entries the push of S11 was accepted
    // in silence, with 12 this one is refused and the size stays 12.
    qv_push_scene_from_normal(Screen<12>::qv_clone());
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.last_text(), fw::gbk("场景已达12个，不能再压入了。"));
    EXPECT_EQ(qv::scene_stack().size(), 12u);
    frames(1);

    // A replace renames the top entry and adds none, so the full stack stays at twelve and the
    // limit does not apply.
    qv_replace_scene_from_normal(Screen<13>::qv_clone());
    frames(1);
    EXPECT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(qv::scene_stack().back().name, "S13");
}

TEST_F(SceneStack, PopFromASingleEntry) {
    launch<0>();
    // With one entry there is nothing beneath to return to. These two calls give up silently,
    // unlike the rebuilding variant below.
    __qv_pop_scene(nullptr, 0);
    __qv_pop_scene_to_root(nullptr, 0);
    EXPECT_TRUE(capture_.all().empty());
    // The rebuilding pop looks for the bottom screen by name among the entries below the top. S0
    // is itself the top here, so the search fails and is reported with the name and the stack.
    __qv_pop_scene_to_root_and_recreate(nullptr, 0);
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.last_text(), fw::gbk("qv_pop_to()失败，不存在供弹至的场景") + "S0\r\n" +
                                        fw::gbk("●● 现有场景栈：") + "S0" + fw::gbk(" ●●"));
    frames(2);
    EXPECT_STREQ(running()->getSceneName(), "S0");
}

TEST_F(SceneStack, PopRevealsTheKeptSceneOrAFreshOne) {
    launch<0>();
    QvScene* first = running();
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    // The counter is read after S1 has been built, so a later difference comes from the pop alone.
    int built = fw::screens_built();
    __qv_pop_scene(nullptr, 0);
    frames(1);
    EXPECT_EQ(running(), first) << "without recreate the kept instance comes back";
    EXPECT_EQ(fw::screens_built(), built);
    // S0 had its pointer filled while S1 covered it. Becoming the top again clears it, which
    // restores the rule that the top entry holds null.
    EXPECT_EQ(qv::scene_stack()[0].scene, nullptr) << "the top entry keeps no scene";
    EXPECT_EQ(qv_getNewestSceneForMenu(), first);

    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    built = fw::screens_built();
    __qv_pop_scene_to_root_and_recreate(nullptr, 0);
    frames(1);
    ASSERT_NE(running(), nullptr);
    // The old pointer is compared but not followed, since the first instance may be gone once a
    // rebuilt one has taken its place.
    EXPECT_NE(running(), first) << "recreate shows a fresh instance";
    EXPECT_STREQ(running()->getSceneName(), "S0");
    // One build in all: S1 is dropped and S0 is made once.
    EXPECT_EQ(fw::screens_built(), built + 1);
    EXPECT_EQ(names(), "S0");

    // A scene that asks for it is rebuilt on every pop.
    QvScene* again = running();
    // The flag is set while the scene is on top and must still count after another screen has
    // covered it. The plain pop below then behaves like the rebuilding one.
    again->needReCreateWhenPop(true);
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    __qv_pop_scene(nullptr, 0);
    frames(1);
    EXPECT_NE(running(), again);
}

TEST_F(SceneStack, PoppingReversesTheSlideTheScreenCameWith) {
    launch<0>();
    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    frames(40);
    __qv_pop_scene(nullptr, 0);
    frames(1);
    // During a slide the director's running scene is the transition object, so its class tells the
    // direction. The cast gives null for any other kind of scene.
    auto* back = dynamic_cast<QvTransitionSlideInL*>(engine::Director::shared().running_scene());
    ASSERT_NE(back, nullptr) << "pushed from the right, it goes back sliding in from the left";
    EXPECT_FLOAT_EQ(back->duration(), 0.5f);
    // The slide's values come from the popped entry, not from the pop call. The gap of 8 is split
    // between the two screens, 4 for each.
    EXPECT_FLOAT_EQ(back->halfGap(), 4);
    EXPECT_STREQ(dynamic_cast<QvScene*>(back->in_scene())->getSceneName(), "S0");
    // Together with the frame already stepped this makes 32 frames, enough for the half second.
    frames(31);
    EXPECT_STREQ(running()->getSceneName(), "S0") << "the slide lasts 0.5 s";
}

TEST_F(SceneStack, ReplaceWithoutTransitionKeepsTheFirstSlide) {
    launch<0>();
    qv_push_scene_from_bottom(Screen<1>::qv_clone(), 0.5f, 8);
    frames(40);
    qv_replace_scene_from_normal(Screen<2>::qv_clone());
    frames(1);
    EXPECT_EQ(names(), "S0 S2");
    // The entry now bears the name S2 but keeps the slide, duration and gap that S1 was pushed
    // with. The later pop reads them to choose its direction: in from the bottom, back from the
    // top.
    EXPECT_EQ(qv::scene_stack()[1].slide, SLIDE_BOTTOM);
    EXPECT_FLOAT_EQ(qv::scene_stack()[1].gap, 8);
    __qv_pop_scene(nullptr, 0);
    frames(1);
    EXPECT_NE(dynamic_cast<QvTransitionSlideInT*>(engine::Director::shared().running_scene()),
              nullptr)
        << "popping back from the replacing screen still reverses the first slide";

    // A replace with a slide takes that slide.
    frames(40);
    qv_push_scene_from_left(Screen<1>::qv_clone(), 0.5f, 8);
    frames(40);
    // The pop has left S0 alone, so S1 is entry 1 again, with SLIDE_LEFT. This replace brings its
    // own slide and overwrites the stored values, 0.5 s becoming 0.25 s.
    qv_replace_scene_from_top(Screen<3>::qv_clone(), 0.25f, 2);
    frames(40);
    EXPECT_EQ(qv::scene_stack()[1].slide, SLIDE_TOP);
    EXPECT_FLOAT_EQ(qv::scene_stack()[1].duration, 0.25f);
}

TEST_F(SceneStack, PopToAndReplace) {
    launch<0>();
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<2>::qv_clone());
    frames(1);
    // The target goes as well: S2 is popped, then S1 is exchanged for S3, which turns S0 S1 S2
    // into S0 S3.
    qv_pop_to_and_replace_from_left("S1", Screen<3>::qv_clone(), 0.5f, 8);
    frames(1);
    EXPECT_EQ(names(), "S0 S3");
    // The entry takes the slide of this call in place of the plain one S1 came with.
    EXPECT_EQ(qv::scene_stack()[1].slide, SLIDE_LEFT);
    auto* in = dynamic_cast<QvTransitionSlideInL*>(engine::Director::shared().running_scene());
    ASSERT_NE(in, nullptr) << "the replacement enters from the left";
    frames(40);
    EXPECT_STREQ(running()->getSceneName(), "S3");
    EXPECT_EQ(qv_getNewestSceneForMenu(), running());

    // Replacing by a name that lies below the target is refused after the pops.
    qv_push_scene_from_normal(Screen<4>::qv_clone());
    frames(1);
    qv_push_scene_from_normal(Screen<5>::qv_clone());
    frames(1);
    // S5 is popped to reach S4, and then S0 is refused as its replacement because S0 is already
    // the bottom entry.
    qv_pop_to_and_replace_from_normal("S4", Screen<0>::qv_clone());
    ASSERT_EQ(capture_.all().size(), 1u);
    // The listing in the message still shows S5, so it describes the stack as it was before the
    // pops, while the record checked below is already one shorter.
    EXPECT_EQ(capture_.last_text(), fw::gbk("不能pop到") + "S4" + fw::gbk("后再替换成全新场景") +
                                        "S0\r\n" + fw::gbk("●● 现有场景栈：") +
                                        "S0 > S3 > S4 > S5" + fw::gbk(" ●●"));
    EXPECT_EQ(names(), "S0 S3 S4") << "the pops already made stay";
    frames(1);

    // The bottom entry is replaced too, so S6 ends up as the sole entry.
    qv_pop_to_root_and_replace_from_normal(Screen<6>::qv_clone());
    frames(1);
    EXPECT_EQ(names(), "S6");
    EXPECT_STREQ(running()->getSceneName(), "S6");
}

TEST_F(SceneStack, QueriesFindScreensBelowAndOnTop) {
    launch<0>();
    // The layer is fetched while S0 is running and compared later, when S0 can be reached through
    // its stack entry alone.
    engine::Layer* bottom_layer = running()->getSceneLayer();
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    EXPECT_TRUE(__qv_can_pop_to("S0"));
    EXPECT_FALSE(__qv_can_pop_to("S1")) << "the top is not a place to pop to";
    EXPECT_EQ(__qv_find_scene_in_statck("S0"), bottom_layer);
    // The top entry's own scene pointer is null, so the search has to get this layer from the
    // running scene.
    EXPECT_EQ(__qv_find_scene_in_statck("S1"), running()->getSceneLayer());
    EXPECT_EQ(__qv_find_scene_in_statck("S7"), nullptr);
}

TEST_F(SceneStack, BackKeyPopsOnlyWhenTheLayerIsShownAndTheStackAllows) {
    launch<0>();
    engine::Layer* root_layer = running()->getSceneLayer();
    qv_try_pop_scene(root_layer);
    frames(1);
    EXPECT_STREQ(running()->getSceneName(), "S0") << "bottom entry without registration";

    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    frames(1);
    // The transition is the running scene at this point, so the layer is taken from the newest
    // scene, which is already the incoming S1.
    engine::Layer* top_layer = qv_getNewestSceneForMenu()->getSceneLayer();
    qv_try_pop_scene(top_layer);  // the slide is still running
    EXPECT_EQ(names(), "S0 S1") << "the back key during a transition does nothing";
    frames(40);
    // The same call with the same layer pops now, because the slide has ended and S1 is really the
    // scene on show.
    qv_try_pop_scene(top_layer);
    frames(40);
    EXPECT_EQ(names(), "S0");
    EXPECT_STREQ(running()->getSceneName(), "S0");
}

TEST_F(SceneStack, BackKeyAtTheBottomGoesWhereTheRegistrationSays) {
    launch<0>();
    engine::Layer* layer = running()->getSceneLayer();
    // The name equals that of the running scene, so the registration is accepted and counts as a
    // named one, not a global one.
    qv_reg_back_to_scene(layer, &Screen<1>::qv_clone, SLIDE_LEFT, "S0");
    EXPECT_TRUE(running()->isNeedBackToNewSceneWhenBackKey());
    EXPECT_FALSE(running()->isGlobalBackTo());
    qv_reg_back_to_scene(layer, &Screen<2>::qv_clone, SLIDE_RIGHT, "");
    EXPECT_EQ(running()->getBackSceneCloneSelector(), &Screen<1>::qv_clone)
        << "a named registration is not overwritten";
    qv_reg_back_to_scene(layer, &Screen<2>::qv_clone, SLIDE_RIGHT, "S9");
    // Despite its name this getter returns the slide direction. It still reads SLIDE_LEFT, so the
    // registration for S9 was dropped whole.
    EXPECT_EQ(running()->getBackSceneCloneArray(), SLIDE_LEFT)
        << "the name must be the running one";

    qv_try_pop_scene(layer);
    frames(1);
    auto* slide = dynamic_cast<QvTransitionSlideInL*>(engine::Director::shared().running_scene());
    ASSERT_NE(slide, nullptr);
    // The registration passed a direction but neither time nor gap. The back key supplies 0.5 s
    // and a gap of 8, seen here as a half gap of 4.
    EXPECT_FLOAT_EQ(slide->duration(), 0.5f);
    EXPECT_FLOAT_EQ(slide->halfGap(), 4);
    frames(40);
    // The new screen took the place of the bottom entry; a push would have left S0 S1.
    EXPECT_EQ(names(), "S1");

    // A global registration can be replaced.
    engine::Layer* next = running()->getSceneLayer();
    // A null name makes the registration global, and the next call may overwrite that kind.
    qv_reg_back_to_scene(next, &Screen<2>::qv_clone, SLIDE_NORMAL, nullptr);
    EXPECT_TRUE(running()->isGlobalBackTo());
    qv_reg_back_to_scene(next, &Screen<3>::qv_clone, SLIDE_NORMAL, nullptr);
    EXPECT_EQ(running()->getBackSceneCloneSelector(), &Screen<3>::qv_clone);
}

TEST_F(SceneStack, ARunningSceneThatIsNotOursIsReported) {
    launch<0>();
    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    frames(2);  // the slide is the running scene now
    // The push needs a QvScene as the running scene and finds the transition, so it reports an
    // error and leaves the record alone.
    qv_push_scene_from_normal(Screen<2>::qv_clone());
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.all()[0].title, fw::gbk("致命错误"));
    EXPECT_EQ(capture_.last_text(),
              fw::gbk("当前场景不是QvScene*类型，请检查是否是在换屏过程中用定时器换屏"));
    EXPECT_EQ(names(), "S0 S1");
}

}  // namespace

namespace {

// Mid-slide, each scene is clipped short of the other by half the gap: between the two
// colours lies a strip of 8 uncovered points.
TEST_F(SceneStack, SlidingScenesLeaveTheGapStripBetweenThem) {
    launch<0>();
    qv_push_scene_from_right(Screen<1>::qv_clone(), 0.5f, 8);
    // Twelve frames end well inside the half second, with both screens partly visible.
    frames(12);
    engine::Image shot;
    std::string error;
    ASSERT_TRUE(engine::Director::shared().capture_frame(shot, error)) << error;
    std::filesystem::create_directories(std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework");
    engine::save_png(std::string(RAINFOLD_TEST_OUTPUT_DIR) + "/framework/slide_gap.png", shot,
                     error);
    // Walk a row of pixels: the outgoing colour, then the strip, then the incoming colour.
    const int y = 640;
    // Compares red, green and blue; alpha is ignored.
    auto is = [&](int x, engine::Color4b c) {
        const uint8_t* p = shot.pixel(x, y);
        return p[0] == c.r && p[1] == c.g && p[2] == c.b;
    };
    // -1 means not found. out_end becomes the last outgoing pixel and in_start the first incoming
    // one, so an out_end of 400 and an in_start of 409 leave 409 - 400 - 1 = 8 pixels between.
    int out_end = -1, in_start = -1;
    for (int x = 0; x < shot.width; ++x) {
        if (is(x, Screen<0>::colour())) out_end = x;
        if (in_start < 0 && is(x, Screen<1>::colour())) in_start = x;
    }
    ASSERT_GE(out_end, 0) << "the outgoing screen is still visible";
    ASSERT_GT(in_start, out_end) << "the incoming screen comes from the right";
    EXPECT_NEAR(in_start - out_end - 1, 8, 1) << "pixels between the two screens (1 px = 1 pt)";
    frames(30);
    // Once the slide is over, every clip it opened must have been closed again, or later drawing
    // would stay cut off.
    EXPECT_TRUE(QvScissorStack::shareQvScissorStack()->rects().empty());
    EXPECT_TRUE(capture_.all().empty()) << "the clips were balanced";
}

}  // namespace

namespace {

TEST_F(SceneStack, AScreenWithoutABackButtonGoesBackThroughTheStack) {
    launch<0>();
    qv_push_scene_from_normal(Screen<1>::qv_clone());
    frames(1);
    // The key enters through the director here, so the way from the director to the screen is
    // covered as well as the pop itself.
    engine::Director::shared().dispatch_back_key();
    frames(1);
    EXPECT_EQ(names(), "S0");
    EXPECT_STREQ(running()->getSceneName(), "S0");
    // On the bottom entry there is nowhere to go: the screen stays.
    engine::Director::shared().dispatch_back_key();
    frames(1);
    EXPECT_STREQ(running()->getSceneName(), "S0");
}

}  // namespace

namespace {

TEST_F(SceneStack, SlidesRemoveTheOverlayTaggedForIt) {
    launch<0>();
    QvScene* first = running();
    first->add_child(engine::Node::create(), 5, QvTransitionSlide::kRemovedOverlayTag);
    // A second child with another tag shows that the push removes by tag and does not clear the
    // scene's children.
    first->add_child(engine::Node::create(), 5, 77);
    qv_push_scene_from_left(Screen<1>::qv_clone(), 0.5f, 8);
    // The overlay is gone as soon as the push returns, before a frame is drawn.
    EXPECT_EQ(first->child_by_tag(QvTransitionSlide::kRemovedOverlayTag), nullptr);
    EXPECT_NE(first->child_by_tag(77), nullptr);
    frames(2);
    EXPECT_TRUE(first->is_running()) << "the outgoing screen stays on screen while it slides";
    frames(40);
    // The scene has left the screen but can still be asked, because the entry under S1 keeps it.
    EXPECT_FALSE(first->is_running());
}

}  // namespace
