// The title screen as the player meets it: the real start-up, the built assets, headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/qv_layout.h"
#include "framework/qv_menu.h"
#include "framework/qv_plist.h"
#include "framework/qv_sprite.h"
#include "game/screens/block_help.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/audio/sound.h"
#include "platform/engine/io/image.h"
#include "services/qv_bridge.h"
#include "services/qv_prompts.h"
#include "services/settings.h"
#include "tests/app/title_fixture.h"

namespace testing_app {
namespace {

using engine::Node;
using engine::Vec2f;

Vec2f sheet_place(const char* frame) {
    Vec2f p = qv_point_of(frame);
    return qv_pos(p.x, p.y);
}

class TitleScreen : public TitleRun {};

TEST_F(TitleScreen, StartsOnTheTitleWithEveryNodeOfTheTable) {
    start();
    EXPECT_EQ(scene_name(), "Block_Main");
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_Main"});
    Block_Main* layer = title();
    ASSERT_NE(layer, nullptr);

    // Children are kept by z order, ties in order of creation.
    const auto& kids = layer->children();
    ASSERT_EQ(kids.size(), 13u);
    const int z0_tags[] = {-1, -1, -1, 10, 30, 40, 20, 21};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kids[i]->z_order(), 0) << i;
        if (z0_tags[i] >= 0) {
            EXPECT_EQ(kids[i]->tag(), z0_tags[i]) << i;
        }
    }
    EXPECT_NE(dynamic_cast<QvSprite*>(kids[0].get()), nullptr);  // background
    EXPECT_NE(dynamic_cast<QvSprite*>(kids[1].get()), nullptr);  // title A
    EXPECT_NE(dynamic_cast<QvSprite*>(kids[2].get()), nullptr);  // title B
    EXPECT_NE(dynamic_cast<QvSprite*>(kids[7].get()),
              nullptr);  // the sound-off mark, over the button
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(kids[8 + t]->tag(), t);
        EXPECT_EQ(kids[8 + t]->z_order(), 1);
        EXPECT_NE(dynamic_cast<QvMenu*>(kids[8 + t].get()), nullptr);
    }
    for (int tag : {10, 20, 30, 40}) EXPECT_NE(dynamic_cast<QvMenu*>(node(tag)), nullptr) << tag;
    Node* privacy = kids[12];
    EXPECT_NE(dynamic_cast<QvMenu*>(privacy), nullptr);
    EXPECT_EQ(privacy->z_order(), 999999999);
    EXPECT_EQ(privacy->position(), qv_pos_at(0.63, 0.03));

    // A fresh record has sound on: the mark is hidden.
    EXPECT_FALSE(node(21)->is_visible());
    EXPECT_EQ(node(21)->opacity(), 0);

    // Once the slide-in is over every node stands where its sheet puts it.
    seconds(1.1f);
    const struct {
        int tag;
        const char* frame;
    } placed[] = {{0, "p1-04.png1"},  {1, "p1-05.png1"},  {2, "p1-06.png1"},
                  {3, "p1-07.png1"},  {10, "p1-08.png1"}, {20, "p1-09.png1"},
                  {21, "p1-10.png1"}, {30, "p1-11.png1"}, {40, "p1-12.png1"}};
    for (const auto& p : placed) {
        EXPECT_NEAR(node(p.tag)->position().x, sheet_place(p.frame).x, 0.01) << p.frame;
        EXPECT_NEAR(node(p.tag)->position().y, sheet_place(p.frame).y, 0.01) << p.frame;
    }
    EXPECT_EQ(kids[1]->position(), sheet_place("p1-02.png1"));
    EXPECT_EQ(kids[2]->position(), sheet_place("p1-03.png1"));
}

