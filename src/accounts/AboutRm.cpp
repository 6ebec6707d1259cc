#include "accounts/AboutRm.h"

#include "platform/foundation/Log.h"

namespace portico {

namespace {

// The order data stays out of the log: it names the buyer and the amount.
void unavailable(const char* service) {
    log::info("payment", std::string("payment unavailable: ") + service);
}

} // namespace

AboutRm& AboutRm::sharedwap() {
    static AboutRm instance;
    return instance;
}

bool AboutRm::apCallbackURL(const std::string&) {
    return false;
}

bool AboutRm::UPPayCallbackURL(const std::string&) {
    return false;
}

void AboutRm::jsap(const std::string&, const Finish&) {
    unavailable("Alipay");
}

void AboutRm::jswap(const fnd::Value&) {
    unavailable("WeChat Pay");
}

void AboutRm::wwPost(const fnd::Value&) {
    unavailable("WeChat Pay");
}

void AboutRm::jsUPPayWithTn(const std::string&, const std::shared_ptr<ui::ViewController>&) {
    unavailable("UnionPay");
}

} // namespace portico
