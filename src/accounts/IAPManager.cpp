/*
 * Runs a purchase from the product request to the report to the order's server. payForOrderId asks
 * the store for the product, productsRequest queues the payment, and updatedTransactions receives
 * the outcome. A completed purchase is first written to the user defaults, then finished with the
 * store, then posted to its callback address; its record stays stored until that server answers.
 * The fields hold the latest purchase only, so the answer for an older record is not reported
 * through complete.
 */
#include "accounts/IAPManager.h"

#include "core/DataRequest.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace portico {

namespace {

constexpr const char* kArea = "purchase";
constexpr double kVerifyTimeout = 50;

// Held by pointer, not as a plain static object, so that resetIAPManager can destroy the manager
// and the next shareManager() call can make a new one.
std::unique_ptr<IAPManager>& instance() {
    static std::unique_ptr<IAPManager> manager;
    return manager;
}

// The result is an array in every case: a missing entry or one of another type counts as no
// records, so callers can loop and append without checking.
fnd::Value storedRecords() {
    fnd::Value records = fnd::UserDefaults::standardUserDefaults().objectForKey(IAPManager::kOrderArray);
    return records.is_array() ? records : fnd::Value::array();
}

// Writes the records through to the defaults file; false when the file could not be written.
bool storeRecords(fnd::Value records) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setObject(IAPManager::kOrderArray, std::move(records));
    return defaults.synchronize();
}

// The completion date doubles as the record's key: it finds the record to delete and tells whether
// an answer belongs to the latest purchase.
std::string dateOf(const fnd::Value& record) {
    return fnd::textOf(record, "completeDate").value_or("");
}

// The verification: its status only is logged, nothing depends on it.
void verify(const std::string& receipt, bool sandbox) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = IAPManager::verifyReceiptUrl(sandbox);
    // The receipt goes in unescaped. That holds because readReceipt() delivers Base64, which
    // contains no quotes or backslashes.
    request.body = "{\"receipt-data\" : \"" + receipt + "\"}";
    request.timeout = kVerifyTimeout;
    request.handleCookies = false;
    request.setHeader("Content-Type", "application/json");
    net::HttpClient::shared().send(std::move(request), [](std::shared_ptr<const net::HttpOperation> op) {
        if (op->error)
            log::info(kArea, "receipt verification failed: " + op->error->message);
        else
            log::info(kArea, "receipt verification answered " + std::to_string(op->response.status));
    });
}

} // namespace

IAPManager::IAPManager() = default;

// The first call also registers the manager as the queue's observer, so no transaction reaches it
// before then. The queue is given a bare pointer, which must be removed before the manager is
// destroyed.
IAPManager& IAPManager::shareManager() {
    if (!instance()) {
        instance().reset(new IAPManager());
        sdk::SKPaymentQueue::defaultQueue().addTransactionObserver(instance().get());
    }
    return *instance();
}

void IAPManager::payForOrderId(const std::string& orderId, const std::string& productId) {
    if (!sdk::SKPaymentQueue::canMakePayments()) {
        log::info(kArea, "this device cannot make payments");
        return;
    }
    // Both fields are set before the request starts, because productsRequest compares the store's
    // answer with productIdentifier and passes orderIdentifier on.
    orderIdentifier = orderId;
    productIdentifier = productId;
    sdk::SKProductsRequest::start({productId}, this);
}

void IAPManager::restoreCompletedTransactions() {
    sdk::SKPaymentQueue::defaultQueue().restoreCompletedTransactions();
}

void IAPManager::productsRequest(const std::vector<std::string>& products, const std::vector<std::string>&) {
    if (products.empty()) {
        log::info(kArea, "the store lists no product for the purchase");
        return;
    }
    for (const auto& product : products)
        if (product == productIdentifier) {
            // The order id travels with the payment and is read back as applicationUsername in
            // completeTransaction, which ties the transaction to its order even after a restart.
            sdk::SKPaymentQueue::defaultQueue().addPayment(product, orderIdentifier);
            return;
        }
}

void IAPManager::requestDidFail(const fnd::Error& error) {
    log::info(kArea, "the product request failed: " + error.message);
}

void IAPManager::requestDidFinish() {
    log::info(kArea, "the product request finished");
}

void IAPManager::updatedTransactions(const std::vector<sdk::SKPaymentTransaction>& transactions) {
    using State = sdk::SKPaymentTransactionState;
    for (const auto& t : transactions) {
        switch (t.transactionState) {
        case State::Purchasing:
            log::info(kArea, "purchasing");
            break;
        case State::Purchased:
            // Not finished here, unlike the failed and restored cases: completeTransaction does
            // that itself once the record is stored.
            completeTransaction(t);
            log::info(kArea, "purchased");
            break;
        case State::Failed:
            sdk::SKPaymentQueue::defaultQueue().finishTransaction(t);
            break;
        case State::Restored:
            sdk::SKPaymentQueue::defaultQueue().finishTransaction(t);
            completeRestored(t);
            break;
        case State::Deferred:
            break;
        }
    }
}

void IAPManager::restoreCompletedTransactionsFailedWithError(const fnd::Error&) {}

