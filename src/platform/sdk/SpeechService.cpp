/*
 * Speaks text with the local espeak-ng synthesiser on a worker thread. A call to speak fixes the
 * voice from the shared configuration and posts a job; the job takes the lock, sets the
 * synthesiser up where needed and runs the text to its end, into the sound device or into the
 * sink. The same lock guards the synthesiser and the globals below, so texts are spoken one at a
 * time. A failure comes back as an error text and is handed to onError on the main queue.
 */
#include "platform/sdk/SpeechService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"
#include "platform/sdk/SdkCalls.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <mutex>
#include <optional>

namespace portico::sdk {

namespace {

// espeak-ng keeps one global state: every use goes through this lock.
std::mutex g_speechLock;
QCloudTTSEngine::Sink g_sink;
bool g_initialised = false;
// The output mode last opened with success. It is empty at first, so the first text opens an
// output whichever mode it needs.
std::optional<espeak_ng_OUTPUT_MODE> g_mode;
// Points at the sample buffer of the speakLocked call in progress and is null between calls, so
// collect never writes to a buffer that is gone.
std::vector<short>* g_samples = nullptr;

// Called by espeak-ng with each block of samples; a null block marks the end of the speech.
// Returning 0 lets the synthesis go on, 1 would stop it.
int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && g_samples) g_samples->insert(g_samples->end(), wav, wav + count);
    return 0;
}

std::string statusText(espeak_ng_STATUS status) {
    char buffer[512] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return buffer;
}

// Speaks one text (lock held). An error text, or nothing on success.
std::optional<std::string> speakLocked(const std::string& text, const std::string& voice,
                                       const QCloudTTSEngine::Sink& sink) {
    if (!g_initialised) {
        espeak_ng_InitializePath(nullptr);
        if (const espeak_ng_STATUS status = espeak_ng_Initialize(nullptr); status != ENS_OK)
            return statusText(status);
        espeak_SetSynthCallback(collect);
        // Set only after a successful start, so a text that fails here leaves the next one to try
        // again.
        g_initialised = true;
    }
    const espeak_ng_OUTPUT_MODE mode = sink ? ENOUTPUT_MODE_SYNCHRONOUS : ENOUTPUT_MODE_SPEAK_AUDIO;
    if (g_mode != mode) {
        if (const espeak_ng_STATUS status = espeak_ng_InitializeOutput(mode, 0, nullptr); status != ENS_OK)
            return statusText(status);
        g_mode = mode;
    }
    // Falls back from the requested voice to Mandarin, then to English.
    if (espeak_ng_SetVoiceByName(voice.c_str()) != ENS_OK && espeak_ng_SetVoiceByName("cmn") != ENS_OK)
        espeak_ng_SetVoiceByName("en");
    std::vector<short> samples;
    g_samples = &samples;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, nullptr);
    // Waits for the speech to end while the lock is held, so the buffer is complete before the
    // sink gets it and the next text cannot cut in.
    const espeak_ng_STATUS done = status == ENS_OK ? espeak_ng_Synchronize() : status;
    g_samples = nullptr;
    if (done != ENS_OK) return statusText(done);
    // The sink runs with the lock held, so it must not call setSink: the mutex is not recursive.
    if (sink) sink(text, samples, espeak_ng_GetSampleRate());
    return std::nullopt;
}

} // namespace

QCloudTTSConfig& QCloudTTSConfig::sharedConfig() {
    static QCloudTTSConfig config;
    return config;
}

QCloudTTSEngine::QCloudTTSEngine(std::int64_t appId, std::string secretId, std::string secretKey)
    : m_appId(appId), m_secretId(std::move(secretId)), m_secretKey(std::move(secretKey)) {
    recordCall("QCloudTTSEngine.init");
}

std::string QCloudTTSEngine::voiceFor(int voiceType) {
    // The cloud service's voice types that name another language than Mandarin.
    struct Voice {
        int type;
        const char* name;
    };
    static constexpr Voice kVoices[] = {
        {1050, "en-us"}, {1051, "en-us"}, {101050, "en-us"}, {101051, "en-us"}, {101019, "yue"},
    };
    // Type 101019 gives "yue"; the default type 0 is not in the table and gives "cmn".
    for (const auto& v : kVoices)
        if (v.type == voiceType) return v.name;
    return "cmn";
}

void QCloudTTSEngine::setSink(Sink sink) {
    std::lock_guard lock(g_speechLock);
    g_sink = std::move(sink);
}

void QCloudTTSEngine::speak(const std::string& text) {
    recordCall("QCloudTTSEngine.speak");
    auto onError = this->onError;
    // The voice of the shared configuration as it stands when the text is handed over.
    const std::string voice = voiceFor(QCloudTTSConfig::sharedConfig().voiceType);
    // The job captures copies and not the engine, so the engine may be destroyed before it runs.
    // Unlike the voice, the sink is read when the job runs.
    fnd::Scheduler::main().global([text, voice, onError] {
        std::optional<std::string> error;
        {
            std::lock_guard lock(g_speechLock);
            error = speakLocked(text, voice, g_sink);
        }
        if (!error) return;
        log::info("speech", "speech failed: " + *error);
        if (onError) fnd::Scheduler::main().async([onError, error] { onError(*error); });
    });
}

} // namespace portico::sdk
