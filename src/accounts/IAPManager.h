// In-app purchase: buys one store product for an order of the customer's site, records each
// completed purchase in the user defaults ("orderArray", oldest first), posts every stored record
// with the App Store receipt to the site's callback address ("cburl" of the record), has the receipt
// verified by the store's "/verifyReceipt" service, and restores earlier purchases.
//
// A purchase is reported to the page only from the site's callback answer: "complete" gets (the
// answer's "codeState" is "0", product, order, receipt) for the latest purchase of the run, or false
// when the callback request fails (the record then stays and is sent again with the next purchase).
// Any answer removes its record. The record is written through to the defaults file before the
// store's transaction is finished, so a purchase is never lost between the two; each record names
// its own transaction's product and order (applicationUsername), also for a transaction left over
// from an earlier run.
//
// The verification endpoints are configuration: PORTICO_RECEIPT_HOST for both, else the store's
// published sandbox and production hosts. Only the verification's status is logged; receipts,
// orders and callback addresses never are.
//
// Threads: main queue only; the verification runs on a worker.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/sdk/StoreKit.h"

#include <functional>
#include <string>

namespace portico {

class IAPManager : public sdk::SKPaymentTransactionObserver, public sdk::SKProductsRequestDelegate {
public:
    using Complete = std::function<void(bool success, const std::string& productId,
                                        const std::string& orderId, const std::string& receipt)>;
    using TransactionComplete = std::function<void(const std::string& receipt)>;

    static constexpr const char* kOrderArray = "orderArray";

    // The shared instance; observes the store's queue from its creation.
    static IAPManager& shareManager();

    std::string orderIdentifier;
    std::string productIdentifier;
    std::string completeDate;
    std::string transactionStr;
    std::string cbUrl;
    Complete complete;
    TransactionComplete transactionComplete;

    void payForOrderId(const std::string& orderId, const std::string& productId);
    void restoreCompletedTransactions();

    // The store's callbacks.
    void productsRequest(const std::vector<std::string>& products,
                         const std::vector<std::string>& invalidProductIdentifiers) override;
    void requestDidFail(const fnd::Error& error) override;
    void requestDidFinish() override;
    void updatedTransactions(const std::vector<sdk::SKPaymentTransaction>& transactions) override;
    void restoreCompletedTransactionsFailedWithError(const fnd::Error& error) override;

    void completeTransaction(const sdk::SKPaymentTransaction& transaction);
    void completeRestored(const sdk::SKPaymentTransaction& transaction);
    // Sends every stored record to its callback address.
    void getApplePayDataToServerRequset();

    // The part of a transaction receipt that names its environment: white space and quotes removed,
    // the third ";" part; "" when there is none.
    static std::string environmentForReceipt(const std::string& receipt);
    static bool isSandbox(const std::string& receipt) {
        return environmentForReceipt(receipt) == "environment=Sandbox";
    }
    // The verification address for the environment.
    static std::string verifyReceiptUrl(bool sandbox);
    // The App Store receipt as one line of standard Base64; "" when it cannot be read.
    static std::string readReceipt();

private:
    IAPManager();
};

namespace testing {
void resetIAPManager();
} // namespace testing

} // namespace portico