// Start-up: 60 frames a second, the 768 x 1280 design area covering the window (what
// overflows is cut), no frame-rate display, and every one of the game's sheets known by
// its frames, so any screen can name a frame without loading its sheet first.
TEST_F(TitleScreen, StartUpSetsTheFrameTheDesignAreaAndEverySheet) {
    start(720, 1280);  // narrower than the design shape: the sides are cut
    engine::Director& d = run().director();
    EXPECT_DOUBLE_EQ(d.animation_interval(), 1.0 / 60);
    EXPECT_FALSE(d.displays_stats());
    EXPECT_EQ(d.win_size(), Vec2f(768, 1280));
    EXPECT_NEAR(d.visible_size().x, 720, 0.01);
    EXPECT_NEAR(d.visible_size().y, 1280, 0.01);
    EXPECT_NEAR(d.visible_origin().x, 24, 0.01);
    EXPECT_TRUE(qv_is_initialised());

    const struct {
        const char* frame;
        const char* sheet;
    } first_frames[] = {
        {"p1-01.png", "image/Block_main.plist"},
        {"p2-01.png", "image/kid.plist"},
        {"p3-01.png", "image/speed.plist"},
        {"p4-01.png", "image/unblock.plist"},
        {"p11-01.png", "image/type_choice_ly.plist"},
        {"p5-01.png", "image/block_level.plist"},
        {"00.png", "image/play.plist"},
        {"p7-01.png", "image/pause.plist"},
        {"p17-01.png", "image/result.plist"},
        {"p18-01.png", "image/top_score.plist"},
        {"p13-01.png", "image/help.plist"},
        {"p14-01-01.png", "image/finger.plist"},
        {"p14-08-00.png", "image/game_block.plist"},
        {"p15-01.png", "image/small_block_logo.plist"},
        {"p6-02.png", "image/block_frame.plist"},
        {"p6-12-01.png", "image/block_process.plist"},
        {"p12-01.png", "image/store.plist"},
    };
    for (const auto& f : first_frames) {
        const char* sheet = qv_get_plist_for_png(f.frame);
        ASSERT_NE(sheet, nullptr) << f.frame;
        EXPECT_STREQ(sheet, f.sheet) << f.frame;
    }
}

TEST_F(TitleScreen, DecorationsArriveAfterOneSecond) {
    start();
    size_t before = title()->child_count();
    seconds(0.95f);
    EXPECT_EQ(title()->child_count(), before);
    seconds(0.1f);
    ASSERT_EQ(title()->child_count(), before + 3);
    int found = 0;
    for (Node* n : title()->children()) {
        for (const char* frame : {"p1-13.png1", "p1-14.png1", "p1-15.png1"})
            if (dynamic_cast<QvSprite*>(n) && n->position() == sheet_place(frame)) ++found;
    }
    EXPECT_EQ(found, 3);
}

// Times count from the frame the title entered the screen, when its actions began.
TEST_F(TitleScreen, AnimationsAreWhereTheyBelongAtTheirTimes) {
    start();
    Vec2f home[4];
    const char* frames[4] = {"p1-04.png1", "p1-05.png1", "p1-06.png1", "p1-07.png1"};
    for (int t = 0; t < 4; ++t) home[t] = sheet_place(frames[t]);
    Node* titleA = title()->children()[1];
    Node* titleB = title()->children()[2];
    auto offsets = [&](float expected, float tolerance) {
        for (int t = 0; t < 4; ++t)
            EXPECT_NEAR(node(t)->position().x - home[t].x, t % 2 ? expected : -expected, tolerance)
                << "type " << t;
    };
    // Slide-in: wait 0.5 s, then 0.5 s back to the place; Kids and Unblock from the right.
    at(0.25f);
    offsets(600, 0.01f);
    EXPECT_FLOAT_EQ(titleA->scale(), 0.01f);
    EXPECT_FLOAT_EQ(titleB->scale(), 0.01f);
    // Title A pops: wait 0.5 s, to 1.3 in 0.2 s (half-way at 0.6 s), to 1.0 in 0.1 s.
    at(0.6f);
    EXPECT_NEAR(titleA->scale(), 0.01f + (1.3f - 0.01f) / 2, 0.001f);
    at(0.75f);
    offsets(300, 0.01f);
    at(0.8f);
    EXPECT_NEAR(titleA->scale(), 1.0f, 0.001f);
    EXPECT_FLOAT_EQ(titleB->scale(), 0.01f);
    at(1.0f);
    offsets(0, 0.01f);
    // Title B does the same half a second later.
    at(1.1f);
    EXPECT_NEAR(titleB->scale(), 0.01f + (1.3f - 0.01f) / 2, 0.001f);
    // Pulses: share (tag 10) waits 1 s and swells by 1.1 over 0.5 s, then shrinks back.
    at(1.25f);
    EXPECT_NEAR(node(10)->scale(), 1.05f, 0.001f);
    EXPECT_FLOAT_EQ(node(20)->scale(), 1.0f);
    at(1.3f);
    EXPECT_NEAR(titleB->scale(), 1.0f, 0.001f);
    at(1.5f);
    EXPECT_NEAR(node(10)->scale(), 1.1f, 0.001f);
    at(2.0f);
    EXPECT_NEAR(node(10)->scale(), 1.0f, 0.001f);
    // Sound (20) and the mark (21) wait 2 s, more apps 3 s, help 4 s.
    at(2.25f);
    EXPECT_NEAR(node(20)->scale(), 1.05f, 0.001f);
    EXPECT_NEAR(node(21)->scale(), 1.05f, 0.001f);
    EXPECT_FLOAT_EQ(node(30)->scale(), 1.0f);
    at(3.25f);
    EXPECT_NEAR(node(30)->scale(), 1.05f, 0.001f);
    at(4.25f);
    EXPECT_NEAR(node(40)->scale(), 1.05f, 0.001f);
    // Four seconds in, the titles start breathing: A after 0.5 s towards 1.0 x 0.98 over
    // 1.8 s, B after 1.3 s towards 1.1 over 0.3 s.
    at(4.0f + 0.5f + 0.9f);
    EXPECT_NEAR(titleA->scale_x(), 1.0f, 0.002f);
    EXPECT_NEAR(titleA->scale_y(), 0.99f, 0.002f);
    at(4.0f + 1.3f + 0.15f);
    EXPECT_NEAR(titleB->scale(), 1.05f, 0.005f);
    // A pulse cycle lasts 8.2 s (wait, 0.5 + 0.5, 0.2 + 6 rest): share swells again from 9.2 s.
    at(9.2f + 0.25f);
    EXPECT_NEAR(node(10)->scale(), 1.05f, 0.001f);
}

