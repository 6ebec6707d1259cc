/*
 * Imitates the phone's store with a scripted answer for each purchase and a small JSON file for
 * what must survive a restart. A payment is announced as purchasing, put to the script, recorded
 * on disk if bought, then announced again with its outcome. The file is the only record of
 * purchases: operations read it afresh, and those that change it write it back. Observers and
 * delegates are reached through jobs posted to the main queue, so no caller is called back from
 * inside its own call.
 */
#include "platform/sdk/StoreKit.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Value.h"
#include "platform/sdk/SdkScript.h"

#include <algorithm>
#include <cctype>

namespace portico::sdk {

namespace {

constexpr const char* kStore = "store";
// The area named in log lines; it shares its text with the script entry above but serves another
// purpose.
constexpr const char* kArea = "store";

// Holds plain pointers and owns nothing, so an observer has to be removed before it is destroyed.
std::vector<SKPaymentTransactionObserver*>& observers() {
    static std::vector<SKPaymentTransactionObserver*> list;
    return list;
}

std::string storeFolder() {
    return fnd::Paths::folder("Library/StoreKit");
}
std::string queuePath() {
    return fnd::joinPath(storeFolder(), "queue.json");
}

// What the queue keeps between runs: the unfinished purchased transactions and every product
// bought on this device (for restores).
struct Kept {
    std::vector<SKPaymentTransaction> unfinished;
    std::vector<std::string> bought;
};

// The state is not written, because only purchased transactions enter the unfinished list;
// transactionOf sets it again on reading.
fnd::Value valueOf(const SKPaymentTransaction& t) {
    return fnd::Value{{"id", t.transactionIdentifier},
                      {"product", t.productIdentifier},
                      {"user", t.applicationUsername},
                      {"receipt", t.transactionReceipt}};
}

SKPaymentTransaction transactionOf(const fnd::Value& v) {
    SKPaymentTransaction t;
    t.transactionIdentifier = fnd::textOf(v, "id").value_or("");
    t.productIdentifier = fnd::textOf(v, "product").value_or("");
    t.applicationUsername = fnd::textOf(v, "user").value_or("");
    t.transactionReceipt = fnd::textOf(v, "receipt").value_or("");
    t.transactionState = SKPaymentTransactionState::Purchased;
    return t;
}

// A missing file, as before the first purchase, gives an empty record silently; one that does not
// parse to an object gives an empty record and a warning.
Kept load() {
    Kept kept;
    auto text = fnd::readFile(queuePath());
    if (!text) return kept;
    // The false turns parse exceptions off, so broken text yields a discarded value, which is
    // tested next.
    const fnd::Value v = fnd::Value::parse(*text, nullptr, false);
    if (v.is_discarded() || !v.is_object()) {
        log::warn(kArea, "the store's queue file is unreadable; starting with an empty queue");
        return kept;
    }
    if (const auto* list = fnd::find(v, "unfinished"); list && list->is_array())
        for (const auto& t : *list)
            kept.unfinished.push_back(transactionOf(t));
    if (const auto* list = fnd::find(v, "bought"); list && list->is_array())
        for (const auto& p : *list)
            if (p.is_string()) kept.bought.push_back(p.get<std::string>());
    return kept;
}

bool save(const Kept& kept) {
    fnd::Value unfinished = fnd::Value::array();
    for (const auto& t : kept.unfinished)
        unfinished.push_back(valueOf(t));
    const fnd::Value v{{"unfinished", unfinished}, {"bought", kept.bought}};
    // Mode 0600 lets only the owner read or write the file.
    auto written = fnd::writeFileAtomically(queuePath(), v.dump(), 0600);
    if (!written) log::warn(kArea, "the store's queue could not be written: " + written.error().message);
    return static_cast<bool>(written);
}

// "shop.vip_1" is on sale, while "vip 1" and the empty identifier are not. The characters are
// taken as unsigned because isalnum is undefined for negative values.
bool onSale(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

void deliver(std::vector<SKPaymentTransaction> transactions) {
    if (transactions.empty()) return;
    fnd::Scheduler::main().async([transactions = std::move(transactions)] {
        // Walks a copy of the list, so an observer may add or remove observers during its callback
        // without upsetting the loop. The list is read when the job runs, which includes observers
        // added since it was posted.
        for (auto* observer : std::vector<SKPaymentTransactionObserver*>(observers()))
            observer->updatedTransactions(transactions);
    });
}

// The transaction's own receipt text, naming its environment third.
std::string transactionReceipt(const std::string& id, const std::string& product,
                               const std::string& environment) {
    // The purchase details are JSON in base64, so their quotes cannot break the quoted pairs of
    // the surrounding text.
    const std::string info =
        fnd::base64Encode(fnd::Value{{"product-id", product}, {"transaction-id", id}}.dump());
    return "{\n\t\"signature\" = \"" + fnd::base64Encode(randomNonce()) + "\";\n\t\"purchase-info\" = \"" +
           info + "\";\n\t\"environment\" = \"" + environment + "\";\n\t\"pod\" = \"100\";\n}";
}

// Writes the App Store receipt: the scripted text, else a record of every purchase on the device.
void writeReceipt(const fnd::Value& answer, const Kept& kept) {
    std::string bytes;
    if (auto given = fnd::textOf(answer, "receipt"))
        bytes = *given;
    else
        bytes = fnd::Value{{"bundle", fnd::Paths::appIdentifier()}, {"in_app", kept.bought}}.dump();
    if (auto written = fnd::writeFileAtomically(SKPaymentQueue::appStoreReceiptPath(), bytes, 0600); !written)
        log::warn(kArea, "the receipt could not be written: " + written.error().message);
}

// Any kind but "approve" fails. An approval without a state, or with one not named here, counts as
// purchased; one with "deferred" becomes Deferred.
SKPaymentTransactionState stateOf(const fnd::Value& answer) {
    const std::string kind = SdkScript::kindOf(answer);
    if (kind != "approve") return SKPaymentTransactionState::Failed;
    const std::string state = fnd::textOf(answer, "state").value_or("purchased");
    if (state == "failed") return SKPaymentTransactionState::Failed;
    if (state == "deferred") return SKPaymentTransactionState::Deferred;
    return SKPaymentTransactionState::Purchased;
}

} // namespace

void SKProductsRequest::start(const std::set<std::string>& productIdentifiers,
                              SKProductsRequestDelegate* delegate) {
    std::vector<std::string> products;
    std::vector<std::string> invalid;
    // The set is sorted, so both lists come out in identifier order, without duplicates.
    for (const auto& id : productIdentifiers)
        (onSale(id) ? products : invalid).push_back(id);
    fnd::Scheduler::main().async([delegate, products, invalid] {
        if (!delegate) return;
        delegate->productsRequest(products, invalid);
        delegate->requestDidFinish();
    });
}

SKPaymentQueue& SKPaymentQueue::defaultQueue() {
    static SKPaymentQueue queue;
    return queue;
}

bool SKPaymentQueue::canMakePayments() {
    return SdkScript::installed(kStore);
}

std::string SKPaymentQueue::appStoreReceiptPath() {
    return fnd::joinPath(storeFolder(), "receipt");
}

void SKPaymentQueue::addTransactionObserver(SKPaymentTransactionObserver* observer) {
    // Adding an observer twice has no effect, so it does not get updates doubled or the unfinished
    // transactions again.
    if (!observer || std::find(observers().begin(), observers().end(), observer) != observers().end()) return;
    observers().push_back(observer);
    auto unfinished = load().unfinished;
    if (unfinished.empty()) return;
    fnd::Scheduler::main().async([observer, unfinished] {
        // The observer may have been removed between the posting and this job, so it is looked up
        // again before the pointer is used.
        if (std::find(observers().begin(), observers().end(), observer) != observers().end())
            observer->updatedTransactions(unfinished);
    });
}

void SKPaymentQueue::removeTransactionObserver(SKPaymentTransactionObserver* observer) {
    std::erase(observers(), observer);
}

void SKPaymentQueue::addPayment(const std::string& productIdentifier,
                                const std::string& applicationUsername) {
    SKPaymentTransaction t;
    // The identifier stays the same through all updates of this payment, so observers can match
    // the outcome to the purchasing notice.
    t.transactionIdentifier = randomNonce();
    t.productIdentifier = productIdentifier;
    t.applicationUsername = applicationUsername;
    // Posted before the store is asked, so the purchasing notice is queued ahead of the outcome.
    deliver({t});
    SdkScript::ask(kStore, "购买 " + productIdentifier, [t](fnd::Value answer) mutable {
        t.transactionState = stateOf(answer);
        if (t.transactionState == SKPaymentTransactionState::Purchased) {
            t.transactionReceipt = transactionReceipt(t.transactionIdentifier, t.productIdentifier,
                                                      fnd::textOf(answer, "environment").value_or("Sandbox"));
            // Loaded only once the answer is in: other payments may have been recorded or finished
            // while the question was open, and an older copy would overwrite them.
            Kept kept = load();
            kept.unfinished.push_back(t);
            kept.bought.push_back(t.productIdentifier);
            writeReceipt(answer, kept);
            // Saved before the outcome is delivered, because an observer may call
            // finishTransaction at once and that looks for the transaction in the file.
            save(kept);
        }
        deliver({t});
    });
}

// Removes the transaction by its identifier from the unfinished list only; the product stays among
// those bought and can still be restored. Failed and restored transactions were never in the list,
// so finishing them does not write the file.
void SKPaymentQueue::finishTransaction(const SKPaymentTransaction& transaction) {
    Kept kept = load();
    const auto before = kept.unfinished.size();
    std::erase_if(kept.unfinished, [&](const SKPaymentTransaction& t) {
        return t.transactionIdentifier == transaction.transactionIdentifier;
    });
    if (kept.unfinished.size() != before) save(kept);
}

void SKPaymentQueue::restoreCompletedTransactions() {
    if (!canMakePayments()) {
        // Posted like any other answer, so the failure arrives after this call has returned.
        fnd::Scheduler::main().async([] {
            const fnd::Error error{"SKErrorDomain", 0, "payments are not possible on this device"};
            for (auto* observer : std::vector<SKPaymentTransactionObserver*>(observers()))
                observer->restoreCompletedTransactionsFailedWithError(error);
        });
        return;
    }
    std::vector<SKPaymentTransaction> restored;
    for (const auto& product : load().bought) {
        SKPaymentTransaction t;
        // A restored transaction gets an identifier of its own and carries no user name or receipt
        // text. It is not added to the unfinished list, so a restart does not deliver it again.
        t.transactionIdentifier = randomNonce();
        t.productIdentifier = product;
        t.transactionState = SKPaymentTransactionState::Restored;
        restored.push_back(t);
    }
    deliver(std::move(restored));
}

namespace testing {
// Deliveries already posted look the observers up when they run, so after this they reach none
// unless one is added again.
void resetStore() {
    observers().clear();
}
} // namespace testing

} // namespace portico::sdk
