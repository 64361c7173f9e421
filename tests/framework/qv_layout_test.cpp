// The layout helpers on a described device: positions from sheet coordinates, the nine-code
// families, the pos area, the content rectangle and the auto scale.
#include "framework/qv_layout.h"

#include <gtest/gtest.h>

#include "framework/qv_init.h"
#include "tests/framework/framework_fixtures.h"

namespace {

// Kept global so that a test can change one size after the source is installed; the death test
// below does this without starting the layout again.
qv::ViewFacts g_device;
// Hands out the present value of g_device whenever the layout code asks, so a later change to it
// is seen at the next call.
qv::ViewFacts device() {
    return g_device;
}

// Describes the device and starts the layout record afresh, as at program start.
void use_device(engine::Vec2f frame, engine::Vec2f design, engine::Vec2f view,
                engine::Vec2f origin) {
    g_device = qv::ViewFacts{frame, design, view, origin};
    qv::set_view_source(device);
    qv_init();
    // The reset has to come before the content set-up, which keeps a rectangle that is already
    // set; without it one test's rectangle would carry over into the next.
    qv::reset_layout_record();
    qv_content_size_pos_init();
}

// A 9:16 phone: design 768 x 1280 covers it with 24 points cut on each side.
void use_phone() {
    // The view is 720 of the 768 design units wide, so the cut on each side is (768 - 720) / 2 =
    // 24, which is the x of the origin.
    use_device({720, 1280}, {768, 1280}, {720, 1280}, {24, 0});
}

// Stores the point first so that the expression is evaluated once, and wraps the checks in
// do-while so that the macro acts as one statement.
#define EXPECT_POINT(p, ex, ey)      \
    do {                             \
        engine::Vec2f _p = (p);      \
        EXPECT_FLOAT_EQ(_p.x, (ex)); \
        EXPECT_FLOAT_EQ(_p.y, (ey)); \
    } while (0)

class Layout : public ::testing::Test {
protected:
    void TearDown() override {
        // Back to the director's view, as start-up leaves it for the other tests.
        qv::set_view_source(nullptr);
        // The record is reset and worked out again only after the source is changed back, so that
        // no figure of the described device stays behind.
        qv::reset_layout_record();
        qv_content_size_pos_init();
    }
};

TEST_F(Layout, SheetPositionsMapOntoTheVisibleArea) {
    use_phone();
    EXPECT_POINT(qv_pos(24, 0), 24, 0);
    // Heights stretch from the 1024 of the content rectangle to the 1280 visible, so 512 x 1280 /
    // 1024 = 640. The widths are both 720, so x stays at 384.
    EXPECT_POINT(qv_pos(384, 512), 384, 640);
    EXPECT_POINT(qv_pos(744, 1024), 744, 1280);
    // A zero offset gives the centre of the visible area: 24 + 720 / 2 = 384 and 1280 / 2 = 640.
    EXPECT_POINT(qv_pos_mm(0, 0), 384, 640);
    EXPECT_POINT(qv_pos_origin(), 24, 0);
    EXPECT_POINT(qv_pos_size(), 720, 1280);
}

TEST_F(Layout, SheetPositionsStayInsideThePartNothingCovers) {
    // The same phone with a notch over its top 100 points and a home indicator over the bottom
    // 60: sheet positions spread over what is left, the view itself is unchanged.
    use_phone();
    g_device.safe_size = {720, 1120};
    g_device.safe_origin = {24, 60};
    EXPECT_POINT(qv_pos(24, 0), 24, 60);
    EXPECT_POINT(qv_pos(744, 1024), 744, 1180);
    EXPECT_POINT(qv_pos_size(), 720, 1120);
    EXPECT_POINT(qv_pos_mm(0, 0), 384, 620);
    EXPECT_POINT(qv_view_size(), 720, 1280);
    EXPECT_POINT(qv_view_mm_relate(0, 0), 384, 640);
}

TEST_F(Layout, PosOffsetsAreDesignUnitsAndRelateOffsetsArePoints) {
    use_phone();
    EXPECT_POINT(qv_pos_mm(100, 0), 384 + 93.75f, 640);  // 100 x 720 / 768
    // The relate forms add the offset as it is, 384 + 100 = 484, where qv_pos_mm shrinks it by
    // visible width over design width.
    EXPECT_POINT(qv_view_mm_relate(100, 0), 484, 640);
    EXPECT_POINT(qv_pos_mm_relate(100, 0), 484, 640);
    EXPECT_POINT(qv_pos_lt(0, -128), 24, 1280 - 128);  // heights match: no scaling
}

TEST_F(Layout, EachCodeNamesItsPointOfTheArea) {
    use_phone();
    // The rows run through left, middle and right, and within those through top, middle and
    // bottom. The arrays xs and ys below follow the same order and must be changed together with
    // the rows.
    struct Case {
        const char* code;
        engine::Vec2f pos, view;
    } cases[] = {
        {"lt", qv_pos_lt(0, 0), qv_view_lt_relate(0, 0)},
        {"lm", qv_pos_lm(0, 0), qv_view_lm_relate(0, 0)},
        {"lb", qv_pos_lb(0, 0), qv_view_lb_relate(0, 0)},
        {"mt", qv_pos_mt(0, 0), qv_view_mt_relate(0, 0)},
        {"mm", qv_pos_mm(0, 0), qv_view_mm_relate(0, 0)},
        {"mb", qv_pos_mb(0, 0), qv_view_mb_relate(0, 0)},
        {"rt", qv_pos_rt(0, 0), qv_view_rt_relate(0, 0)},
        {"rm", qv_pos_rm(0, 0), qv_view_rm_relate(0, 0)},
        {"rb", qv_pos_rb(0, 0), qv_view_rb_relate(0, 0)},
    };
    // The first letter picks x: 24 at the left edge, 24 + 360 = 384 in the middle, 24 + 720 = 744
    // at the right. The second letter picks y in the same way.
    const float xs[] = {24, 24, 24, 384, 384, 384, 744, 744, 744};
    const float ys[] = {1280, 640, 0, 1280, 640, 0, 1280, 640, 0};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(cases[i].code);
        EXPECT_POINT(cases[i].pos, xs[i], ys[i]);
        EXPECT_POINT(cases[i].view, xs[i], ys[i]);
    }
    // Here the area is passed in: origin + size + offset gives 10 + 100 + 1 = 111 and 10 + 50 + 2
    // = 62.
    EXPECT_POINT(qv_layer_rt({100, 50}, 1, 2, {10, 10}), 111, 62);
    // The arguments are fractions, not units: 0.07 x 1280 = 89.6.
    EXPECT_POINT(qv_pos_at(0.5, 0.07), 384, 89.6f);
}

