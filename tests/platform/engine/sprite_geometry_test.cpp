#include "platform/engine/render/sprite_geometry.h"

#include <gtest/gtest.h>

#include "platform/engine/text/system_font.h"

namespace {

void expect_vertex(const engine::TexVertex& v, float x, float y, float u, float w,
                   const char* what) {
    EXPECT_NEAR(v.pos.x, x, 1e-4) << what;
    EXPECT_NEAR(v.pos.y, y, 1e-4) << what;
    EXPECT_NEAR(v.uv.x, u, 1e-4) << what;
    EXPECT_NEAR(v.uv.y, w, 1e-4) << what;
}

TEST(SpriteGeometry, TrimmedRotatedAndFlippedFrames) {
    // A 10 x 6 picture trimmed out of a 30 x 20 artwork, its centre 3 left of and 5 above the
    // artwork's centre, at (2, 4) of a 100 x 50 texture.
    engine::FrameGeometry f{{2, 4, 10, 6}, false, {-3, 5}, {30, 20}, 100, 50};
    engine::SpriteQuad q = engine::sprite_quad(f, false, false);
    expect_vertex(q.v[0], 7, 12, 0.02f, 0.2f, "lower-left");
    expect_vertex(q.v[3], 17, 18, 0.12f, 0.08f, "upper-right");

    // Mirrored: the picture moves to the other side and its texture runs backwards.
    q = engine::sprite_quad(f, true, false);
    expect_vertex(q.v[0], 13, 12, 0.12f, 0.2f, "flipped lower-left");
    expect_vertex(q.v[1], 23, 12, 0.02f, 0.2f, "flipped lower-right");

    // Rotated: a 10 x 6 picture stored as 6 x 10 pixels, its top edge down the right side.
    f.rotated = true;
    q = engine::sprite_quad(f, false, false);
    expect_vertex(q.v[2], 7, 18, 0.08f, 0.08f, "rotated upper-left");    // texture (8, 4)
    expect_vertex(q.v[3], 17, 18, 0.08f, 0.28f, "rotated upper-right");  // texture (8, 14)
    expect_vertex(q.v[0], 7, 12, 0.02f, 0.08f, "rotated lower-left");    // texture (2, 4)

    // Clipping keeps texture coordinates linear: the left half of the picture.
    const engine::SpriteQuad half = engine::clip_quad(q, {0, 0, 12, 100});
    expect_vertex(half.v[1], 12, 12, 0.02f, 0.18f, "clipped lower-right");
    EXPECT_TRUE(engine::clip_quad(q, {20, 0, 5, 5}).empty());
}

TEST(SpriteGeometry, FanTrianglesStayOnThePicture) {
    engine::FrameGeometry f{{0, 0, 10, 10}, false, {0, 0}, {10, 10}, 10, 10};
    const engine::SpriteQuad q = engine::sprite_quad(f, false, false);
    // A fan reaching far outside the picture: what is drawn is clipped to it.
    std::vector<engine::TexVertex> tris;
    engine::clip_fan_to_quad(q, {{5, 5}, {5, 50}, {50, 5}}, tris);
    ASSERT_FALSE(tris.empty());
    ASSERT_EQ(tris.size() % 3, 0u);
    double area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(tris[i + k].pos.x, -1e-4);
            EXPECT_LE(tris[i + k].pos.x, 10 + 1e-4);
            EXPECT_NEAR(tris[i + k].uv.x, tris[i + k].pos.x / 10, 1e-4);
        }
        const auto a = tris[i].pos, b = tris[i + 1].pos, c = tris[i + 2].pos;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 25, 1e-3) << "the top-right quarter of the picture";
}

TEST(SystemFont, ArialDrawsWhiteTextInADebianFont) {
    EXPECT_NE(engine::system_font_path("Arial").find("DejaVuSans.ttf"), std::string::npos);
    engine::Image one, two;
    std::string error;
    ASSERT_TRUE(engine::render_system_text("Play", "Arial", 32, one, error)) << error;
    ASSERT_TRUE(engine::render_system_text("Play\nagain", "Arial", 32, two, error)) << error;
    EXPECT_GT(one.width, 40);
    EXPECT_GE(one.height, 32);
    EXPECT_EQ(two.height, one.height * 2);
    int opaque = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            const uint8_t* p = one.pixel(x, y);
            if (p[3] == 255) {
                ++opaque;
                EXPECT_EQ(p[0], 255);
            }
        }
    EXPECT_GT(opaque, 50);
    ASSERT_TRUE(engine::render_system_text("", "Arial", 20, one, error));
    EXPECT_EQ(one.width, 1);
    engine::close_system_fonts();
}

}  // namespace
