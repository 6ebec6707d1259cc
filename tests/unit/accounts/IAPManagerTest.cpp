/*
 * Runs purchases through the shared manager against a scripted store, with a loopback server
 * taking both the site's callback and the receipt verification. A purchase leaves a record in the
 * user defaults, its receipt is posted to the site, and the site's answer decides what the
 * completion block hears and lets the record go. The server's handlers run on other threads than
 * the test, so what they collect is guarded by a mutex and awaited with runUntil. The manager, the
 * store queue and the defaults are shared objects, so the order of purchases within a test
 * matters.
 */
#include "accounts/IAPManager.h"

#include "helpers/PorticoTest.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/VirtualScheduler.h"
#include "platform/net/testing/FakeReachability.h"
#include "platform/sdk/SdkScript.h"
#include "platform/sdk/StoreKit.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace portico {
namespace {

using fnd::Value;

// One call of the completion block. The block passes product before order, whereas payForOrderId
// takes the order first; keep the two straight when adding cases.
struct Outcome {
    bool success;
    std::string product, order, receipt;
    bool operator==(const Outcome&) const = default;
};

// The store scripted, the site's callback and the receipt verification on a loopback server.
class IAPManagerTest : public testing::PorticoTest {
protected:
    void SetUp() override {
        PorticoTest::SetUp();
        // The answer is read under the lock at request time, so a test can change m_answer between
        // purchases.
        m_server.server().Post("/cb", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_callbacks.push_back(req.params);
            res.set_content(m_answer, "text/html");
        });
        m_server.server().Post("/verifyReceipt", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_verified.push_back(req.body);
            res.set_content(R"({"status":0})", "application/json");
        });
        ASSERT_TRUE(m_server.start());
        // Waits up to about two seconds (2000 steps of 1 ms) for the listener, so that the first
        // request does not meet a server that is not yet accepting.
        for (int i = 0; i < 2000 && !m_server.server().is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::setenv("PORTICO_RECEIPT_HOST", m_server.url("").c_str(), 1);
        // The half second is exact in binary, so completeDate can be compared as the text
        // "1700000000.500000".
        m_scheduler->setWallTime(1700000000.5);
    }
    void TearDown() override {
        ::unsetenv("PORTICO_RECEIPT_HOST");
        // Members are destroyed in reverse order, so the mutex and vectors used by the handlers go
        // before m_server does. Stopping it here comes ahead of that.
        m_server.stop();
        PorticoTest::TearDown();
    }

    // Replaces the whole script. Answers are used up in order, one per purchase, so a test lists
    // as many as it buys.
    void store(const Value& answers) {
        sdk::testing::setScript(Value{{"store", {{"installed", true}, {"answers", answers}}}});
    }
    // Buys through the manager with the block set as the bridge sets it; the outcomes it received.
    std::vector<Outcome> buy(const std::string& order, const std::string& product,
                             std::size_t callbacks = 1) {
        std::vector<Outcome> outcomes;
        auto& manager = IAPManager::shareManager();
        manager.complete = [&](bool ok, const std::string& p, const std::string& o, const std::string& r) {
            outcomes.push_back({ok, p, o, r});
        };
        manager.cbUrl = m_server.url("/cb");
        manager.payForOrderId(order, product);
        // The result is not checked: after ten seconds without success the caller's own assertions
        // report what is missing. The callback threshold is a total over the test, not a count for
        // this purchase, because m_callbacks is not cleared here.
        m_scheduler->runUntil(
            [&] {
                std::lock_guard lock(m_mutex);
                return !outcomes.empty() && m_callbacks.size() >= callbacks && !m_verified.empty();
            },
            std::chrono::seconds(10));
        // Lets work already queued on the main queue run while the block is still set.
        m_scheduler->runPending();
        // The block holds a reference to the local vector and the manager outlives this call, so
        // it must be dropped before returning.
        manager.complete = nullptr;
        return outcomes;
    }
    // Holds what is stored under the manager's key; no record can mean null as well as an empty
    // array.
    static Value records() {
        return fnd::UserDefaults::standardUserDefaults().objectForKey(IAPManager::kOrderArray);
    }

    // With false, global tasks run on real workers, so network results need runUntil; advancing
    // the virtual time does not wait for them.
    fnd::testing::ScopedVirtualScheduler m_scheduler{false};
    net::testing::ScopedFakeReachability m_reachability;
    support::LoopbackServer m_server;
    std::mutex m_mutex;
    std::string m_answer = R"({"codeState":"0"})";
    std::vector<httplib::Params> m_callbacks;
    std::vector<std::string> m_verified;
};