TEST_F(Layout, ContentRectFollowsTheDesignSize) {
    // The x values centre the rectangle in the design: (768 - 720) / 2 = 24 and (1280 - 1024) / 2
    // = 128. The old form only lowers the height, and the 640 x 960 design is used whole.
    struct Case {
        engine::Vec2f design;
        bool old;
        engine::Rectf content;
    } cases[] = {
        {{768, 1280}, false, {24, 0, 720, 1024}},  {{768, 1280}, true, {24, 0, 720, 934}},
        {{1280, 768}, false, {128, 0, 1024, 720}}, {{1280, 768}, true, {128, 0, 1024, 620}},
        {{640, 960}, false, {0, 0, 640, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design.x << "x" << c.design.y << " old " << c.old);
        // Frame, design and view are equal here, so nothing is cut off and the result can depend
        // on the design size alone.
        g_device = qv::ViewFacts{c.design, c.design, c.design, {0, 0}};
        qv::set_view_source(device);
        qv::reset_layout_record();
        // The old form must be chosen between the reset, which starts the record afresh, and the
        // set-up, which works out the rectangle. That is why use_device is not called here.
        if (c.old) qv_use_old_pos_rect();
        qv_content_size_pos_init();
        engine::Rectf r = qv_get_content_rect();
        EXPECT_FLOAT_EQ(r.x, c.content.x);
        EXPECT_FLOAT_EQ(r.y, c.content.y);
        EXPECT_FLOAT_EQ(r.w, c.content.w);
        EXPECT_FLOAT_EQ(r.h, c.content.h);
    }
    // A rectangle set before start-up is kept.
    qv::reset_layout_record();
    qv_set_content_rect(1, 2, 3, 4);
    qv_content_size_pos_init();
    EXPECT_FLOAT_EQ(qv_get_content_rect().w, 3);
}

TEST_F(Layout, FixedMaxPosSizeCentresThePosAreaInALargerView) {
    // The tablet shows 1024 of the 1280 design units in height, so (1280 - 1024) / 2 = 128 is cut
    // off below.
    use_device({1536, 2048}, {768, 1280}, {768, 1024}, {0, 128});  // a 3:4 tablet
    EXPECT_POINT(qv_pos_origin(), 0, 128);
    qv_set_max_pos_size(720, 1000);
    EXPECT_POINT(qv_pos_size(), 720, 1000);
    // The smaller area is centred in the view: 0 + (768 - 720) / 2 = 24 and 128 + (1024 - 1000) /
    // 2 = 140.
    EXPECT_POINT(qv_pos_origin(), 24, 140);
    qv_set_auto_max_pos_size();  // auto is off now: stays fixed
    EXPECT_POINT(qv_pos_size(), 720, 1000);
}

TEST_F(Layout, AutoScaleRunsFromNarrowAtFourThreeToWideAtSixteenNine) {
    struct Case {
        engine::Vec2f frame;
        float expected;
    } cases[] = {
        {{768, 1024}, 0.8f},  // 4:3
        {{1024, 768}, 0.8f},  // the same screen turned
        {{800, 1420}, 1.0f},  // 1.775
        {{600, 1330}, 1.2f},  // twice as far from 4:3 as 16:9: the line goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.x << "x" << c.frame.y);
        // Design and view stay the same in all four cases, so the differences come from the frame
        // alone.
        use_device(c.frame, {768, 1280}, {720, 1280}, {24, 0});
        // The scale is a straight line in long side over short side, 0.8 at 1.3333 and 1.0 at
        // 1.775. For 600 x 1330 the ratio is 2.2167, which is 0.8833 above 4:3 or twice 0.4417, so
        // the result is 0.8 + 2 x 0.2 = 1.2, with no upper limit applied.
        EXPECT_NEAR(qv_get_node_auto_scale(1.0f, 0.8f), c.expected, 1e-4);
    }
}

TEST_F(Layout, OrientationComesFromTheFrame) {
    // The design is upright in all three set-ups, so a true result here can't have come from the
    // design size.
    use_device({1280, 720}, {768, 1280}, {768, 432}, {0, 424});
    EXPECT_TRUE(qv_is_landscape());
    use_device({720, 720}, {768, 1280}, {768, 768}, {0, 256});
    EXPECT_TRUE(qv_is_landscape()) << "a square counts as landscape";
    use_phone();
    EXPECT_TRUE(qv_is_portrait());
}

using LayoutDeath = Layout;

TEST_F(LayoutDeath, MissingSizesEndTheProgramNamingTheCall) {
    use_phone();
    // Cleared after start-up, so the exit below comes from the size query itself and not from the
    // set-up.
    g_device.frame = {0, 0};
    EXPECT_EXIT(qv_frame_size(), ::testing::ExitedWithCode(1),
                "set_frame_size.*\n?.*qv_set_landscape\\(bool\\)");
    use_phone();
    // One side of zero is enough for the size to count as missing.
    g_device.design = {768, 0};
    EXPECT_EXIT(qv_design_size(), ::testing::ExitedWithCode(1), "set_design_resolution");
}

TEST_F(Layout, ANarrowViewIsBuiltAtTheScreensWidthAndCoversTheScreenExactly) {
    struct Case {
        const char* name;
        engine::Vec2f view, origin, safe, safe_origin;
        bool scaled;
        float width = qv::kReferenceWidth;  // the narrowest view the screen fits as drawn
    } cases[] = {
        {"9:16", {720, 1280}, {24, 0}, {0, 0}, {0, 0}, false},
        {"3:4", {768, 1024}, {0, 128}, {0, 0}, {0, 0}, false},
        {"9:19.5", {590.77f, 1280}, {88.62f, 0}, {0, 0}, {0, 0}, true},
        {"9:19.5, notch", {590.77f, 1280}, {88.62f, 0}, {590.77f, 1157}, {88.62f, 52}, true},
        {"9:22", {523.64f, 1280}, {122.18f, 0}, {0, 0}, {0, 0}, true},
        {"9:22, built 560 wide", {523.64f, 1280}, {122.18f, 0}, {0, 0}, {0, 0}, true, 560},
        {"9:19.5, built 560 wide", {590.77f, 1280}, {88.62f, 0}, {0, 0}, {0, 0}, false, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::ViewFacts screen{{390, 844}, {768, 1280}, c.view,
                                   c.origin,   c.safe,      c.safe_origin};
        const qv::NarrowFit fit = qv::narrow_fit(screen, c.width);
        EXPECT_EQ(fit.scaled(), c.scaled);
        auto shown = [&](engine::Vec2f built) { return fit.offset + built * fit.scale; };
        // The whole built view is the whole screen's view.
        EXPECT_NEAR(shown(fit.view.origin).x, c.origin.x, 0.01);
        EXPECT_NEAR(shown(fit.view.origin).y, c.origin.y, 0.01);
        EXPECT_NEAR(shown(fit.view.origin + fit.view.view).x, c.origin.x + c.view.x, 0.01);
        EXPECT_NEAR(shown(fit.view.origin + fit.view.view).y, c.origin.y + c.view.y, 0.01);
        if (!c.scaled) continue;
        // Built as wide as the screen needs, centred where every view is (the reference phone's
        // starts at 24), and standing on the safe part's foot, a few points clear of its sides.
        EXPECT_FLOAT_EQ(fit.view.safe_size.x, c.width);
        EXPECT_FLOAT_EQ(fit.view.safe_origin.x, 384 - c.width / 2);
        const engine::Vec2f safe = c.safe.x > 0 ? c.safe : c.view;
        const engine::Vec2f safe_origin = c.safe.x > 0 ? c.safe_origin : c.origin;
        const engine::Vec2f low = shown(fit.view.safe_origin);
        const engine::Vec2f high = shown(fit.view.safe_origin + fit.view.safe_size);
        EXPECT_NEAR(low.y, safe_origin.y, 0.01);
        EXPECT_NEAR(high.y, safe_origin.y + safe.y, 0.01);
        EXPECT_GT(low.x, safe_origin.x + 2);
        EXPECT_LT(high.x, safe_origin.x + safe.x - 2);
        EXPECT_NEAR(low.x - safe_origin.x, safe_origin.x + safe.x - high.x, 0.01);
    }
}

}  // namespace
