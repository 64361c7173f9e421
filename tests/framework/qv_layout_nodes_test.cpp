// The layout helpers that act on nodes, on a headless phone with the title sheet: anchors,
// placing one frame relative to another, and the auto scale.
#include <gtest/gtest.h>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_plist.h"
#include "platform/engine/scene/node.h"
#include "services/qv_msg.h"
#include "tests/framework/scene_fixture.h"

namespace {

// Runs the layout helpers on real nodes and reads the result back from each node's anchor,
// position and scale. The fixture loads a sheet on top of the base set-up, and qv_a_to_b takes its
// distances from registered frame points. Misuse of the auto scale is checked in child processes,
// since it ends the program. The last test builds a text button and taps it through the director's
// touch input.
class NodeLayout : public fw::TitleSheetTest {
protected:
    void SetUp() override {
        fw::TitleSheetTest::SetUp();
        qv_add_plist("image/Block_main.plist", -1, -1);
    }
};

TEST_F(NodeLayout, AnchorsNameTheirPointAndPositionByIt) {
    engine::Node* n = engine::Node::create();
    // Set beforehand so that the check below shows the anchor helper clearing the flag; with it
    // on, the position would not refer to the anchor.
    n->set_ignore_anchor_point_for_position(true);
    qv_anchor_rt(n);
    EXPECT_FLOAT_EQ(n->anchor_point().x, 1);
    EXPECT_FLOAT_EQ(n->anchor_point().y, 1);
    EXPECT_FALSE(n->ignores_anchor_point_for_position());
    qv_anchor_mb(n);
    EXPECT_FLOAT_EQ(n->anchor_point().x, 0.5f);
    EXPECT_FLOAT_EQ(n->anchor_point().y, 0);
}

TEST_F(NodeLayout, AToBKeepsTheSheetDistanceUnscaled) {
    engine::Node* panel = engine::Node::create();
    engine::Node* part = engine::Node::create();
    panel->set_position(100, 200);
    const engine::Vec2f a = qv_point_of("p1-02.png1"), b = qv_point_of("p1-03.png1");
    // With equal heights the scaled and the unscaled distance would both be 0, and the y check
    // below would prove nothing.
    ASSERT_NE(a.y, b.y);
    const engine::Vec2f at = qv_a_to_b("p1-02.png1", panel, "p1-03.png1", part);
    EXPECT_FLOAT_EQ(at.x, 100 + (b.x - a.x));
    EXPECT_FLOAT_EQ(at.y, 200 + (b.y - a.y)) << "sheet units, not scaled onto the screen";
    EXPECT_FLOAT_EQ(part->position().x, at.x);
    EXPECT_FLOAT_EQ(part->position().y, at.y);
    // Without a part node the call just returns the point: 100 + (0 - a.x).
    const engine::Vec2f alone = qv_a_to_b("p1-02.png1", panel, "no-such.png1");
    EXPECT_FLOAT_EQ(alone.x, 100 - a.x) << "an unknown frame counts as (0, 0)";
}

TEST_F(NodeLayout, AutoScaleFollowsTheViewAgainstTheContentRect) {
    // The phone shows 720 x 1280 of the design; the content rectangle is 720 x 1024.
    engine::Node* n = engine::Node::create();
    n->set_anchor_point({0.5f, 0.5f});
    qv_set_node_auto_scale(n, true);
    // Height gives 1280 / 1024 = 1.25 and width 720 / 720 = 1; both axes take the 1.25, so the
    // node keeps its proportions.
    EXPECT_FLOAT_EQ(n->scale_x(), 1.25f);
    EXPECT_FLOAT_EQ(n->scale_y(), 1.25f);
    qv_set_node_auto_scale(n, false);
    EXPECT_FLOAT_EQ(n->scale_x(), 1);
}

TEST_F(NodeLayout, AutoScaleMisuseEndsTheProgram) {
    engine::Node* n = engine::Node::create();
    n->set_anchor_point({0, 0});
    EXPECT_EXIT(qv_set_node_auto_scale(n, true), ::testing::ExitedWithCode(1),
                "text=锚点需要居中0.5, 0.5处");
    // The anchor is put right first, so that only the design size can end the program in the next
    // check.
    n->set_anchor_point({0.5f, 0.5f});
    EXPECT_EXIT(
        {
            engine::Director::shared().set_design_resolution(640, 960);
            qv_set_node_auto_scale(n, true);
        },
        ::testing::ExitedWithCode(1), "text=只可用于1280\\*768或768\\*1280资源");
}

class Caller : public engine::Layer {
public:
    void go(QvMenu*) { ++calls; }
    int calls = 0;
};

TEST_F(NodeLayout, TextButtonsStandAtTheCentreInTheirColour) {
    launch<0>();
    Caller* caller = new Caller();
    // "开始" (start) in GBK, as the framework's callers keep their texts.
    QvMenu* b = QvMenu::create("\xbf\xaa\xca\xbc", "Arial", 40, caller,
                               menu_new_selector(nullptr, 0, nullptr, &Caller::go),
                               engine::Color3b{255, 200, 0});
    // The middle of the 768 x 1280 design area, which is also where the tap below lands.
    EXPECT_FLOAT_EQ(b->position().x, 384);
    EXPECT_FLOAT_EQ(b->position().y, 640);
    ASSERT_NE(b->getNormalSprite(), nullptr);
    EXPECT_NE(b->getNormalSprite()->texture(), nullptr);
    EXPECT_GT(b->content_size().x, 40);
    EXPECT_EQ(b->getSelectedSprite()->color().g, 200);
    EXPECT_FLOAT_EQ(b->getSelectedSprite()->position().x, 4);
    EXPECT_FLOAT_EQ(b->getSelectedSprite()->position().y, -4);
    running()->getSceneLayer()->add_child(b);
    frames(1);
    // Touch 1 begins and ends on the same point, with a frame run after each step, and must give
    // exactly one call.
    engine::Director::shared().inject_touch_began(1, {384, 640});
    frames(1);
    engine::Director::shared().inject_touch_ended(1, {384, 640});
    frames(1);
    EXPECT_EQ(caller->calls, 1);
    // Held by the test until the tap is over, because the button calls go on this object.
    caller->release();
}

}  // namespace