TEST_F(TitleScreen, ALongFrameMovesTimersByOneNormalFrame) {
    start();
    size_t before = title()->child_count();
    run().step(3, 0.5f);                        // 1.5 s of wall time, but only 3/60 s for the game
    EXPECT_EQ(title()->child_count(), before);  // decorations wait for a game second
    EXPECT_FLOAT_EQ(title()->children()[1]->scale(), 0.01f);
    EXPECT_NEAR(node(1)->position().x - sheet_place("p1-05.png1").x, 600, 0.01);
    run().step(60);
    EXPECT_EQ(title()->child_count(), before + 3);
}

TEST_F(TitleScreen, SoundButtonTwiceRestoresTheMarkAndSavesFourTimes) {
    start();
    seconds(1.0f);
    unsigned saves = PageData::save_count();
    tap(node(20));
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
    EXPECT_TRUE(node(21)->is_visible());
    EXPECT_EQ(node(21)->opacity(), 255);
    EXPECT_EQ(PageData::save_count(), saves + 2);
    reload_saved();
    EXPECT_EQ(PageData::shareData()->sound_on, 0);  // on disk, not only in memory

    tap(node(20));
    EXPECT_EQ(PageData::shareData()->sound_on, 1);
    EXPECT_FALSE(node(21)->is_visible());
    EXPECT_EQ(node(21)->opacity(), 0);
    EXPECT_EQ(PageData::save_count(), saves + 4);
    reload_saved();
    EXPECT_EQ(PageData::shareData()->sound_on, 1);
}

TEST_F(TitleScreen, SoundOffAtStartShowsTheMarkAtFullOpacity) {
    PageData::shareData()->sound_on = 0;
    PageData::save();
    reload_saved();
    start();
    EXPECT_TRUE(node(21)->is_visible());
    EXPECT_EQ(node(21)->opacity(), 255);
}

TEST_F(TitleScreen, AnyNonZeroSoundSwitchCountsAsOnAndTheFirstTapTurnsItOff) {
    PageData::shareData()->sound_on = 7;  // a record written by another build or by hand
    PageData::save();
    reload_saved();
    start();
    EXPECT_FALSE(node(21)->is_visible());
    seconds(1.0f);
    tap(node(20));
    EXPECT_EQ(PageData::shareData()->sound_on, 0);
    EXPECT_TRUE(node(21)->is_visible());
}

TEST_F(TitleScreen, GameTypeButtonsStoreTheirTypeAndLeadToPacksOrPlay) {
    start();
    for (int type : {2, 0, 3, 1}) {
        SCOPED_TRACE(type);
        qv_replace_scene_from_normal(Block_Main::__scene2(nullptr, 0));
        seconds(1.1f);  // the buttons have slid in
        unsigned saves = PageData::save_count();
        tap(node(type));
        EXPECT_EQ(PageData::shareData()->game_type, type);
        EXPECT_EQ(PageData::save_count(), saves + 1);
        reload_saved();
        EXPECT_EQ(PageData::shareData()->game_type, type);  // saved before the next screen
        seconds(0.6f);
        EXPECT_EQ(scene_name(), type == 0 ? "Block_play" : "Block_type_sel");
    }
}

}  // namespace
}  // namespace testing_app

