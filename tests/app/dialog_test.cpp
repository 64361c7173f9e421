// The game's own dialogs over a game in play, through the real start-up: the loop goes on
// under them, the game holds still and hears nothing of what is pressed outside them, and
// once one closes nothing that was pressed meanwhile runs.
#include <gtest/gtest.h>

#include "framework/qv_dialog.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/scene/transition.h"
#include "services/qv_bridge.h"
#include "services/qv_prompts.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

class Dialogs : public ScreensRun {
protected:
    void SetUp() override {
        ScreensRun::SetUp();
        // The game's dialogs themselves; only the display they would need is left out.
        desktop::dialog_hooks().choose = [](const std::string& title, const std::string& text,
                                            const std::vector<std::string>& buttons,
                                            desktop::DialogAnswer answer) {
            qv_show_dialog(title, text, buttons, std::move(answer));
        };
        desktop::dialog_hooks().open_address = [this](const std::string& a) {
            opened.push_back(a);
            return true;
        };
        qv_set_prompt_presenters(
            [](const std::string& title, const std::string& text,
               const std::vector<std::string>& buttons,
               QvPromptAnswer answer) { qv_show_dialog(title, text, buttons, std::move(answer)); },
            [](const std::string& text) { qv_show_notice(text); });
    }
    void TearDown() override {
        qv_set_prompt_presenters(nullptr, nullptr);
        desktop::reset_dialog_hooks();
        ScreensRun::TearDown();
    }
    // A classic game past its countdown.
    Block_play* classic_game() {
        start();
        PageData::shareData()->game_type = 0;
        PageData::save();
        open(Block_play::__scene2(nullptr, 0));
        seconds(4.0f);
        Block_play* game = Block_play::running();
        return game && view_of(game).play_state() == Block_play::kPlaying ? game : nullptr;
    }
    std::vector<std::string> opened;
};

TEST_F(Dialogs, TheGameHoldsStillUnderADialogAndNothingPressedOutsideItRunsLater) {
    Block_play* game = classic_game();
    ASSERT_TRUE(game);
    desktop::RateAnswer got = desktop::RateAnswer::NoAnswer;
    int answers = 0;
    desktop::show_rate_dialog(
        "Rainfold", "https://store.example/rainfold", [] {},
        [&](desktop::RateAnswer a) {
            got = a;
            ++answers;
        });
    EXPECT_EQ(answers, 0);  // the call came back at once: the answer comes later
    run().step();
    QvDialog* dialog = qv_shown_dialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->buttons().size(), 3u);

    const int row = view_of(game).piece()->position.y;
    const uint64_t frames = run().director().frame_count();
    // Fifty presses outside the dialog: pause, hold, rotate, the board.
    for (int i = 0; i < 50; ++i) {
        const engine::Node* target = i % 4 == 0   ? view_of(game).button(Play_view::Button::pause)
                                     : i % 4 == 1 ? view_of(game).button(Play_view::Button::hold)
                                     : i % 4 == 2 ? view_of(game).button(Play_view::Button::rotate)
                                                  : nullptr;
        run().tap(target ? centre(target) : view_of(game).board_origin() + engine::Vec2f{120, 300});
    }
    seconds(3.0f);
    EXPECT_GE(run().director().frame_count(), frames + 180);  // the loop never stopped
    EXPECT_EQ(view_of(game).piece()->position.y, row);        // the piece did not fall
    EXPECT_EQ(view_of(game).held_kind(), 0);
    EXPECT_EQ(scene_name(), "Block_play");
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(qv_shown_dialog(), dialog);

    // A resized window gets the dialog laid out for it: its cover fills the new view.
    run().director().set_frame_size(600, 800);
    run().step(2);
    ASSERT_EQ(qv_shown_dialog(), dialog);
    engine::Node* cover = dialog->children().front();
    EXPECT_EQ(cover->content_size(), run().director().visible_size());
    EXPECT_EQ(cover->position(), run().director().visible_origin());

    tap(dialog->buttons()[1]);  // "Later"
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, desktop::RateAnswer::Later);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(qv_shown_dialog(), nullptr);
    seconds(2.0f);
    // None of the fifty presses reached the game afterwards, and it goes on.
    EXPECT_EQ(scene_name(), "Block_play");
    EXPECT_EQ(view_of(game).held_kind(), 0);
    EXPECT_NE(view_of(game).piece()->position.y, row);
}

