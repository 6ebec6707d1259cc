// The advertisement server's answer: any bytes as the body of a JSON answer. It is read as the launch
// reads it (the answer, its "datas" without nulls, the delay), and the delay is always a countdown
// that ends.
#include "FuzzInput.h"
#include "core/AdvData.h"
#include "core/DataRequest.h"
#include "platform/net/HttpClient.h"

using namespace portico;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::HttpOperation operation;
    operation.response.status = 200;
    operation.response.headers.push_back({"Content-Type", "application/json"});
    operation.response.body = std::string(fuzz::text(data, size));
    const auto answer = DataRequest::decodeAnswer(operation, {"application/json"});
    if (!answer.ok() || !*answer || !(*answer)->is_object()) return 0;
    const fnd::Value* datas = fnd::find(**answer, "datas");
    if (!datas) return 0;
    const fnd::Value stored = AdvData::withoutNulls(*datas);
    const double delay = AdvData::delaySeconds(stored);
    FUZZ_CHECK(delay >= 0 && delay <= AdvData::kLongestCountdown);
    FUZZ_CHECK(AdvData::countdownSeconds(delay) >= 0);
    (void)fnd::textOf(stored, "ad_pic");
    (void)fnd::textOf(stored, "ad_type");
    return 0;
}
