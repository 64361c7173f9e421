// Sprites, batches, labels, progress timers and particle systems, read back from the draw list
// they fill.
#include "platform/engine/sprites/sprite.h"

#include <gtest/gtest.h>

#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/draw_list.h"
#include "platform/engine/sprites/progress_timer.h"
#include "platform/engine/text/label_bmfont.h"
#include "platform/engine/text/label_ttf.h"
#include "tests/platform/engine/picture_fixtures.h"

namespace {

// Gives each test a 100 x 50 texture, a trimmed frame known to the shared cache as trim.png, and a
// draw list to read back. Nodes come from create() as plain pointers that the autorelease pool
// keeps alive until TearDown, so a test retains a node only where it needs a hold of its own.
class NodesOnAList : public ::testing::Test {
protected:
    void SetUp() override {
        texture_ = engine::Texture::make(fixtures::solid(100, 50, 0xffffffff),
                                         engine::PixelFormat::RGBA8888);
        // A 10 x 6 picture trimmed out of a 30 x 20 artwork, 3 left of and 5 above its centre.
        frame_ = engine::SpriteFrame::make(texture_, {2, 4, 10, 6}, false, {-3, 5}, {30, 20});
        engine::SpriteFrameCache::shared().add_frame(frame_, "trim.png");
    }
    void TearDown() override {
        // Drained first, so that the nodes let go of their frames and textures before the fixture
        // and the caches drop theirs.
        engine::AutoreleasePool::shared().drain();
        engine::SpriteFrameCache::shared().remove_all();
        frame_ = nullptr;
        texture_ = nullptr;
        engine::TextureCache::shared().remove_all();
        engine::BMFontCache::shared().remove_all();
    }
    // Draws the node into the one shared list and returns that list, so a reference from an
    // earlier call shows the new contents after the next. With the default transform the vertices
    // come out in the space of the node's parent, with its own position, rotation and anchor
    // applied.
    const engine::DrawList& draw(engine::Node* node) {
        list_.clear();
        node->visit(list_, engine::Affine{});
        return list_;
    }
    engine::RefPtr<engine::Texture> texture_;
    engine::RefPtr<engine::SpriteFrame> frame_;
    engine::DrawList list_;
};

// The bounds of what the list draws.
engine::Rectf drawn_bounds(const engine::DrawList& list) {
    // Starts inside out, so the first vertex sets all four sides. An empty list leaves a hugely
    // negative size, which fails the comparisons instead of passing for an empty picture.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Goes by the indices, so a vertex that no triangle uses does not widen the bounds.
    for (uint32_t i : list.indices()) {
        const engine::Vertex& v = list.vertices()[i];
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x),
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void expect_rect(const engine::Rectf& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-3) << what;
    EXPECT_NEAR(r.y, y, 1e-3) << what;
    EXPECT_NEAR(r.w, w, 1e-3) << what;
    EXPECT_NEAR(r.h, h, 1e-3) << what;
}

TEST_F(NodesOnAList, TrimmedFrameStandsInItsUntrimmedBox) {
    engine::Sprite* s = engine::Sprite::create_with_frame_name("trim.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->content_size(), (engine::Vec2f{30, 20}));
    s->set_position(100, 100);  // anchor at the centre: the box spans 85..115 x 90..110
    // The picture's left side is 15 - 3 - 10 / 2 = 7 from the box's left, and its bottom 10 + 5 -
    // 6 / 2 = 12 from the box's bottom.
    expect_rect(drawn_bounds(draw(s)), 85 + 7, 90 + 12, 10, 6, "trimmed picture");
    s->set_flip_x(true);
    // Flipping mirrors within the untrimmed box, not within the picture: 30 - 7 - 10 = 13 from the
    // left.
    expect_rect(drawn_bounds(draw(s)), 85 + 13, 90 + 12, 10, 6, "mirrored");
    EXPECT_EQ(engine::Sprite::create_with_frame_name("absent.png"), nullptr);

    // Positive rotation turns clockwise: a quarter turn brings the right side down.
    engine::Sprite* whole = engine::Sprite::create_with_texture(texture_, {0, 0, 40, 10});
    whole->set_anchor_point({0, 0});
    whole->set_rotation(90);
    // Turning about the lower-left corner takes (x, y) to (y, -x), so the 40 x 10 picture covers x
    // from 0 to 10 and y from -40 to 0.
    expect_rect(drawn_bounds(draw(whole)), 0, -40, 10, 40, "turned a quarter clockwise");
}

TEST_F(NodesOnAList, ColourAndOpacityGoToEveryVertex) {
    engine::Sprite* s = engine::Sprite::create_with_frame(frame_);
    s->set_color({10, 20, 30});
    s->set_opacity(128);
    const engine::DrawList& list = draw(s);
    ASSERT_EQ(list.vertices().size(), 4u);
    // The colour must arrive unscaled by the opacity: red stays 10 beside an alpha of 128.
    for (const engine::Vertex& v : list.vertices()) {
        EXPECT_EQ(v.r, 10);
        EXPECT_EQ(v.g, 20);
        EXPECT_EQ(v.b, 30);
        EXPECT_EQ(v.a, 128);
    }
}

TEST_F(NodesOnAList, BatchesOfOneTextureDrawTogether) {
    engine::Node* board = engine::Node::create();
    // Fifty sprites go into each batch node below, more than the 29 given here, and all of them
    // must be drawn.
    engine::SpriteBatchNode* cells = engine::SpriteBatchNode::create(texture_, 29);
    engine::SpriteBatchNode* shadows = engine::SpriteBatchNode::create(texture_, 29);
    board->add_child(cells, 1);
    board->add_child(shadows, 0);
    for (int i = 0; i < 50; ++i) {
        cells->add_sprite(engine::Sprite::create_with_frame(frame_));
        shadows->add_sprite(engine::Sprite::create_with_frame(frame_));
    }
    const engine::DrawList& list = draw(board);
    // Two nodes of 50 sprites with two triangles each make 200. The batch nodes differ in z order,
    // yet they follow one another with the same texture and blend, so the list must join them.
    EXPECT_EQ(list.triangle_count(), 200u);
    EXPECT_EQ(list.batches().size(), 1u) << "one texture, one blend: one batch";
}

TEST_F(NodesOnAList, BarTimerShowsThePartItsMidpointAndRateSay) {
    engine::Sprite* bar = engine::Sprite::create_with_texture(texture_, {0, 0, 100, 50});
    struct Case {
        engine::Vec2f mid, rate;
        engine::Rectf want;  // in the timer's space
        const char* what;
    } cases[] = {
        {{0, 1}, {0, 1}, {0, 35, 100, 15}, "midpoint (0,1), rate (0,1): the top 30 %"},
        {{0, 0}, {1, 0}, {0, 0, 30, 50}, "midpoint (0,0), rate (1,0): the left 30 %"},
        {{1, 0}, {1, 0}, {70, 0, 30, 50}, "midpoint (1,0), rate (1,0): the right 30 %"},
    };
    // The rate picks the axis that shrinks and the midpoint the side that stays. In the first case
    // the height is 30 % of 50 = 15, kept at the top, so it starts at 50 - 15 = 35, while the
    // width, with rate 0, stays whole.
    for (const Case& c : cases) {
        engine::ProgressTimer* t = engine::ProgressTimer::create(bar);
        t->set_type(engine::ProgressTimer::Type::Bar);
        t->set_midpoint(c.mid);
        t->set_bar_change_rate(c.rate);
        t->set_percentage(30);
        t->set_anchor_point({0, 0});
        const engine::DrawList& list = draw(t);
        expect_rect(drawn_bounds(list), c.want.x, c.want.y, c.want.w, c.want.h, c.what);
        // The texture follows: the shown part samples the same part of the picture.
        float u_min = 1, u_max = 0;
        for (const engine::Vertex& v : list.vertices())
            u_min = std::min(u_min, v.u), u_max = std::max(u_max, v.u);
        // For the right-hand case u must run from 0.7 to 1, so the bar uncovers the picture and
        // does not squeeze it.
        EXPECT_NEAR(u_min, c.want.x / 100, 1e-4) << c.what;
        EXPECT_NEAR(u_max, (c.want.x + c.want.w) / 100, 1e-4) << c.what;
    }
    engine::ProgressTimer* t = engine::ProgressTimer::create(bar);
    t->set_type(engine::ProgressTimer::Type::Bar);
    // At zero the timer must add no triangles at all, not flat ones.
    t->set_percentage(0);
    EXPECT_EQ(draw(t).triangle_count(), 0u);
    // Values above the range are cut to 100, which the radial check below then uses as its full
    // sweep.
    t->set_percentage(250);
    EXPECT_EQ(t->percentage(), 100);
    t->set_type(engine::ProgressTimer::Type::Radial);
    t->set_anchor_point({0, 0});
    expect_rect(drawn_bounds(draw(t)), 0, 0, 100, 50, "a full sweep");
}

TEST_F(NodesOnAList, BitmapFontLabelSizesItselfToItsText) {
    const std::string dir = fixtures::out_dir("label");
    // The picture is written before the font is loaded, as the .fnt file names it as its page,
    // relative to its own directory.
    fixtures::write_png(dir + "/digits.png", fixtures::solid(64, 32, 0xffffffff));
    fixtures::write_file(dir + "/digits.fnt",
                         "common lineHeight=30 base=24\npage id=0 file=\"digits.png\"\n"
                         "char id=49 x=0 y=0 width=10 height=20 xoffset=1 yoffset=5 xadvance=12\n"
                         "char id=50 x=12 y=0 width=12 height=20 xoffset=0 yoffset=5 xadvance=14\n"
                         "kerning first=49 second=50 amount=-2\n");
    engine::LabelBMFont* label = engine::LabelBMFont::create("12", dir + "/digits.fnt");
    ASSERT_NE(label, nullptr) << engine::BMFontCache::shared().last_error();
    // The width adds the advances and the kerning, 12 - 2 + 14 = 24, and the height is one line of
    // 30.
    EXPECT_EQ(label->content_size(), (engine::Vec2f{24, 30}));
    label->set_position(200, 100);  // centred by the default anchor
    // The box starts at 200 - 12, and the first glyph 1 further in. The second starts at 12 - 2 =
    // 10 and is 12 wide, so the ink runs from 1 to 22, 21 in all. Its top is 5 below the line's
    // top at 115, and 20 lower the bottom is at 90.
    expect_rect(drawn_bounds(draw(label)), 200 - 12 + 1, 100 - 15 + 5, 10 - 2 + 13, 20,
                "two glyphs");
    label->set_string("1212");
    // The kerning holds for 1 before 2 but not for 2 before 1, so it counts twice: 52 - 4 = 48.
    EXPECT_EQ(label->content_size().x, 48);
    EXPECT_NEAR(drawn_bounds(draw(label)).x, 200 - 24 + 1, 1e-3) << "still centred";
    EXPECT_EQ(draw(label).triangle_count(), 8u);

    // The glyph reaches x = 60 + 10 = 70 on a page 64 wide, so the whole font is refused and no
    // label is made.
    fixtures::write_file(dir + "/outside.fnt",
                         "common lineHeight=30\npage id=0 file=\"digits.png\"\n"
                         "char id=49 x=60 y=0 width=10 height=20 xadvance=12\n");
    EXPECT_EQ(engine::LabelBMFont::create("1", dir + "/outside.fnt"), nullptr);
    EXPECT_NE(
        engine::BMFontCache::shared().last_error().find("glyph 49 lies outside its 64x32 page"),
        std::string::npos)
        << engine::BMFontCache::shared().last_error();
    EXPECT_EQ(engine::LabelBMFont::create("1", dir + "/absent.fnt"), nullptr);
}

TEST_F(NodesOnAList, SystemFontLabelIsASpriteOfItsText) {
    engine::LabelTTF* label = engine::LabelTTF::create("OK", "Arial", 40);
    ASSERT_NE(label, nullptr);
    const float w = label->content_size().x;
    EXPECT_GT(w, 30);
    label->set_string("OK OK");
    // A loose bound, since the exact widths depend on the font found on the machine.
    EXPECT_GT(label->content_size().x, w * 1.5f);
    // The text is drawn as one picture, so it takes two triangles however long it is, unlike the
    // bitmap label's two per glyph.
    EXPECT_EQ(draw(label).triangle_count(), 2u);
}

TEST_F(NodesOnAList, ParticleSystemsEmitDrawAndRemoveThemselves) {
    const std::string dir = fixtures::out_dir("particle_nodes");
    fixtures::write_png(dir + "/dot.png", fixtures::solid(8, 8, 0xffffffff));
    // The picture's bytes are compressed and then written as base64 text, the form in which the
    // settings file carries an embedded texture.
    const std::string png =
        fixtures::base64(fixtures::compress(fixtures::read_bytes(dir + "/dot.png"), true));
    fixtures::write_file(
        dir + "/burst.plist",
        fixtures::plist(
            "<dict><key>maxParticles</key><integer>10</integer><key>duration</key><real>0.2</real>"
            "<key>particleLifespan</key><real>0.3</real><key>startParticleSize</key><real>8</real>"
            "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</"
            "key><integer>1</integer>"
            "<key>textureFileName</key><string>not-there.png</string>"
            "<key>textureImageData</key><string>" +
            png + "</string></dict>"));
    std::string error;
    engine::ParticleSystem* p =
        engine::ParticleSystem::create_from_file(dir + "/burst.plist", error);
    ASSERT_NE(p, nullptr) << error;
    ASSERT_NE(p->texture(), nullptr);
    EXPECT_EQ(p->texture()->width(), 8) << "the embedded picture stands in for the missing file";
    EXPECT_EQ(p->blend_mode(), engine::BlendMode::Additive);
    engine::Node* parent = engine::Node::create();
    parent->retain();
    parent->add_child(p);
    p->set_auto_remove_on_finish(true);
    // Six steps make 0.1 s, within the 0.2 s of emission and the 0.3 s a particle lives, so
    // particles are sure to be there to draw.
    for (int i = 0; i < 6; ++i) p->update(1.0f / 60);
    EXPECT_GT(p->particle_count(), 0u);
    EXPECT_EQ(draw(p).triangle_count(), p->particle_count() * 2);
    // Reads the list that the draw call just above filled.
    EXPECT_EQ(list_.batches()[0].blend, engine::BlendMode::Additive);

    // A clone from the settings and texture behaves the same.
    engine::ParticleSystem* clone = engine::ParticleSystem::create(p->config(), p->texture());
    EXPECT_EQ(clone->config().max_particles, 10);
    EXPECT_EQ(clone->texture(), p->texture());

    // Removal drops the parent's reference while the loop and the checks below still use p, so the
    // test holds one of its own.
    p->retain();
    // The last particle is gone about 0.2 + 0.3 = 0.5 s after the start, so 60 steps, one second,
    // are ample. The loop stops at the step that takes p off its parent.
    for (int i = 0; i < 60 && p->parent(); ++i) p->update(1.0f / 60);
    EXPECT_EQ(p->parent(), nullptr) << "removed once finished";
    EXPECT_TRUE(p->emitter().finished());
    p->release();
    parent->release();

    EXPECT_EQ(engine::ParticleSystem::create_from_file(dir + "/absent.plist", error), nullptr);
    EXPECT_NE(error.find("absent.plist"), std::string::npos);
}

TEST_F(NodesOnAList, FreeParticlesStayBehindWhenTheEmitterMovesGroupedOnesFollow) {
    engine::ParticleConfig c;
    c.max_particles = 5;
    c.life = 10;
    // At 100 a second, the ten steps below would emit about 16 particles, so the limit of 5 is
    // reached, and with a life of 10 s none dies before the check.
    c.emission_rate = 100;
    c.start_size = 4;
    c.texture_file = "x";
    for (engine::PositionType type : {engine::PositionType::Free, engine::PositionType::Grouped,
                                      engine::PositionType::Relative}) {
        engine::Node* parent = engine::Node::create();
        engine::ParticleSystem* p = engine::ParticleSystem::create(c, texture_);
        p->set_position_type(type);
        parent->add_child(p);
        p->set_position(100, 100);
        for (int i = 0; i < 10; ++i) p->update(1.0f / 60);
        ASSERT_EQ(p->particle_count(), 5u);
        p->set_position(300, 100);
        // Stopped after the move, so that no particle is born at 300 and shifts the bounds of
        // those born at 100.
        p->stop_system();
        p->update(1.0f / 60);
        const engine::Rectf b = drawn_bounds(draw(parent));
        const float centre = b.x + b.w / 2;
        // Grouped particles move the 200 along with the emitter. The parent stays where it is, so
        // relative ones are expected at 100 just like free ones.
        if (type == engine::PositionType::Grouped)
            EXPECT_NEAR(centre, 300, 1) << "grouped";
        else
            EXPECT_NEAR(centre, 100, 1) << static_cast<int>(type);
    }
}

}  // namespace
