// The payment facade: the one place through which pages and incoming addresses reach Alipay,
// WeChat Pay and UnionPay. None of those payment services exists on this system, so every entry
// accepts its call, logs "payment unavailable" (never the order data) and starts nothing; the result
// blocks are kept but never called, and the return-address hooks take no address. A page's payment
// command is therefore accepted and not answered.
//
// Threads: main queue only.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace portico::ui {
class ViewController;
}

namespace portico {

class AboutRm {
public:
    using Finish = std::function<void(const std::string& result)>;

    static AboutRm& sharedwap();
    // The delegate handed to the WeChat SDK's URL hand-back for payments: none.
    static std::nullptr_t omg() { return nullptr; }

    // The return addresses of Alipay and UnionPay: never taken.
    static bool apCallbackURL(const std::string& url);
    static bool UPPayCallbackURL(const std::string& url);

    // Alipay with the order text; the block is kept by nobody and never called.
    static void jsap(const std::string& order, const Finish& sucessBlock);
    // WeChat Pay with the order dictionary, and with the page's request ("productName", "price",
    // "outtradeNo").
    void jswap(const fnd::Value& order);
    void wwPost(const fnd::Value& request);
    // UnionPay with the transaction number, presented from the controller.
    void jsUPPayWithTn(const std::string& tn, const std::shared_ptr<ui::ViewController>& withViewController);

    Finish SharedwapFinish;
    Finish UPPayFinish;
};

} // namespace portico
