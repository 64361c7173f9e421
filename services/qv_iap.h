// The purchase service. The platform side may install its own store (the desktop's asks the
// player to confirm each purchase); without one every purchase succeeds at once and every
// product answers with the price text "FREE".
#pragma once

#include <set>
#include <string>

// Purchase callbacks; every one does nothing unless overridden.
class QvIAPDelegate {
public:
    virtual ~QvIAPDelegate() = default;
    virtual void iapcb_purchase(const std::string& /*product_id*/) {}
    virtual void iapcb_purchaseCancel() {}
    virtual void iapcb_purchaseOK() {}
    virtual void iapcb_purchaseFailed() {}
    virtual void iapcb_product_info(const std::string& /*product_id*/, const std::string& /*title*/,
                                    const std::string& /*price*/,
                                    const std::set<std::string>& /*product_ids*/) {}
    virtual void iapcb_product_infoInvalidID(const std::string& /*product_id*/) {}
    virtual void iapcb_product_infoOK() {}
    virtual void iapcb_product_infoFailed() {}
};

// A store behind the two calls below. Requests reach it only after the checks of those calls.
class QvPurchaseService {
public:
    virtual ~QvPurchaseService() = default;
    // Answers with iapcb_purchase(product_id) and then one of iapcb_purchaseOK,
    // iapcb_purchaseCancel or iapcb_purchaseFailed.
    virtual void purchase(const std::string& product_id, QvIAPDelegate* delegate) = 0;
    // Answers with iapcb_product_info for every product it knows (iapcb_product_infoInvalidID
    // for the others), then iapcb_product_infoOK.
    virtual void product_info(const std::set<std::string>& product_ids,
                              QvIAPDelegate* delegate) = 0;
};
// Not owned; null puts back the built-in answers.
void qv_iap_set_service(QvPurchaseService* service);

// Starts a purchase: iapcb_purchase(product_id), then the store's answer.
void qv_iap_purchase(const std::string& product_id, QvIAPDelegate* delegate);

// Asks for the title and price of every product in the set: iapcb_product_info for each,
// then iapcb_product_infoOK(). An empty set, or a request before the framework is
// initialised, is refused with a message box and no callback.
void qv_iap_getinfo(const std::set<std::string>& product_ids, QvIAPDelegate* delegate);

// The framework's initialisation opens the service for product-information requests.
void qv_iap_set_ready(bool ready);
bool qv_iap_is_ready();
