// The coin store: the four products, crediting through the purchase service, a failed
// purchase, and going back to each of the three screens that open it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/screens/block_level.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/store.h"
#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/io/kv_store.h"
#include "services/qv_save.h"
#include "tests/app/screens_fixture.h"
#include "tests/support/play_setup.h"

namespace testing_app {
namespace {

// Runs the coin store screen headless and checks it from the player's side, through taps, shown
// texts and message boxes, and against the saved record. Each test starts the game, puts the
// record in the state it needs, and opens the store directly or from a running game. A tap on a
// product then goes through the purchase code to the record's coins, the balance label and the
// message list. The record is shared by the screen and the test, so values the store should open
// with must be set before it is opened.
class StoreScreen : public ScreensRun {
protected:
    Store* store() { return layer<Store>(); }
    // The return value is stored and saved before the scene is created. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void open_store(int32_t store_return) {
        PageData::shareData()->store_return = store_return;
        PageData::save();
        open(Store::__scene2(nullptr, 0));
        ASSERT_EQ(scene_name(), "Store");
    }
    // Products count from 1 and buttons from 0, so product 4 is button 3.
    QvMenu* product(int n) { return button(store(), n - 1); }
    std::string coins_shown() { return text_of(store()->child_by_tag(Store::kTagCoins)); }
};

TEST_F(StoreScreen, ShowsFourProductsWithTheirPricesAndTheBalance) {
    start();
    Game_record* r = PageData::shareData();
    const char* prices[] = {"FREE", "$1.99", "$4.99", "12,99 EUR"};
    // The prices are set before the store opens. The fourth, with its comma and trailing currency,
    // shows that a price appears as the text it is.
    for (int n = 0; n < kCoinProducts; ++n)
        std::snprintf(r->coin_prices[n], kCoinPriceSize, "%s", prices[n]);
    open_store(kStoreReturnPacks);
    const char* frames[] = {"p12-04.png1", "p12-05.png1", "p12-06.png1", "p12-07.png1"};
    const char* amounts[] = {"X40", "X100", "X300", "X700"};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        QvMenu* b = product(n);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(shows_frame(b->getNormalSprite(), frames[n - 1]));
        // Finds a label by its type and exact position, so moving a label in the layout even
        // slightly fails the test.
        auto label_at = [&](engine::Vec2f at) {
            return test_support::find_node(store(), [&](engine::Node* c) {
                return dynamic_cast<QvLabelBMFont*>(c) && c->position() == at;
            });
        };
        engine::Vec2f at = b->position();
        EXPECT_EQ(text_of(label_at(at + engine::Vec2f{-10, -5})), prices[n - 1]);
        // The amount stands 130 points beyond half the picture's width: with a picture 200 wide,
        // 230 to the left of the button's position.
        float half = qv_size_of(frames[n - 1]).x / 2;
        EXPECT_EQ(text_of(label_at(at + engine::Vec2f{-half - 130, -14})), amounts[n - 1]);
    }
    EXPECT_EQ(coins_shown(), "150");
}

TEST_F(StoreScreen, EachProductCreditsItsCoins) {
    // Each balance is 150 plus the product's amount, so product 3 gives 150 + 300 = 450.
    const struct {
        int product;
        unsigned coins_after;
    } cases[] = {{1, 190}, {2, 250}, {3, 450}, {4, 850}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        // Back to 150 each round, or the coins of the product before would add up.
        PageData::shareData()->coins = 150;
        open_store(kStoreReturnLevels);
        messages().clear();
        qv_set_msg_clock(nullptr);  // a new box may show
        tap(product(c.product));
        EXPECT_EQ(PageData::shareData()->buying_product, c.product);
        EXPECT_EQ(PageData::shareData()->coins, c.coins_after);
        EXPECT_EQ(messages(), std::vector<std::string>{"Thank You."});
        EXPECT_EQ(coins_shown(), std::to_string(c.coins_after));
        // Reading the record back from the store replaces the one in memory, so the next check
        // proves the coins were saved.
        reload_saved();
        EXPECT_EQ(PageData::shareData()->coins, c.coins_after);
    }
}