TEST_F(Dialogs, DialogsTakeTurnsAndWaitForASlideToEnd) {
    start();
    seconds(0.5f);
    std::vector<int> order;
    qv_show_dialog("One", "first", {"OK"}, [&](int b) { order.push_back(10 + b); });
    qv_show_dialog("Two", "second", {"Yes", "No"}, [&](int b) { order.push_back(20 + b); });
    run().step();
    ASSERT_TRUE(qv_shown_dialog());
    EXPECT_EQ(qv_shown_dialog()->title(), "One");
    run().back_key();  // dismissed
    run().step();
    ASSERT_TRUE(qv_shown_dialog());
    EXPECT_EQ(qv_shown_dialog()->title(), "Two");
    qv_shown_dialog()->answer(0);
    EXPECT_EQ(order, (std::vector<int>{9, 20}));
    EXPECT_FALSE(qv_dialog_pending());

    // One asked for during a slide shows once the new screen has arrived.
    PageData::shareData()->game_type = 1;
    qv_replace_scene_from_right(Block_play::__scene2(nullptr, 0), 0.5f, 8);
    run().step(2);
    ASSERT_TRUE(dynamic_cast<engine::TransitionScene*>(run().director().running_scene()));
    qv_show_dialog("Three", "third", {"OK"});
    run().step(5);
    EXPECT_EQ(qv_shown_dialog(), nullptr);
    EXPECT_TRUE(qv_dialog_pending());
    after_slide();
    ASSERT_TRUE(qv_shown_dialog());
    EXPECT_EQ(qv_shown_dialog()->title(), "Three");
}

TEST_F(Dialogs, ANoticeGoesByItselfAndLeavesTheGameItsInput) {
    Block_play* game = classic_game();
    ASSERT_TRUE(game);
    qv_show_notice("Screenshot saved to ~/Pictures/Rainfold.png", 1.0f);
    run().step();
    EXPECT_EQ(qv_shown_notice(), "Screenshot saved to ~/Pictures/Rainfold.png");
    tap(view_of(game).button(Play_view::Button::pause));
    after_slide();
    EXPECT_EQ(scene_name(), "Block_Pause");
    seconds(1.0f);
    EXPECT_EQ(qv_shown_notice(), "");
}

}  // namespace
}  // namespace testing_app

namespace testing_app {
namespace {

struct Shape {
    const char* name;
    int width, height;
};

// Every dialog of the game over a game in play, and a notice, at the three window shapes, for
// people to look at: each must sit whole inside the window.
class DialogPictures : public Dialogs, public ::testing::WithParamInterface<Shape> {
protected:
    void shoot(const std::string& what) {
        run().step(2);
        QvDialog* dialog = qv_shown_dialog();
        if (dialog) {
            const engine::Vec2f lo = run().director().visible_origin();
            const engine::Vec2f hi = lo + run().director().visible_size();
            for (QvMenu* b : dialog->buttons()) {
                const engine::Rectf box = b->bounding_box();
                EXPECT_GE(box.x, lo.x) << what;
                EXPECT_LE(box.x + box.w, hi.x) << what;
                EXPECT_GE(box.y, lo.y) << what;
            }
        }
        EXPECT_TRUE(test_support::HeadlessRun::save(
            run().capture(), test_output_path("dialog_" + what + "_" + GetParam().name + ".png")));
        if (dialog) dialog->answer(static_cast<int>(dialog->buttons().size()) - 1);
    }
};

TEST_P(DialogPictures, EveryDialogOverTheGame) {
    start(GetParam().width, GetParam().height);
    PageData::shareData()->game_type = 2;
    PageData::save();
    open(Block_play::__scene2(nullptr, 0));
    seconds(4.0f);
    shoot("none");
    desktop::show_rate_dialog("Rainfold", "https://store.example/rainfold", [] {});
    shoot("rate");
    desktop::confirm_purchase("300 coins", [](bool) {});
    shoot("purchase");
    qv_dialog_msg_presenter("", "Thank You.");
    shoot("thank_you");
    qv_dialog_msg_presenter("", "Puchase failed, please try again.");
    shoot("purchase_failed");
    qv_show_privacypolicy();
    shoot("privacy");
    qv_show_notice("Screenshot saved to ~/Pictures/Rainfold 2027-01-02 07.12.40.png");
    shoot("notice");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, DialogPictures,
                         ::testing::Values(Shape{"9x16", 720, 1280}, Shape{"3x5", 768, 1280},
                                           Shape{"3x4", 960, 1280}),
                         [](const auto& shape) { return std::string("w") + shape.param.name; });

}  // namespace
}  // namespace testing_app