namespace testing_app {
namespace {

class HelpPages : public TitleRun {
protected:
    Block_Help* help() {
        return scene() ? dynamic_cast<Block_Help*>(scene()->getSceneLayer()) : nullptr;
    }
    void open_help() {
        seconds(1.0f);
        tap(node(Block_Main::kTagHelp));
        seconds(0.6f);  // the 0.5 s slide from the right
        ASSERT_EQ(scene_name(), "Block_Help");
    }
    Node* back_button() {
        for (Node* n : help()->children())
            if (dynamic_cast<QvMenu*>(n)) return n;
        return nullptr;
    }
};

TEST_F(HelpPages, HelpOpensASwipeReachesPageTwoAndBackReturnsToTheTitle) {
    start();
    open_help();
    EXPECT_EQ(qv_get_scene_stack_name_array(),
              (std::vector<std::string>{"Block_Main", "Block_Help"}));
    QvScrollLayer* pages = help()->scroll_layer();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getTotalScreens(), 2);
    EXPECT_EQ(pages->getPage(0)->tag(), 2000);
    EXPECT_EQ(pages->getPage(1)->tag(), 2001);
    EXPECT_EQ(pages->getPagesIndicatorPosition(), qv_pos_at(0.5, 0.07));
    EXPECT_EQ(pages->getCurrentScreen(), 0);
    // The back button stays above the pages.
    Node* back = back_button();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->z_order(), Block_Help::kBackZ);
    EXPECT_GT(back->z_order(), pages->z_order());

    run().drag({600, 640}, {300, 640});
    seconds(0.4f);  // the 0.3 s snap
    EXPECT_EQ(pages->getCurrentScreen(), 1);
    EXPECT_NEAR(pages->position().x, -pages->content_size().x, 0.01);

    tap(back);
    seconds(0.6f);
    EXPECT_EQ(scene_name(), "Block_Main");
    EXPECT_EQ(qv_get_scene_stack_name_array(), std::vector<std::string>{"Block_Main"});
    // The title that comes back is the one that was left, still working.
    unsigned saves = PageData::save_count();
    tap(node(Block_Main::kTagSound));
    EXPECT_EQ(PageData::save_count(), saves + 2);
}

TEST_F(HelpPages, ASwipeThatStartsOnTheBackButtonDoesNotLeave) {
    start();
    open_help();
    Node* back = back_button();
    engine::Vec2f from = centre(back);
    run().drag(from, {from.x + 200, from.y});  // rightwards on page 1: nowhere to go
    seconds(0.6f);
    EXPECT_EQ(scene_name(), "Block_Help");
    EXPECT_EQ(help()->scroll_layer()->getCurrentScreen(), 0);
}

// Pictures of the title and both help pages at three window shapes, for people to look at.
struct Shape {
    const char* name;
    int width, height;
};

class Screenshots : public TitleRun, public ::testing::WithParamInterface<Shape> {
protected:
    void shoot(const std::string& what) {
        engine::Image frame = run().capture();
        ASSERT_EQ(frame.width, GetParam().width);
        ASSERT_EQ(frame.height, GetParam().height);
        // The no-border view fills the window: the background reaches every corner.
        engine::Vec2f lo = qv_view_origin() + engine::Vec2f{2, 2};
        engine::Vec2f hi = qv_view_origin() + qv_view_size() - engine::Vec2f{2, 2};
        for (engine::Vec2f corner :
             {lo, hi, engine::Vec2f{lo.x, hi.y}, engine::Vec2f{hi.x, lo.y}}) {
            const uint8_t* px = test_support::HeadlessRun::pixel_at(frame, corner);
            EXPECT_GT(px[0] + px[1] + px[2], 30) << what << " at " << corner.x << "," << corner.y;
        }
        EXPECT_TRUE(test_support::HeadlessRun::save(
            frame, test_output_path(what + "_" + GetParam().name + ".png")));
    }
};

TEST_P(Screenshots, TitleAndBothHelpPages) {
    start(GetParam().width, GetParam().height);
    seconds(5.0f);  // every animation has arrived
    shoot("title");
    tap(node(Block_Main::kTagHelp));
    seconds(0.6f);
    ASSERT_EQ(scene_name(), "Block_Help");
    shoot("help1");
    run().drag({600, 640}, {300, 640});
    seconds(0.4f);
    shoot("help2");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, Screenshots,
                         ::testing::Values(Shape{"9x16", 720, 1280}, Shape{"3x5", 768, 1280},
                                           Shape{"3x4", 960, 1280}),
                         [](const auto& shape) { return std::string("w") + shape.param.name; });

}  // namespace
}  // namespace testing_app

