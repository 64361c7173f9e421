// The desktop's purchase service. There is no payment provider on a desktop, so the store is a
// local one: its products cost nothing, their price reads "FREE", and each purchase is
// confirmed by the player in a box before it goes through.
#pragma once

#include <set>
#include <string>

#include "services/qv_iap.h"

namespace desktop {

class DesktopStore : public QvPurchaseService {
public:
    struct Product {
        const char* id;
        const char* title;
    };
    // What the store sells: the four coin packs.
    static const Product kProducts[4];
    static constexpr const char* kPrice = "FREE";

    // A product the store does not sell fails; a purchase the player declines is cancelled.
    void purchase(const std::string& product_id, QvIAPDelegate* delegate) override;
    void product_info(const std::set<std::string>& product_ids, QvIAPDelegate* delegate) override;

    static const Product* find(const std::string& product_id);
};

DesktopStore& store();

}  // namespace desktop
