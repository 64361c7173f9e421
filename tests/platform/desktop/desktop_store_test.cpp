// The desktop's local store: confirmed purchases go through, declined ones are cancelled,
// unknown products fail, and every product it sells is priced "FREE".
#include "platform/desktop/desktop_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/desktop_dialogs.h"

namespace desktop {
namespace {

// Writes down every answer of the store, in order.
struct Recorder : QvIAPDelegate {
    // One list for all callbacks, so a comparison checks their order as well as their number.
    std::vector<std::string> calls;
    void iapcb_purchase(const std::string& id) override { calls.push_back("purchase " + id); }
    void iapcb_purchaseCancel() override { calls.push_back("cancel"); }
    void iapcb_purchaseOK() override { calls.push_back("ok"); }
    void iapcb_purchaseFailed() override { calls.push_back("failed"); }
    void iapcb_product_info(const std::string& id, const std::string& title,
                            const std::string& price, const std::set<std::string>&) override {
        calls.push_back("info " + id + " " + title + " " + price);
    }
    void iapcb_product_infoInvalidID(const std::string& id) override {
        calls.push_back("invalid " + id);
    }
    void iapcb_product_infoOK() override { calls.push_back("info ok"); }
};

class LocalStore : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_hooks().choose = [this](const std::string&, const std::string& text,
                                       const std::vector<std::string>& buttons, DialogAnswer done) {
            // Recorded before answering, so a test can tell a purchase that was asked about from
            // one settled without a question.
            asked.push_back(text);
            EXPECT_EQ(buttons, (std::vector<std::string>{"Get it", "Cancel"}));
            done(answer);
        };
    }
    void TearDown() override { reset_dialog_hooks(); }
    // Index into the two buttons: 0 is Get it, 1 is Cancel, and -1 means no box could be shown.
    int answer = 0;
    std::vector<std::string> asked;
    Recorder got;
};

TEST_F(LocalStore, APurchaseIsAskedAndAnsweredByThePlayersChoice) {
    const struct {
        int answer;
        const char* result;
    } cases[] = {{0, "ok"}, {1, "cancel"}};
    // Either way the delegate first hears the product id and then one result. For 5261_03 the
    // question names 300 coins, and answer 0 ends in ok, answer 1 in cancel.
    for (const auto& c : cases) {
        answer = c.answer;
        got.calls.clear();
        asked.clear();
        store().purchase("5261_03", &got);
        EXPECT_EQ(got.calls, (std::vector<std::string>{"purchase 5261_03", c.result}));
        // Stops the test here when nothing was asked, because the next line reads the first entry.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Get 300 coins?"), std::string::npos) << asked[0];
    }
}

// The fixture's answer is 0, which would accept any question, so "failed" with nothing asked shows
// that the id is checked before the dialog.
TEST_F(LocalStore, AProductItDoesNotSellFailsWithoutAsking) {
    store().purchase("5261_09", &got);
    EXPECT_EQ(got.calls, (std::vector<std::string>{"purchase 5261_09", "failed"}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(LocalStore, WithNoBoxToShowThePurchaseGoesThrough) {
    // Tests run without a display: nobody can be asked, and automation buys this way.
    answer = -1;
    // -1 must not be treated like Cancel: a pressed Cancel ends the purchase, a box that cannot be
    // shown lets it through.
    store().purchase("5261_01", &got);
    EXPECT_EQ(got.calls, (std::vector<std::string>{"purchase 5261_01", "ok"}));
}

TEST_F(LocalStore, PricesAreFreeAndUnknownIdsAreNamed) {
    // A std::set is walked in sorted order, so the answers come as 5261_01, 5261_04, other. The
    // unknown id gets its own callback and does not stop the closing "info ok".
    std::set<std::string> ids{"5261_01", "5261_04", "other"};
    store().product_info(ids, &got);
    EXPECT_EQ(got.calls,
              (std::vector<std::string>{"info 5261_01 40 coins FREE", "info 5261_04 700 coins FREE",
                                        "invalid other", "info ok"}));
}

}  // namespace
}  // namespace desktop
