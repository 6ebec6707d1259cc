#include "platform/sdk/SpeechService.h"

#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"

namespace portico::sdk {

QCloudTTSEngine::QCloudTTSEngine(std::int64_t appId, std::string secretId, std::string secretKey)
    : m_appId(appId), m_secretId(std::move(secretId)), m_secretKey(std::move(secretKey)) {
    recordCall("QCloudTTSEngine.init");
}

void QCloudTTSEngine::speak(const std::string&) {
    recordCall("QCloudTTSEngine.speak");
    if (!onError) return;
    fnd::Scheduler::main().async([callback = onError] { callback("speech service unavailable"); });
}

} // namespace portico::sdk
