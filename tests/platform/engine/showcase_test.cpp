// The game's own built pictures, fonts and particle files through the engine's nodes: a board
// of cells over their shadows in two batches, a label, a bar timer, particles and a greyed
// capture. Writes showcase.png for people to look at.
#include <gtest/gtest.h>

#include "platform/engine/particles/particle_system.h"
#include "platform/engine/scene/render_texture.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/progress_timer.h"
#include "platform/engine/sprites/sprite.h"
#include "platform/engine/text/label_bmfont.h"
#include "tests/support/headless_run.h"

namespace {

// Builds a scene from the asset files, runs it for some frames, captures it and probes single
// pixels of the picture. It then turns the screen into a texture, shows that darkened in a second
// scene and compares the same spots with the first capture. The sheets have to be loaded before
// sprites are made by frame name. The default texture format and the caches are shared by the
// process, so the end of the test sets the format to RGBA8888 and empties the caches.
TEST(Showcase, TheGamesAssetsDrawThroughTheEngine) {
    test_support::HeadlessRun run(720, 1280);
    // Comes before the first load, because the sheet, font and effect paths below are relative to
    // this directory.
    engine::add_resource_directory(RAINFOLD_ASSET_DIR);
    // Set before the sheets are added, so that their textures are made under this default.
    engine::Texture::set_default_format(engine::PixelFormat::RGBA4444);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::shared();
    ASSERT_TRUE(frames.add_sheet("image/game_block.plist")) << frames.last_error();
    ASSERT_TRUE(frames.add_sheet("image/block_process.plist")) << frames.last_error();

    engine::Scene* scene = engine::Scene::create();
    engine::LayerColor* sky = engine::LayerColor::create({28, 24, 64, 255});
    scene->add_child(sky, -1);
    engine::Node* board = engine::Node::create();
    board->set_position(40, 0);
    scene->add_child(board, 2);
    // A batch draws from one texture, so one frame's texture serves for both batches, and the cell
    // and shadow frames have to lie in that same sheet.
    engine::Texture* cells = frames.frame("p14-09.png")->texture();
    engine::SpriteBatchNode* cell_batch = engine::SpriteBatchNode::create(cells);
    engine::SpriteBatchNode* shadow_batch = engine::SpriteBatchNode::create(cells);
    board->add_child(cell_batch, 1);
    // The shadows are added last but have the lower order, 0 against 1, so they are drawn beneath
    // the cells.
    board->add_child(shadow_batch, 0);
    const char* kinds[] = {"p14-09.png", "p14-10.png", "p14-11.png", "p14-12.png",
                           "p14-13.png", "p14-14.png", "p14-15.png", "p14-08.png"};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 10; ++c) {
            // Leaves two gaps in each row of ten, shifting from row to row: row 0 skips columns 0
            // and 5, row 1 skips 1 and 6 (7 + 3 = 10, 7 + 18 = 25).
            if ((r * 7 + c * 3) % 5 == 0) continue;
            // Cell centres on a 50-point grid, relative to the board: column 9 is at 475, which is
            // 515 in the scene as the board starts at 40.
            const engine::Vec2f at{25.0f + 50 * c, 25.0f + 50 * r};
            engine::Sprite* cell = engine::Sprite::create_with_frame_name(kinds[(r + c) % 8]);
            ASSERT_NE(cell, nullptr);
            cell->set_position(at);
            if (r == 7) cell->set_scale(13.0f / 14);  // melted cells are drawn smaller
            cell_batch->add_sprite(cell);
            engine::Sprite* shadow = engine::Sprite::create_with_frame_name("p14-08-00.png");
            ASSERT_NE(shadow, nullptr);
            // The shadow shares the cell's centre but keeps its full size, even in row 7 where the
            // cell is scaled down.
            shadow->set_position(at);
            shadow_batch->add_sprite(shadow);
        }
    }
    engine::LabelBMFont* score = engine::LabelBMFont::create("12345", "MFont/cg-64.fnt");
    ASSERT_NE(score, nullptr) << engine::BMFontCache::shared().last_error();
    score->set_position(360, 1150);
    scene->add_child(score, 3);
    engine::Sprite* bar = engine::Sprite::create_with_frame_name("p6-12-01.png");
    ASSERT_NE(bar, nullptr);
    engine::ProgressTimer* timer = engine::ProgressTimer::create(bar);
    timer->set_type(engine::ProgressTimer::Type::Bar);
    timer->set_midpoint({0, 1});
    // A rate of 0 across and 1 up means that only the bar's height follows the percentage; its
    // width stays whole.
    timer->set_bar_change_rate({0, 1});
    timer->set_percentage(60);
    timer->set_position(640, 700);
    scene->add_child(timer, 3);
    const char* effects[] = {"effect/kill_line.plist", "effect/hold_block.plist",
                             "effect/dj3.plist", "effect/up_lines.plist"};
    for (int i = 0; i < 4; ++i) {
        std::string error;
        engine::ParticleSystem* p = engine::ParticleSystem::create_from_file(effects[i], error);
        ASSERT_NE(p, nullptr) << error;
        // The first effect sits on the board, at its middle column line (40 + 500 / 2 = 290) and
        // the centre of row 4 (25 + 200). The others stand in a row above it at x = 280, 440 and
        // 600.
        p->set_position(i == 0 ? 290.0f : 120.0f + 160 * i, i == 0 ? 225.0f : 600.0f);
        scene->add_child(p, 5);
    }
    run.show(scene);
    // Gives the particle systems time to emit before the picture is taken.
    run.step(20);
    const engine::Image frame = run.capture();
    test_support::HeadlessRun::save(frame, test_output_path("showcase.png"));
    // The label is drawn in the font's light colours over the dark sky.
    const uint8_t* on_label = nullptr;
    int on_label_x = 0;
    for (int x = 300; x < 420 && !on_label; ++x) {
        const uint8_t* p =
            test_support::HeadlessRun::pixel_at(frame, {static_cast<float>(x), 1150});
        // The first bright pixel ends the search. Its column is kept for the second capture, and
        // the pointer reads from frame, which therefore has to stay alive until the last
        // comparison.
        if (p[0] > 150 && p[1] > 150) on_label = p, on_label_x = x;
    }
    ASSERT_NE(on_label, nullptr) << "the score label shows";
    // A spot away from the board, label and bar, where the sky's own blue of 64 should show.
    const uint8_t* sky_px = test_support::HeadlessRun::pixel_at(frame, {700, 1000});
    EXPECT_EQ(sky_px[2], 64);

    // The pause screen's picture: the last frame, greyed.
    std::string error;
    // Taken while the first scene is still the one on show; after the pause scene is shown it
    // would capture that instead.
    engine::RefPtr<engine::Texture> shot = engine::capture_screen(error);
    ASSERT_NE(shot, nullptr) << error;
    engine::Scene* pause = engine::Scene::create();
    engine::Sprite* grey = engine::Sprite::create_with_texture(shot);
    // The tint multiplies each channel by 127 / 255, about a half.
    grey->set_color({127, 127, 127});
    // Centred on the visible part of the design area, which the capture shows.
    const engine::Vec2f origin = run.director().visible_origin(),
                        size = run.director().visible_size();
    grey->set_position(origin.x + size.x / 2, origin.y + size.y / 2);
    pause->add_child(grey);
    run.show(pause);
    const engine::Image paused = run.capture();
    test_support::HeadlessRun::save(paused, test_output_path("showcase_paused.png"));
    // 64 * 127 / 255 is 31 in whole numbers; the tolerance of 2 allows for rounding on the way
    // through the texture.
    EXPECT_NEAR(test_support::HeadlessRun::pixel_at(paused, {700, 1000})[2], 64 * 127 / 255, 2);
    // The picture lines up with what it shows: the score label stands where it stood.
    const uint8_t* grey_label =
        test_support::HeadlessRun::pixel_at(paused, {static_cast<float>(on_label_x), 1150});
    // The same column is probed again: a red of 200 there, for example, should now be about 99. A
    // shifted or scaled picture could put dark sky there instead.
    EXPECT_NEAR(grey_label[0], on_label[0] * 127 / 255, 3);

    engine::Texture::set_default_format(engine::PixelFormat::RGBA8888);
    frames.remove_all();
    engine::TextureCache::shared().remove_all();
    engine::BMFontCache::shared().remove_all();
}

}  // namespace