TEST_F(IAPManagerTest, ThePageHearsTheSitesVerdictAndAnyAnswerRemovesTheRecord) {
    // Receipt bytes whose Base64 holds "+", "/" and "=": they must reach the site and the page intact.
    const std::string receipt = "\xfb\xff\xfe>?";
    const std::string encoded = fnd::base64Encode(receipt);
    // The first three bytes split into 62, 63, 63, 62, which is "+//+"; the last two give "Pj8"
    // and one "=" of padding. A "+" left unescaped in a form would arrive as a space.
    ASSERT_EQ(encoded, "+//+Pj8=");
    struct Case {
        const char* answer;
        bool success;
    };
    for (const auto& c : {Case{R"({"codeState":"0"})", true}, Case{R"({"codeState":"1"})", false}}) {
        SCOPED_TRACE(c.answer);
        m_answer = c.answer;
        // Without clearing both vectors, buy() would find its conditions met by the previous
        // round's requests and the counts of one below would fail.
        m_callbacks.clear();
        m_verified.clear();
        store(Value::array({Value{{"receipt", receipt}}}));
        const auto outcomes = buy("ORDER-1", "gold.100");
        ASSERT_EQ(outcomes, (std::vector<Outcome>{{c.success, "gold.100", "ORDER-1", encoded}}));
        ASSERT_EQ(m_callbacks.size(), 1u);
        const auto& form = m_callbacks[0];
        EXPECT_EQ(form.find("receipt-data")->second, encoded);
        EXPECT_EQ(form.find("orderId")->second, "ORDER-1");
        EXPECT_EQ(form.find("productId")->second, "gold.100");
        EXPECT_EQ(form.find("environment")->second, "0");
        EXPECT_EQ(form.find("completeDate")->second, "1700000000.500000");
        EXPECT_EQ(form.count("cburl"), 0u);
        // Holds for codeState "1" as well: a refusal is still an answer, so the order is not sent
        // again.
        EXPECT_EQ(records().size(), 0u) << records().dump();
        ASSERT_EQ(m_verified.size(), 1u);
        // Compared byte for byte, including the space before the colon and the unescaped slashes.
        EXPECT_EQ(m_verified[0], "{\"receipt-data\" : \"+//+Pj8=\"}");
    }
}

TEST_F(IAPManagerTest, AFailedCallbackKeepsTheRecordAndTheNextPurchaseSendsItAgain) {
    m_reachability->setStatus(net::NetworkStatus::NotReachable);
    store(Value::array({"approve", "approve"}));
    // Zero callbacks, since none can arrive while the network is reported unreachable; the block
    // still hears a failure.
    auto outcomes = buy("ORDER-1", "gold.100", 0);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].success);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0]["orderId"], "ORDER-1");
    // The record was written through to the defaults file, not only kept in memory.
    fnd::UserDefaults::resetStandardUserDefaults();
    ASSERT_EQ(records().size(), 1u);

    m_reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    m_scheduler->advance(5);
    // Two callbacks are awaited: the kept ORDER-1 and the new ORDER-2.
    outcomes = buy("ORDER-2", "gold.200", 2);
    ASSERT_EQ(outcomes.size(), 1u) << "only the latest purchase is answered";
    EXPECT_EQ(outcomes[0].order, "ORDER-2");
    EXPECT_TRUE(outcomes[0].success);
    std::vector<std::string> sent;
    for (const auto& form : m_callbacks)
        sent.push_back(form.find("orderId")->second);
    std::sort(sent.begin(), sent.end()); // the two requests run side by side
    EXPECT_EQ(sent, (std::vector<std::string>{"ORDER-1", "ORDER-2"}));
    // buy() can return once both requests have arrived, before both answers have been handled, so
    // the removal gets its own wait.
    EXPECT_TRUE(m_scheduler->runUntil([] { return records().size() == 0; }, std::chrono::seconds(5)));
}

