/*
 * Passes purchase and product requests to the installed service or, without one, answers them
 * itself. The built-in answers call the delegate before the request returns, so it must be ready
 * for callbacks during the call.
 */
#include "services/qv_iap.h"

#include "services/qv_msg.h"

namespace {
bool g_ready = false;
QvPurchaseService* g_service = nullptr;
}  // namespace

void qv_iap_set_ready(bool ready) {
    g_ready = ready;
}
bool qv_iap_is_ready() {
    return g_ready;
}

void qv_iap_set_service(QvPurchaseService* service) {
    g_service = service;
}

void qv_iap_purchase(const std::string& product_id, QvIAPDelegate* delegate) {
    if (!delegate) return;
    if (g_service) {
        g_service->purchase(product_id, delegate);
        return;
    }
    delegate->iapcb_purchase(product_id);
    delegate->iapcb_purchaseOK();
}

void qv_iap_getinfo(const std::set<std::string>& product_ids, QvIAPDelegate* delegate) {
    if (product_ids.empty()) {
        qv_msg_gbk("", "must size()!=0");
        return;
    }
    // Checked before the delegate, so a call made too early shows the message even when the
    // delegate is null.
    if (!g_ready) {
        qv_msg_gbk("", "PageData's qv_iap_getinfo cannot call before any scene initialization");
        return;
    }
    if (!delegate) return;
    if (g_service) {
        g_service->product_info(product_ids, delegate);
        return;
    }
    for (const std::string& id : product_ids)
        delegate->iapcb_product_info(id, id, "FREE", product_ids);
    delegate->iapcb_product_infoOK();
}
