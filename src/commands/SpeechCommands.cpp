// The speech command: a new speaker per command with the credentials of the settings (never logged),
// the shared voice settings, and the body's text; the page is never answered.
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "platform/foundation/Log.h"
#include "platform/sdk/SpeechService.h"
#include "settings/SettingsReaders.h"

#include <map>
#include <memory>

namespace portico::commands {

namespace {

// Each container's current speaker; a new command releases the one before.
struct Speakers {
    std::map<const BridgeContainer*,
             std::pair<std::weak_ptr<BridgeContainer>, std::unique_ptr<sdk::QCloudTTSEngine>>>
        byContainer;
    void keep(BridgeCall& call, std::unique_ptr<sdk::QCloudTTSEngine> speaker) {
        std::erase_if(byContainer, [](const auto& entry) { return entry.second.first.expired(); });
        byContainer[&call.container()] = {call.weakContainer(), std::move(speaker)};
    }
};

Speakers& speakers() {
    static Speakers* shared = new Speakers();
    return *shared;
}

void SpeechSynthesis(BridgeCall& call) {
    auto speaker = std::make_unique<sdk::QCloudTTSEngine>(
        settingInt("tx_tts_app_id"), settingText("tx_tts_secret_id"), settingText("tx_tts_secret_key"));
    speaker->onError = [](const std::string& message) { log::info("speech", "输出错误信息" + message); };
    auto& config = sdk::QCloudTTSConfig::sharedConfig();
    config.projectId = settingInt("tx_tts_project_id");
    config.volume = 1;
    config.speed = 0;
    config.voiceType = static_cast<int>(intOf(call.body(), "voicer"));
    config.language = 1;
    speaker->speak(textOf(call.body(), "text"));
    speakers().keep(call, std::move(speaker));
}

} // namespace

fnd::Status plugSpeech(BridgeCommandTable& table) {
    return plugRows(table, {{"SpeechSynthesis", SpeechSynthesis}});
}

} // namespace portico::commands
