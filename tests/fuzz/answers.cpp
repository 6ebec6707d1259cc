// Answers of the customer's server and of the App Store lookup, as the HTTP helper receives them:
// the first line of the input is the content type, the rest the body. Each is decoded as the helper
// does and read by every answer reader: the version check, the availability check and the store
// lookup; a body is also read as a downloaded site style sheet or script.
#include "FuzzInput.h"
#include "core/DataRequest.h"
#include "core/GetCSSManager.h"
#include "core/VersionCheck.h"
#include "settings/GetPlist.h"

using namespace portico;

namespace {

void readReply(const fnd::Value& reply) {
    (void)VersionCheck::updateAlert(reply, std::string("2.3.1"));
    (void)VersionCheck::updateAlert(reply, std::nullopt);
    (void)VersionCheck::versionFailureAlert(reply);
    (void)VersionCheck::availabilityAlert(reply);
    (void)VersionCheck::storeAlert(reply, std::string("2.3"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool settings = [] {
        testing::installSettings(fnd::Value{{"update_version_sure_ios", "立即更新"}});
        return true;
    }();
    (void)settings;
    const std::string_view input = fuzz::text(data, size);
    const auto cut = input.find('\n');
    net::HttpOperation operation;
    operation.response.status = 200;
    operation.response.headers.emplace_back("Content-Type", std::string(input.substr(0, cut)));
    operation.response.body =
        cut == std::string_view::npos ? std::string() : std::string(input.substr(cut + 1));

    auto answer =
        DataRequest::decodeAnswer(operation, {"application/json", "text/json", "text/plain", "text/html"});
    if (answer.ok() && answer.value()) readReply(*answer.value());
    // The store lookup reads its body as JSON whatever the content type.
    if (auto raw = fnd::Value::parse(operation.response.body, nullptr, false); !raw.is_discarded())
        readReply(raw);
    (void)GetCSSManager::dencode(operation.response.body);
    (void)VersionCheck::compareVersions(operation.response.body, "2.10.3");
    return 0;
}