namespace testing_app {
namespace {

// Share, more apps and the privacy policy reach the desktop's platform side.
class TitleOutside : public TitleRun {
protected:
    void SetUp() override {
        setenv("RAINFOLD_APP_ID", "com.rainfold.puzzle", 1);
        setenv("RAINFOLD_PUBLISHER_PREFIX", "com.rainfold", 1);
        setenv("RAINFOLD_STORE_URL", "https://store.example/rainfold", 1);
        setenv("RAINFOLD_MORE_APPS_URL", "https://example.com/more", 1);
        setenv("RAINFOLD_PRIVACY_POLICY_URL", "https://example.com/privacy", 1);
        TitleRun::SetUp();
        // The one-time settings may have run in this process before the lines above.
        qv_set_share_url_android("Rainfold", settings::get(settings::kStoreUrl));
        desktop::dialog_hooks().choose = [this](const std::string&, const std::string& text,
                                                const std::vector<std::string>&,
                                                desktop::DialogAnswer done) {
            dialogs.push_back(text);
            done(0);
        };
        desktop::dialog_hooks().notice = [this](const std::string& text) {
            notices.push_back(text);
        };
        desktop::dialog_hooks().open_address = [this](const std::string& address) {
            opened.push_back(address);
            return true;
        };
    }
    void TearDown() override {
        desktop::reset_dialog_hooks();
        TitleRun::TearDown();
    }
    std::vector<std::string> dialogs, opened, notices;
};

TEST_F(TitleOutside, ShareSavesTheScreenAndOffersTheMessage) {
    start(450, 800);
    seconds(1.0f);
    std::string picture = desktop::platform().getSDCardPath("share.png");
    std::filesystem::remove(picture);
    std::string kept;
    desktop::dialog_hooks().keep_picture = [&](const std::string& path) {
        kept = path;
        return std::string("/somewhere/Pictures/Rainfold.png");
    };
    tap(node(Block_Main::kTagShare));
    EXPECT_EQ(kept, picture);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(notices,
              std::vector<std::string>{"Screenshot saved to /somewhere/Pictures/Rainfold.png"});
    engine::Image saved;
    std::string error;
    ASSERT_TRUE(engine::load_image_file(picture, saved, error)) << error;
    EXPECT_EQ(saved.width, 450);
    EXPECT_EQ(saved.height, 800);
}

TEST_F(TitleOutside, MoreAppsAndPrivacyOpenTheirPages) {
    start();
    seconds(1.0f);
    tap(node(Block_Main::kTagMoreApps));
    Node* privacy = title()->children().back();
    ASSERT_EQ(privacy->z_order(), Block_Main::kPrivacyZ);
    // The statement shows inside the game; its second button opens the maker's full policy.
    std::vector<std::string> asked;
    qv_set_prompt_presenters(
        [&](const std::string& title, const std::string&, const std::vector<std::string>& b,
            QvPromptAnswer answer) {
            asked.push_back(title);
            answer(static_cast<int>(b.size()) - 1);
        },
        nullptr);
    tap(privacy);
    qv_set_prompt_presenters(nullptr, nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"Privacy"});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/more",
                                                "https://example.com/privacy"}));
}

TEST_F(TitleRun, WithoutAMoreAppsPageTheButtonIsNotShown) {
    start();
    seconds(1.0f);
    EXPECT_FALSE(node(Block_Main::kTagMoreApps)->is_visible());
    EXPECT_TRUE(node(Block_Main::kTagShare)->is_visible());
    EXPECT_TRUE(node(Block_Main::kTagHelp)->is_visible());
}

}  // namespace
}  // namespace testing_app

namespace testing_app {
namespace {

class Background : public TitleRun {};

// Losing the window's focus is going to the background: no frames are drawn until it
// comes back.
TEST_F(Background, FocusLostStopsTheFramesAndFocusGainedResumesThem) {
    start();
    EXPECT_TRUE(delegate_.is_animating());
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    run().director().handle_event(event);
    EXPECT_FALSE(delegate_.is_animating());
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    run().director().handle_event(event);
    EXPECT_TRUE(delegate_.is_animating());
    EXPECT_EQ(scene_name(), "Block_Main");
}

// Whatever music plays is paused in the background and goes on when the game comes back.
TEST_F(Background, MusicPausesInTheBackgroundAndResumesAfter) {
    start();
    engine::SoundEngine& sound = engine::SoundEngine::shared();
    ASSERT_TRUE(sound.available()) << "the tests run with the dummy audio driver";
    ASSERT_TRUE(sound.play_music("sound/star.mp3"));
    ASSERT_TRUE(sound.is_music_playing());
    delegate_.did_enter_background();
    EXPECT_FALSE(sound.is_music_playing());
    delegate_.will_enter_foreground();
    EXPECT_TRUE(sound.is_music_playing());
    sound.stop_music();
}

}  // namespace
}  // namespace testing_app
