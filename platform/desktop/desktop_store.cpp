/*
 * Sells a fixed table of products and reports each step to the caller's delegate. A purchase is
 * announced first, then looked up, then confirmed in a dialog whose answer ends it as OK or
 * cancelled; an unknown id fails without a dialog.
 */
#include "platform/desktop/desktop_store.h"

#include "platform/desktop/desktop_dialogs.h"
#include "platform/engine/core/ref.h"

namespace desktop {

const DesktopStore::Product DesktopStore::kProducts[4] = {
    {"5261_01", "40 coins"},
    {"5261_02", "100 coins"},
    {"5261_03", "300 coins"},
    {"5261_04", "700 coins"},
};

// Compares by content, and the pointer returned leads into the static table, so it needs no
// release. Null means the id is not sold.
const DesktopStore::Product* DesktopStore::find(const std::string& product_id) {
    for (const Product& p : kProducts)
        if (product_id == p.id) return &p;
    return nullptr;
}

void DesktopStore::purchase(const std::string& product_id, QvIAPDelegate* delegate) {
    delegate->iapcb_purchase(product_id);
    const Product* product = find(product_id);
    if (!product) {
        delegate->iapcb_purchaseFailed();
        return;
    }
    // The answer comes when the player has answered the dialog; a delegate that is a node
    // (the store screen) is held until then.
    engine::RefPtr<engine::Ref> keep(dynamic_cast<engine::Ref*>(delegate));
    confirm_purchase(product->title, [delegate, keep](bool yes) {
        if (yes)
            delegate->iapcb_purchaseOK();
        else
            delegate->iapcb_purchaseCancel();
    });
}

void DesktopStore::product_info(const std::set<std::string>& product_ids, QvIAPDelegate* delegate) {
    for (const std::string& id : product_ids) {
        if (const Product* product = find(id))
            delegate->iapcb_product_info(id, product->title, kPrice, product_ids);
        else
            delegate->iapcb_product_infoInvalidID(id);
    }
    // Sent once after the whole set, even when it was empty or held unknown ids: one known and one
    // unknown id give one info call, one invalid-id call, then this.
    delegate->iapcb_product_infoOK();
}

DesktopStore& store() {
    static DesktopStore instance;
    return instance;
}

}  // namespace desktop
