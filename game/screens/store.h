// The coin store: four coin packs through the purchase service, the balance, and the way back
// to whichever screen opened it (the record's store_return says which).
#pragma once

#include <string>

#include "framework/qv_scene.h"
#include "framework/qv_screen.h"
#include "game/record/page_data.h"
#include "services/qv_iap.h"

class QvMenu;

class Store : public QvLayer, public QvIAPDelegate {
public:
    static constexpr int kTagCoins = 22222;
    static constexpr int kLabelZ = 5;

    // Coins each product (1 to 4) adds, and the text on its button.
    static constexpr unsigned kCoins[kCoinProducts] = {40, 100, 300, 700};
    static constexpr const char* kAmountTexts[kCoinProducts] = {"X40", "X100", "X300", "X700"};

    static QvScene* __scene1();
    static QvScene* qv_clone();
    static QvScene* __scene2(const char* file, int line);

    // Builds the screen; false only when the base layer cannot be made.
    bool init();
    float narrowest_view() const override { return qv::kReferenceWidth; }

    void buy(QvMenu* button);
    void doPurchased(QvMenu* button);
    void back(QvMenu* button);
    void showMoney();
    void updateMoney();

    void iapcb_purchaseOK() override;
    void iapcb_purchaseFailed() override;

private:
    engine::Node* bar_ = nullptr;
};
