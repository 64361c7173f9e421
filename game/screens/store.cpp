/*
 * Sells coin packs and shows the balance. A button's tag picks the product, doPurchased writes
 * that choice to the shared record and starts the purchase with this layer as its delegate, and
 * the answer comes back through one of the two iapcb callbacks. The success callback reads the
 * product from the record, credits the coins, saves and refreshes the label. Leaving is driven by
 * the record too: back reads store_return to choose between replacing this scene and popping it.
 */
#include "game/screens/store.h"

#include <cstdio>
#include <cstring>

#include "framework/qv_layout.h"
#include "framework/qv_msg.h"
#include "game/play/block_play.h"
#include "game/record/page_data.h"
#include "game/record/record_checks.h"
#include "game/screens/block_level.h"
#include "game/screens/block_main.h"
#include "game/screens/block_type_sel.h"
#include "game/screens/screen_parts.h"
#include "platform/engine/core/log.h"
#include "services/qv_save.h"

using namespace screens;

namespace {
// Where back goes when the record names no usable screen.
void leave_to_title() {
    qv_replace_scene_from_left(Block_Main::__scene2(nullptr, 0), kSlide, kGap);
}

}  // namespace

QvScene* Store::__scene1() {
    return qv_scene1<Store>("Store", &Store::qv_clone);
}
QvScene* Store::qv_clone() {
    return __scene1();
}
QvScene* Store::__scene2(const char* file, int line) {
    return qv_scene2(file, line, &Store::qv_clone);
}

bool Store::init() {
    const Game_record* record = PageData::shareData();
    qv_add_sprite(this, "p1-01.png");
    QvSprite* panel = qv_add_sprite(this, "p12-01.png1");
    QvSprite* decoration = qv_add_sprite(this, "p12-03.png1");
    qv_a_to_b("p12-01.png1", panel, "p12-03.png1", decoration);
    // Kept in a member because showMoney places the balance by it, so it must be set before that
    // call below.
    bar_ = qv_add_sprite(this, "p12-02.png1");
    qv_add_button(this, "p2-04.png1", &Store::back)->setFocusRoles(QV_FOCUS_BACK);

    char frame[32];
    // Products count from 1, while frames are offset by 3 and tags and arrays start at 0: n = 3
    // uses frame p12-06.png1, tag 2, coin_prices[2] and the text X300.
    for (int n = 1; n <= kCoinProducts; ++n) {
        std::snprintf(frame, sizeof frame, "p12-0%d.png1", n + 3);
        QvMenu* button = qv_add_button(this, frame, &Store::buy, n - 1);
        if (n == 1) button->setFocusRoles(QV_FOCUS_FIRST);
        qv_a_to_b("p12-01.png1", panel, frame, button);
        // Read only after the button has been lined up with the panel, since both labels are
        // placed from it.
        engine::Vec2f at = button->position();
        // The price slot is the record's: never read past its end, whatever it holds.
        char price[kCoinPriceSize + 1] = {};
        std::memcpy(price, record->coin_prices[n - 1], kCoinPriceSize);
        qv_add_label(this, price, QV_FNT_32, engine::Color3b{245, 231, 137},
                     at + engine::Vec2f{-10, -5}, kLabelZ);
        QvLabelBMFont* amount =
            qv_add_label(this, kAmountTexts[n - 1], QV_FNT_32, engine::Color3b{215, 134, 18},
                         at + engine::Vec2f{-half_size_of(frame).x - 130, -14}, kLabelZ);
        amount->set_scale(0.8f);
    }
    showMoney();
    return true;
}

// Builds the balance label anew, dropping an earlier one by its tag. updateMoney only changes the
// text of the label made here.
void Store::showMoney() {
    remove_child_by_tag(kTagCoins);
    char text[24];
    std::snprintf(text, sizeof text, "%u", PageData::shareData()->coins);
    QvLabelBMFont* coins =
        qv_add_label(this, text, QV_FNT_64, kWhite,
                     bar_->position() + engine::Vec2f{-half_size_of("p12-02.png1").x + 83, -5},
                     kLabelZ, kTagCoins);
    // The left end stays fixed, so a growing balance extends to the right.
    coins->setAnchorPoint({0, 0.5f});
}

void Store::updateMoney() {
    auto* coins = dynamic_cast<QvLabelBMFont*>(child_by_tag(kTagCoins));
    // Null when there is no child with that tag or it is not a label; then there is nothing to
    // refresh.
    if (!coins) return;
    char text[24];
    std::snprintf(text, sizeof text, "%u", PageData::shareData()->coins);
    coins->setString(text);
}

void Store::buy(QvMenu* button) {
    doPurchased(button);
}

void Store::doPurchased(QvMenu* button) {
    int t = button->tag();
    // The tag becomes an index into kCoins once the purchase succeeds, so anything outside 0 to 3
    // stops here.
    if (t < 0 || t >= kCoinProducts) return;
    // Stored counting from 1, which leaves 0 outside the range iapcb_purchaseOK accepts. It is
    // written before the purchase starts because the callback gets no product argument and has
    // only the record to go by.
    PageData::shareData()->buying_product = t + 1;
    PageData::save();
    qv_iap_purchase(coin_product_id(t + 1), this);
}

void Store::iapcb_purchaseOK() {
    Game_record* record = PageData::shareData();
    int product = record->buying_product;
    // Only a purchase this store started is credited; a stray answer adds nothing.
    if (product < 1 || product > kCoinProducts) return;
    // The third button has tag 2, is stored as product 3 and adds kCoins[2] = 300.
    add_coins(*record, kCoins[product - 1]);
    PageData::save();
    // A purchase is announced as done only once it is saved; the save status retries.
    if (qv_save_status().saved) {
        engine::log_info("store: %u coins added and saved", kCoins[product - 1]);
        qv_msg_gbk("", "Thank You.");
    } else {
        engine::log_info("store: %u coins added, not saved yet", kCoins[product - 1]);
        qv_msg_utf8("", "Thank You. Your coins are not saved yet: the game keeps trying.");
    }
    // Runs whether or not the save went through, as the coins are already in the record in memory.
    updateMoney();
}

// The record's coins are untouched, so the label needs no refresh.
void Store::iapcb_purchaseFailed() {
    qv_msg_gbk("", "Puchase failed, please try again.");
}

// Each known origin is cleared and saved before the scene changes, so a used value does not steer
// a later visit.
void Store::back(QvMenu*) {
    Game_record* record = PageData::shareData();
    switch (record->store_return) {
        case kStoreReturnPacks:
            record->store_return = kStoreReturnNone;
            PageData::save();
            qv_replace_scene_from_left(Block_type_sel::__scene2(nullptr, 0), kSlide, kGap);
            break;
        case kStoreReturnLevels:
            record->store_return = kStoreReturnNone;
            PageData::save();
            qv_replace_scene_from_left(Block_level::__scene2(nullptr, 0), kSlide, kGap);
            break;
        case kStoreReturnPlay:
            record->store_return = kStoreReturnNone;
            PageData::save();
            // The game is still on the scene stack under the store, so it is returned to by
            // popping, not rebuilt. Its coin display was drawn before the visit and has to be
            // updated first.
            if (engine::Layer* below = __qv_find_scene_in_statck("Block_play")) {
                if (auto* play = dynamic_cast<Block_play*>(below)) play->update_coin_or_score();
                __qv_pop_scene(nullptr, 0);
                return;
            }
            leave_to_title();  // no game below to go back to
            break;
        default:
            // Nothing says where the store was opened from: rather than keep the player here
            // with a back button that does nothing, go back to the title.
            leave_to_title();
            break;
    }
}
