// Nested clips: intersection, the one-point minimum, the scene-wide clip, unbalanced use.
#include "framework/qv_scissor.h"

#include <gtest/gtest.h>

#include "framework/qv_init.h"
#include "framework/qv_layout.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/node.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// The clip stack is one shared object that outlives a test, so it is emptied before and after each
// one. A leftover clip would be intersected with the next test's clips. Emptying comes before
// shutdown because closing a clip also updates the director's draw list.
class Scissor : public ::testing::Test {
protected:
    void SetUp() override {
        qv_init();
        std::string error;
        ASSERT_TRUE(engine::Director::shared().start_headless(720, 1280, error)) << error;
        clips_ = QvScissorStack::shareQvScissorStack();
        while (!clips_->rects().empty()) clips_->pop();
    }
    void TearDown() override {
        while (!clips_->rects().empty()) clips_->pop();
        engine::Director::shared().shutdown();
    }
    static engine::DrawList& list() { return engine::Director::shared().draw_list(); }
    QvScissorStack* clips_ = nullptr;
    fw::ReportCapture capture_;
};

// The rectangle is copied first, so the expression passed in is evaluated once. The do/while
// wrapper makes the checks a single statement.
#define EXPECT_RECT(r, ex, ey, ew, eh) \
    do {                               \
        engine::Rectf _r = (r);        \
        EXPECT_FLOAT_EQ(_r.x, (ex));   \
        EXPECT_FLOAT_EQ(_r.y, (ey));   \
        EXPECT_FLOAT_EQ(_r.w, (ew));   \
        EXPECT_FLOAT_EQ(_r.h, (eh));   \
    } while (0)

TEST_F(Scissor, NestedClipsIntersectAndClosingRestores) {
    clips_->push(nullptr, 0, 0, 100, 100);
    EXPECT_TRUE(list().has_clip());
    clips_->push(nullptr, 50, 20, 100, 30);
    // The inner clip asks for x from 50 to 150 and is cut at the outer edge 100, leaving a width
    // of 50. Its y range, 20 to 50, already fits.
    EXPECT_RECT(list().clip(), 50, 20, 50, 30);
    clips_->pop();
    EXPECT_RECT(list().clip(), 0, 0, 100, 100);
    clips_->pop();
    EXPECT_FALSE(list().has_clip()) << "closing the last clip switches clipping off";
    EXPECT_TRUE(capture_.all().empty());
}

TEST_F(Scissor, ThinClipsOpenOnePointWideAndDisjointOnesAreEmpty) {
    clips_->push(nullptr, 10, 10, 0.4f, 0.2f);
    EXPECT_RECT(clips_->rects().back(), 10, 10, 1, 1);
    clips_->pop();
    clips_->push(nullptr, 0, 0, 50, 50);
    // This clip starts at x 100, beyond the outer edge at 50. The one-point minimum applies to the
    // size asked for, not to the intersection, so the width may reach 0.
    clips_->push(nullptr, 100, 10, 20, 20);
    const engine::Rectf r = clips_->rects().back();
    EXPECT_TRUE(r.w == 0 || r.h == 0) << r.w << " x " << r.h;
    EXPECT_FLOAT_EQ(r.w, 0);
}

TEST_F(Scissor, ClipsAreGivenInTheNodesOwnSpace) {
    engine::Node* node = engine::Node::create();
    node->set_position(100, 200);
    node->set_scale(2);
    clips_->push(node, 0, 0, 10, 20);
    // Scale, then position: the origin lands on (100, 200), and 10 x 20 doubles to 20 x 40.
    EXPECT_RECT(clips_->rects().back(), 100, 200, 20, 40);
}

TEST_F(Scissor, SceneWideClipSpansTheWindowAlongTheSlide) {
    engine::Node* scene = engine::Node::create();
    scene->set_position(-300, 0);
    // The phone shows 720 of the 768 design points: the horizontal clip takes all 768.
    s_set_clip_rect_full(scene, true, 4, 4, 0, 0);
    // Along x the clip starts at -300 + 4 = -296 and is 768 - 4 = 764 wide.
    EXPECT_RECT(clips_->rects().back(), -296, 0, 764, 1280);
    s_close_clip_rect();
    s_set_clip_rect_full(scene, false, 0, 0, 4, 4);
    // The vertical clip keeps the visible width of 720, which starts (768 - 720) / 2 = 24 points
    // in: -300 + 24 = -276. The height is 1280 - 4 = 1276.
    EXPECT_RECT(clips_->rects().back(), -276, 4, 720, 1276);
    s_close_clip_rect();
    EXPECT_FALSE(list().has_clip());
}

TEST_F(Scissor, UnbalancedUseIsReported) {
    clips_->AssertIsNull();
    EXPECT_TRUE(capture_.all().empty());
    clips_->push(nullptr, 0, 0, 10, 10);
    // One clip is open, so the check reports it but does not close it.
    clips_->AssertIsNull();
    ASSERT_EQ(capture_.all().size(), 1u);
    EXPECT_EQ(capture_.all()[0].title, "GL_SCISSOR_TEST AssertIsNull.");
    EXPECT_EQ(capture_.all()[0].text, "GL_SCISSOR_TEST AssertIsNull.");
    EXPECT_EQ(clips_->rects().size(), 1u) << "the check changes nothing";
    clips_->pop();
    // The first pop closes the open clip; this one finds the stack empty, reports that and leaves
    // it empty.
    clips_->pop();
    ASSERT_EQ(capture_.all().size(), 2u);
    EXPECT_EQ(capture_.all()[1].title, "GL_SCISSOR_TEST pop twice.");
    EXPECT_EQ(capture_.all()[1].text, "GL_SCISSOR_TEST pop twice.");
    EXPECT_FALSE(capture_.all()[1].gbk);
    EXPECT_TRUE(clips_->rects().empty());
}

}  // namespace