TEST_F(StoreScreen, ADeclinedOrFailedPurchaseChangesNothing) {
    start();
    open_store(kStoreReturnPacks);
    // Answers the purchase dialog at once with choice 1, the refusal, so the outcome is known when
    // the tap returns.
    desktop::dialog_hooks().choose = [](const std::string&, const std::string&,
                                        const std::vector<std::string>&,
                                        desktop::DialogAnswer done) { done(1); };
    tap(product(4));
    desktop::reset_dialog_hooks();
    EXPECT_EQ(PageData::shareData()->buying_product, 4);
    EXPECT_EQ(PageData::shareData()->coins, 150u);
    EXPECT_TRUE(messages().empty());

    // Product 4 is still noted as being bought here, yet a failure must leave the balance alone.
    store()->iapcb_purchaseFailed();
    EXPECT_EQ(messages(), std::vector<std::string>{"Puchase failed, please try again."});
    EXPECT_EQ(PageData::shareData()->coins, 150u);
    EXPECT_EQ(coins_shown(), "150");
    // An answer of success that no purchase of this store started credits nothing.
    PageData::shareData()->buying_product = 0;
    store()->iapcb_purchaseOK();
    EXPECT_EQ(PageData::shareData()->coins, 150u);
}

// A purchase whose save fails is not announced as done: the player reads that the coins are
// not saved yet, the coins stay in the game and the save is tried again until it goes through.
TEST_F(StoreScreen, APurchaseThatCannotBeSavedSaysSo) {
    start();
    open_store(kStoreReturnPacks);
    messages().clear();
    qv_set_msg_clock(nullptr);  // a new box may show
    // A plain file stands where the store's folder should be, so store.json cannot be written
    // beneath it.
    const std::filesystem::path blocked = data_dir_ / "in-the-way";
    { std::ofstream(blocked) << "x"; }
    engine::KeyValueStore::shared().reopen((blocked / "store.json").string());
    tap(product(1));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Thank You. Your coins are not saved yet: the game keeps trying."});
    EXPECT_EQ(coins_shown(), "190");
    EXPECT_FALSE(qv_save_status().saved);
    std::filesystem::remove(blocked);
    // The time is passed in, so nothing waits: the second tick comes just over one retry interval
    // after the first.
    qv_save_tick(1e6);
    qv_save_tick(1e6 + kQvSaveRetrySeconds + 0.1);
    EXPECT_TRUE(qv_save_status().saved);
    // A separate store object reads the file itself, not what the shared store holds in memory.
    engine::KeyValueStore check((blocked / "store.json").string());
    EXPECT_FALSE(check.get_string(PageData::kStoreKey).empty());
    qv_save_reset();
}

TEST_F(StoreScreen, BackGoesToThePacksOrTheLevels) {
    start();
    const struct {
        int32_t store_return;
        const char* screen;
    } cases[] = {{kStoreReturnPacks, "Block_type_sel"},
                 {kStoreReturnLevels, "Block_level"},
                 {kStoreReturnNone, "Block_Main"},
                 {kStoreReturnPlay, "Block_Main"},  // but no game below to go back to
                 {kStoreReturnUnset, "Block_Main"}};
    // Set once before the loop: open_store saves it with the record, so reload_saved does not lose
    // it.
    PageData::shareData()->game_type = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        open_store(c.store_return);
        tap(button_at(store(), "p2-04.png1"));
        after_slide();
        EXPECT_EQ(scene_name(), c.screen);
        reload_saved();
        if (c.store_return == kStoreReturnPacks || c.store_return == kStoreReturnLevels) {
            EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnNone);
        }
    }
}

TEST_F(StoreScreen, FromAGameBackPopsToTheSameGameShowingTheNewBalance) {
    start();
    PageData::shareData()->game_type = 1;
    PageData::save();
    open(Block_play::__scene2(nullptr, 0));
    Block_play* game = Block_play::running();
    ASSERT_NE(game, nullptr);
    // Gives the game up to 240 steps to reach play before its store button is tapped.
    ASSERT_TRUE(
        run().step_until([&] { return view_of(game).play_state() == Block_play::kPlaying; }, 240));
    tap(view_of(game).button(Play_view::Button::store));
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnPlay);
    after_slide();
    ASSERT_EQ(scene_name(), "Store");
    tap(product(2));
    tap(button_at(store(), "p2-04.png1"));
    after_slide();
    EXPECT_EQ(scene_name(), "Block_play");
    EXPECT_EQ(Block_play::running(), game);  // the same game, not a new one
    // 150 + 100 from product 2: the counter made before the purchase must be refreshed on return.
    EXPECT_EQ(text_of(game->child_by_tag(Block_play::kTagCounter)), "250");
    EXPECT_EQ(PageData::shareData()->coins, 250u);
    EXPECT_EQ(PageData::shareData()->store_return, kStoreReturnNone);
}

}  // namespace
}  // namespace testing_app
