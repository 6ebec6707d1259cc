// Stand-in for the phone's store: product requests, the payment queue with its transaction
// observers, restores and the App Store receipt. The store itself does not exist here, so whether a
// purchase goes through comes from the SDK script's "store" entry (SdkScript): "installed" says
// whether payments can be made; each purchase takes one answer: "approve" (bought), "cancel" or
// "fail" (the transaction fails), or an object with "state" ("purchased", "failed" or "deferred"),
// "receipt" (the text the App Store receipt file then holds) and "environment" ("Sandbox" unless
// given). With no answer left, the user is asked (the store's confirm sheet) or, headless, it is
// cancelled.
//
// The queue keeps the purchased transactions that were not finished, and the receipt, in
// <home>/Library/StoreKit (0600, written atomically): a restart delivers them again to the first
// observer, as the store does. Every product identifier made of letters, digits, ".", "_" and "-"
// is on sale; any other is invalid.
//
// Threads: main queue only; observers and delegates are called on it, never during the call that
// caused them.
#pragma once

#include "platform/foundation/Result.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace portico::sdk {

enum class SKPaymentTransactionState { Purchasing, Purchased, Failed, Restored, Deferred };

struct SKPaymentTransaction {
    std::string transactionIdentifier;
    std::string productIdentifier;
    std::string applicationUsername; // what the payment named as its user (the order)
    SKPaymentTransactionState transactionState = SKPaymentTransactionState::Purchasing;
    // The transaction's own receipt: a text of `"key" = "value";` pairs, the third naming the
    // environment ("environment" = "Sandbox").
    std::string transactionReceipt;
};

class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    virtual void updatedTransactions(const std::vector<SKPaymentTransaction>& transactions) = 0;
    virtual void restoreCompletedTransactionsFailedWithError(const fnd::Error& error) = 0;
};

class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    // The identifiers on sale and those that are not.
    virtual void productsRequest(const std::vector<std::string>& products,
                                 const std::vector<std::string>& invalidProductIdentifiers) = 0;
    virtual void requestDidFail(const fnd::Error& error) = 0;
    virtual void requestDidFinish() = 0;
};

class SKProductsRequest {
public:
    // Asks for the products; the delegate must outlive the answer (the app's delegates live for the
    // whole run).
    static void start(const std::set<std::string>& productIdentifiers, SKProductsRequestDelegate* delegate);
};

class SKPaymentQueue {
public:
    static SKPaymentQueue& defaultQueue();
    static bool canMakePayments();

    // The observer gets every later update, and at once (on the main queue) the purchased
    // transactions still unfinished, also those of an earlier run.
    void addTransactionObserver(SKPaymentTransactionObserver* observer);
    void removeTransactionObserver(SKPaymentTransactionObserver* observer);

    void addPayment(const std::string& productIdentifier, const std::string& applicationUsername);
    // The transaction leaves the queue and is not delivered again.
    void finishTransaction(const SKPaymentTransaction& transaction);
    // Delivers every product bought on this device again as a restored transaction; fails when
    // payments cannot be made.
    void restoreCompletedTransactions();

    // The App Store receipt file (absent before the first purchase).
    static std::string appStoreReceiptPath();
};

namespace testing {
void resetStore(); // observers and the queue's memory; the files stay with the app home
} // namespace testing

} // namespace portico::sdk