// The order of steps protects the purchase: read the receipt, store the record, finish the
// transaction, and only then talk to servers. Finishing earlier could lose a paid order if the
// program stopped before the record was written.
void IAPManager::completeTransaction(const sdk::SKPaymentTransaction& transaction) {
    transactionStr = readReceipt();
    const bool sandbox = isSandbox(transaction.transactionReceipt);

    char date[64];
    // Written with six decimals, so 1700000000.5 becomes "1700000000.500000". The same text goes
    // into the record and into completeDate, which makes the later comparison exact.
    std::snprintf(date, sizeof date, "%f", fnd::Scheduler::main().wallTime());
    // The record names its own transaction's product and order: a transaction left over from an
    // earlier run belongs to that run's order, not to the one asked last.
    const std::string order =
        transaction.applicationUsername.empty() ? orderIdentifier : transaction.applicationUsername;
    const std::string product =
        transaction.productIdentifier.empty() ? productIdentifier : transaction.productIdentifier;
    fnd::Value record{{"environment", "0"}, {"completeDate", date}};
    if (!cbUrl.empty()) record["cburl"] = cbUrl;
    if (!order.empty()) record["orderId"] = order;
    if (!product.empty()) record["productId"] = product;
    if (!transactionStr.empty()) record["receipt-data"] = transactionStr;
    // Marks this purchase as the latest one; the report in getApplePayDataToServerRequset calls
    // complete only for the record with this date.
    completeDate = date;

    fnd::Value records = storedRecords();
    records.push_back(record);
    // Unwritten, the transaction stays with the store, which delivers it again on the next run.
    if (!storeRecords(std::move(records))) {
        log::warn(kArea, "the purchase could not be recorded; the store keeps it for the next run");
        return;
    }
    sdk::SKPaymentQueue::defaultQueue().finishTransaction(transaction);
    getApplePayDataToServerRequset();
    verify(transactionStr, sandbox);
}

// A restored purchase is neither recorded nor posted: the block gets the app's current receipt, or
// an empty string if that cannot be read.
void IAPManager::completeRestored(const sdk::SKPaymentTransaction&) {
    const std::string receipt = readReceipt();
    if (transactionComplete) transactionComplete(receipt);
}

// Posts every stored record, not just the newest, so those left from failed requests are tried
// again. The loop runs over its own copy, so an answer that changes the stored list does not
// disturb it.
void IAPManager::getApplePayDataToServerRequset() {
    for (const auto& record : storedRecords()) {
        fnd::Value parameters = record;
        // The callback address is where the record is sent, not part of what is sent.
        parameters.erase("cburl");
        const std::string date = dateOf(record);
        const std::string product = fnd::textOf(record, "productId").value_or("");
        const std::string order = fnd::textOf(record, "orderId").value_or("");
        auto report = [date, product, order](bool accepted) {
            auto& manager = IAPManager::shareManager();
            if (date == manager.completeDate && manager.complete)
                manager.complete(accepted, product, order, manager.transactionStr);
        };
        DataRequest{}.PostForUrl(
            fnd::textOf(record, "cburl").value_or(""), parameters,
            [date, report](DataRequest::Operation, const std::optional<fnd::Value>& answer) {
                // Read afresh, since records may have been added or removed while the request was
                // under way. Any answer removes the record, also one that does not accept the
                // purchase; a failed request leaves it for the next round.
                fnd::Value records = storedRecords();
                records.erase(std::remove_if(records.begin(), records.end(),
                                             [&](const fnd::Value& r) { return dateOf(r) == date; }),
                              records.end());
                storeRecords(std::move(records));
                // Accepted means an answer whose codeState reads "0"; a missing answer or a
                // missing field counts as not accepted.
                const bool accepted = answer && fnd::textOf(*answer, "codeState").value_or("") == "0";
                report(accepted);
            },
            [report](DataRequest::Operation, const fnd::Error&) { report(false); });
    }
}

// Returns the third of the fields separated by semicolons, after dropping blanks, line breaks,
// tabs and quotes. From a = "1"; b = "2"; c = "3"; it returns c=3. With fewer than two semicolons
// the result is empty; with exactly two it is everything after the second.
std::string IAPManager::environmentForReceipt(const std::string& receipt) {
    std::string kept;
    for (char c : receipt)
        if (c != '\r' && c != '\n' && c != '\t' && c != ' ' && c != '"') kept.push_back(c);
    std::size_t start = 0;
    for (int part = 0; part < 2; ++part) {
        const auto semicolon = kept.find(';', start);
        if (semicolon == std::string::npos) return "";
        start = semicolon + 1;
    }
    return kept.substr(start, kept.find(';', start) - start);
}

std::string IAPManager::verifyReceiptUrl(bool sandbox) {
    // The variable counts only if it holds an HTTP address; it then replaces both hosts, whatever
    // sandbox says. The path is appended as it stands, so the value should not end in a slash.
    if (const char* host = std::getenv("PORTICO_RECEIPT_HOST"); host && fnd::isHttpUrl(host))
        return std::string(host) + "/verifyReceipt";
    return sandbox ? "https://sandbox.itunes.apple.com/verifyReceipt"
                   : "https://buy.itunes.apple.com/verifyReceipt";
}

std::string IAPManager::readReceipt() {
    auto bytes = fnd::readFile(sdk::SKPaymentQueue::appStoreReceiptPath());
    // An unreadable receipt gives an empty string, and completeTransaction then stores the record
    // without "receipt-data".
    return bytes ? fnd::base64Encode(*bytes) : "";
}

namespace testing {
void resetIAPManager() {
    // Looks at instance() directly, as shareManager() would create a manager just to remove it.
    // The observer goes first, so the queue never holds a pointer to a destroyed object.
    if (instance()) sdk::SKPaymentQueue::defaultQueue().removeTransactionObserver(instance().get());
    instance().reset();
    sdk::testing::resetStore();
}
} // namespace testing

} // namespace portico