TEST_F(IAPManagerTest, ATransactionOfAnEarlierRunIsRecordedWithItsOwnOrderAndProduct) {
    // Bought while no manager observed the queue (the app ended before it was finished).
    store(Value::array({"approve"}));
    // Goes straight to the queue, where the product comes first and the order second.
    sdk::SKPaymentQueue::defaultQueue().addPayment("gold.old", "ORDER-OLD");
    m_scheduler->runPending();
    ASSERT_TRUE(m_scheduler->runUntil(
        [] { return fnd::fileExists(sdk::SKPaymentQueue::appStoreReceiptPath()); }, std::chrono::seconds(5)));

    // This run's manager first gets the old transaction, then its page asks for another order.
    IAPManager::shareManager().cbUrl = m_server.url("/cb");
    // An empty record list alone would already be true before the transaction is delivered, so a
    // callback is required too.
    ASSERT_TRUE(m_scheduler->runUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            return !m_callbacks.empty() && records().size() == 0;
        },
        std::chrono::seconds(5)));
    m_scheduler->advance(1);
    store(Value::array({"approve"}));
    // The callback of ORDER-OLD is still in the vector, which makes the new order's the second.
    buy("ORDER-NEW", "gold.new", 2);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& form : m_callbacks)
        sent.emplace_back(form.find("orderId")->second, form.find("productId")->second);
    // No sorting is needed here: the old order was finished before the new one was requested.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"ORDER-OLD", "gold.old"},
                                                                      {"ORDER-NEW", "gold.new"}}));
    // Both finished: a new run delivers nothing again.
    testing::resetIAPManager();
    // Emptied so that any redelivery to the new manager would show up as a fresh callback.
    m_callbacks.clear();
    IAPManager::shareManager();
    m_scheduler->runPending();
    EXPECT_TRUE(m_callbacks.empty());
}

TEST_F(IAPManagerTest, CancelledFailedOrUnknownPurchasesAnswerNothing) {
    // buy() is not used in this loop, because it would wait its full ten seconds for an outcome
    // that must not come.
    for (const Value& answer : {Value("cancel"), Value("fail"), Value{{"state", "failed"}}}) {
        store(Value::array({answer}));
        std::vector<Outcome> outcomes;
        auto& manager = IAPManager::shareManager();
        manager.complete = [&](bool ok, const std::string& p, const std::string& o, const std::string& r) {
            outcomes.push_back({ok, p, o, r});
        };
        manager.payForOrderId("ORDER-1", "gold.100");
        m_scheduler->advance(1);
        EXPECT_TRUE(outcomes.empty()) << answer.dump();
    }
    store(Value::array({"approve"}));
    IAPManager::shareManager().payForOrderId("ORDER-1", "not a product!");
    m_scheduler->advance(1);
    // The scripted approval is still next in line, so the malformed product id never reached the
    // point of using it.
    EXPECT_EQ(sdk::SdkScript::nextAnswer("store"), std::optional<Value>("approve")) << "nothing was bought";
    EXPECT_TRUE(records().is_null() || records().empty());
}

TEST_F(IAPManagerTest, RestoreAnswersTheReceiptOncePerRestoredPurchase) {
    store(Value::array({"approve", "approve", "approve"}));
    for (const char* product : {"a.1", "b.2", "c.3"}) {
        m_scheduler->advance(1);
        // The vectors are not cleared between rounds, so from the second purchase on the wait
        // depends on the outcome alone.
        buy("O", product);
    }
    std::vector<std::string> receipts;
    auto& manager = IAPManager::shareManager();
    manager.transactionComplete = [&](const std::string& r) { receipts.push_back(r); };
    manager.restoreCompletedTransactions();
    m_scheduler->runPending();
    // Three restored purchases make three calls, all with the same receipt text, so the receipt
    // does not tell a page which product was restored.
    ASSERT_EQ(receipts.size(), 3u);
    EXPECT_FALSE(receipts[0].empty());
    EXPECT_EQ(receipts[0], receipts[1]);
    EXPECT_EQ(receipts[1], receipts[2]);

    // Delivered before any page set the block: finished, nothing called.
    manager.transactionComplete = nullptr;
    // No expectation follows: the restore has to get through with an empty block.
    manager.restoreCompletedTransactions();
    m_scheduler->runPending();
}

TEST(IAPManagerReceipt, TheThirdPartOfTheTransactionReceiptNamesTheEnvironment) {
    struct Case {
        const char* receipt;
        bool sandbox;
    };
    // The position counts, not just the word: in the third case "Sandbox" stands in the second
    // part and the answer is false. The first case also has line breaks and tabs between its
    // parts, which must not matter.
    const Case cases[] = {
        {"{\n\t\"signature\" = \"AbC=\";\n\t\"purchase-info\" = \"x\";\n\t\"environment\" = \"Sandbox\";\n}",
         true},
        {"{\"signature\" = \"a\"; \"purchase-info\" = \"b\"; \"environment\" = \"Production\";}", false},
        {"{\"signature\" = \"a\"; \"environment\" = \"Sandbox\";}", false}, // two parts
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IAPManager::isSandbox(c.receipt), c.sandbox) << c.receipt;
}

} // namespace
} // namespace portico
