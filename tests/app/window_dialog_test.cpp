// The game's own dialogs in the real program, in a real window under an X server of the test's
// own: while the purchase question shows, the loop keeps drawing frames, taps outside it change
// nothing, the window can be resized, and once it is answered nothing tapped meanwhile runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "framework/qv_dialog.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/io/image.h"
#include "tests/app/real_window.h"
#include "tests/app/screens_fixture.h"

namespace testing_app {
namespace {

class WindowDialog : public ScreensRun {
protected:
    // The dialog's panel is a deep violet the game's screens behind it never show.
    static bool dialog_at(const engine::Image& frame, engine::Vec2f pixel) {
        if (frame.empty()) return false;
        const uint8_t* px = frame.pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        return std::abs(px[0] - 43) < 20 && std::abs(px[1] - 34) < 20 && std::abs(px[2] - 112) < 20;
    }
    static std::string point(engine::Vec2f p) {
        std::ostringstream out;
        out << static_cast<int>(p.x) << " " << static_cast<int>(p.y);
        return out.str();
    }
};

TEST_F(WindowDialog, APurchaseQuestionLeavesTheLoopRunningAndKeepsEveryTapFromTheGame) {
    // Where the player taps, from the same start-up headless: Kids on the title, the coin-store
    // button of the pack screen, the first coin pack, the dialog's buttons before and after the
    // window changes shape, the store's back button (outside the dialog).
    start(450, 800);
    const uint32_t fresh = PageData::shareData()->coins;  // a first start's
    seconds(2.0f);
    const engine::Vec2f kids = centre(node(1));
    PageData::shareData()->game_type = 1;
    open(Block_type_sel::__scene2(nullptr, 0));
    const engine::Vec2f to_store = centre(button_at(layer<Block_type_sel>(), "p2-03.png1"));
    PageData::shareData()->store_return = kStoreReturnPacks;
    open(Store::__scene2(nullptr, 0));
    const engine::Vec2f pack = centre(button(layer<Store>(), 0));
    const engine::Vec2f back = centre(button_at(layer<Store>(), "p2-04.png1"));
    qv_show_dialog("Coin store", "Get 40 coins?\nThis game's store is free: nothing is charged.",
                   {"Get it", "Cancel"});
    run().step();
    ASSERT_TRUE(qv_shown_dialog());
    // A point of the panel's own fill: its left part at mid height, clear of the text.
    auto panel_point = [this] {
        const engine::Vec2f mid =
            run().director().visible_origin() + run().director().visible_size() * 0.5f;
        return run().director().design_to_pixel(mid + engine::Vec2f{-282, 0});
    };
    const engine::Vec2f middle_before = panel_point();
    run().director().set_frame_size(600, 1000);
    run().step(2);
    const engine::Vec2f get_it = centre(qv_shown_dialog()->buttons()[0]);
    qv_shown_dialog()->answer(0);
    qv_dialog_msg_presenter("", "Thank You.");
    run().step();
    ASSERT_TRUE(qv_shown_dialog());
    const engine::Vec2f thanks_ok = centre(qv_shown_dialog()->buttons()[0]);
    const engine::Vec2f middle_after = panel_point();
    qv_shown_dialog()->answer(0);
    TearDown();

    RealWindowRun game(data_dir_ / "window-dialog");
    // Kept short in frames: a loaded machine draws them slowly, and the run must end in time.
    std::string script = "70 tap " + point(kids) + "\n110 tap " + point(to_store) + "\n150 tap " +
                         point(pack) + "\n170 shot " + game.path("open1.png") + "\n";
    // Taps on the store's back button while the question shows: every one must be lost.
    for (int frame = 172; frame < 232; frame += 4)
        script += std::to_string(frame) + " tap " + point(back) + "\n";
    script += "240 shot " + game.path("open2.png") + "\n242 size 600 1000\n262 shot " +
              game.path("open3.png") + "\n264 tap " + point(get_it) + "\n280 tap " +
              point(thanks_ok) + "\n300 shot " + game.path("closed.png") + "\n302 quit\n";
    ASSERT_TRUE(game.start(script, {"--window", "450x800"}, /*window_manager=*/false))
        << game.failure();
    ChildResult ended = game.finish();
    EXPECT_TRUE(ended.exited) << ended.output;
    EXPECT_EQ(ended.status, 0) << ended.output;

    // Frames kept coming while the question showed, before and after the window changed.
    const engine::Image open1 = game.picture("open1.png"), open2 = game.picture("open2.png");
    const engine::Image open3 = game.picture("open3.png"), closed = game.picture("closed.png");
    EXPECT_TRUE(dialog_at(open1, middle_before));
    EXPECT_TRUE(dialog_at(open2, middle_before));
    EXPECT_EQ(open3.width, 600);
    EXPECT_TRUE(dialog_at(open3, middle_after));
    EXPECT_FALSE(dialog_at(closed, middle_after));

    // The pack was credited once, and the store's back button never ran: the player is still in
    // the store, which would have sent them back to the packs.
    engine::KeyValueStore::shared().reopen(game.path("data") + "/" +
                                           engine::KeyValueStore::kFileName);
    PageData::load();
    EXPECT_EQ(PageData::shareData()->coins, fresh + 40);
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnPacks);
}

}  // namespace
}  // namespace testing_app
