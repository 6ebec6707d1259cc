// Recording commands: the microphone permission, and recording whose chunks go to the page as they
// are captured. Each container has one capture, made on its first recording and kept; it stops when
// the container has gone (the next chunk finds no page to answer).
#include "commands/BodyReaders.h"
#include "commands/Families.h"

#include "bridge/GateAlert.h"
#include "platform/device/AudioInput.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/AlertController.h"
#include "services/GSAudioCapture.h"
#include "services/RecordChunk.h"

#include <map>

namespace portico::commands {

namespace {

using WeakContainer = std::weak_ptr<BridgeContainer>;

// Answers every chunk to the container's current chunk function; none set: the chunk is dropped.
class ChunkAnswerer : public GSAudioCaptureDelegate {
public:
    explicit ChunkAnswerer(WeakContainer container) : m_container(std::move(container)) {}
    void captureOutput(GSAudioCapture&, std::string audioData) override;

private:
    WeakContainer m_container;
};

// One container's recording. The capture goes first (it is declared last), so it has stopped before
// the delegate it calls goes.
struct Recording {
    std::shared_ptr<ChunkAnswerer> delegate;
    std::shared_ptr<GSAudioCapture> audioCapture;
};

std::map<WeakContainer, Recording, std::owner_less<WeakContainer>>& recordings() {
    static std::map<WeakContainer, Recording, std::owner_less<WeakContainer>> all;
    return all;
}

void ChunkAnswerer::captureOutput(GSAudioCapture&, std::string audioData) {
    fnd::Scheduler::main().async([weak = m_container, text = recordChunkText(audioData)] {
        auto container = weak.lock();
        if (!container) {
            recordings().erase(weak);
            return;
        }
        const std::string& function = container->bridgeFields().startRecordCallback;
        if (!function.empty()) container->answerPage(function, text);
    });
}

// Main queue (the permission's answer comes there too).
void startRecord(const WeakContainer& weak) {
    if (weak.expired()) return;
    // Recordings of containers that have gone stop here at the latest.
    std::erase_if(recordings(), [](const auto& entry) { return entry.first.expired(); });
    auto& recording = recordings()[weak];
    if (!recording.audioCapture) {
        GSLiveAudioConfiguration configuration;
        configuration.setAudioSampleRate(48000);
        configuration.setNumberOfChannels(1);
        recording.delegate = std::make_shared<ChunkAnswerer>(weak);
        recording.audioCapture = GSAudioCapture::initWithAudioConfiguration(configuration);
        recording.audioCapture->setDelegate(recording.delegate);
    }
    if (!recording.audioCapture->isRunning()) recording.audioCapture->setRunning(true);
}

void StartRecord(BridgeCall& call) {
    call.fields().startRecordCallback = call.callbackMethod();
    auto& permission = device::MicrophonePermission::shared();
    switch (permission.status()) {
    case device::MicrophoneAuthorization::Authorized:
        startRecord(call.weakContainer());
        return;
    case device::MicrophoneAuthorization::NotDetermined:
        permission.request([weak = call.weakContainer()](bool granted) {
            if (granted) startRecord(weak);
        });
        return;
    case device::MicrophoneAuthorization::Restricted:
    case device::MicrophoneAuthorization::Denied:
        return;
    }
}

void StopRecord(BridgeCall& call) {
    call.fields().stopRecordCallback = call.callbackMethod();
    const auto it = recordings().find(call.weakContainer());
    if (it != recordings().end() && it->second.audioCapture) it->second.audioCapture->setRunning(false);
    call.answerTo(call.fields().stopRecordCallback, "1");
}

// The way to the settings; a desktop has no per-application permission page, so it opens nothing.
void goMicroPhoneSet(BridgeCall& call) {
    auto alert = ui::AlertController::create("您还没有允许麦克风权限", "去设置一下吧");
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Default));
    alert->addAction(ui::AlertAction::create("去设置", ui::AlertActionStyle::Default));
    if (auto presenter = alertPresenter(call.container().containerView(), AlertForm::A))
        presenter->presentViewController(alert, ui::Animated::Yes);
}

void SetJsPermission(BridgeCall& call) {
    if (textOf(call.body(), "permission") != "RECORD_AUDIO") return;
    auto& permission = device::MicrophonePermission::shared();
    switch (permission.status()) {
    case device::MicrophoneAuthorization::NotDetermined:
        permission.request([](bool) {});
        return;
    case device::MicrophoneAuthorization::Restricted:
    case device::MicrophoneAuthorization::Denied:
        goMicroPhoneSet(call);
        return;
    case device::MicrophoneAuthorization::Authorized:
        return;
    }
}

} // namespace

fnd::Status plugRecord(BridgeCommandTable& table) {
    return plugRows(
        table,
        {{"SetJsPermission", SetJsPermission}, {"StartRecord", StartRecord}, {"StopRecord", StopRecord}});
}

} // namespace portico::commands
