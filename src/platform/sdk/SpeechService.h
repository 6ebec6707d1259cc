// Stand-in for the cloud text-to-speech SDK: the speaker object created at start when text to speech
// is on, with the app id and key pair, and the shared configuration set before each utterance. The
// cloud service cannot be reached from this system; the speaker speaks with the local speech
// synthesiser (espeak-ng, Mandarin voice) through the sound device, one text after another on a
// worker. A failure (no sound device, no voice) is reported to onError on the main queue.
//
// Threads: main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace portico::sdk {

// The speech SDK's shared configuration (QCloudTTSConfig).
struct QCloudTTSConfig {
    std::int64_t projectId = 0;
    double volume = 1;
    double speed = 0;
    int voiceType = 0;
    int language = 1;
    static QCloudTTSConfig& sharedConfig();
};

class QCloudTTSEngine {
public:
    QCloudTTSEngine(std::int64_t appId, std::string secretId, std::string secretKey);

    std::int64_t appId() const { return m_appId; }
    bool hasCredentials() const { return !m_secretId.empty() && !m_secretKey.empty(); }

    // Told of a failure (on the main queue).
    std::function<void(const std::string& message)> onError;
    // Speaks with the voice of the shared configuration's voice type (see voiceFor).
    void speak(const std::string& text);
    // The synthesiser's voice for a voice type of the cloud service: English and Cantonese types by a
    // small table, Mandarin ("cmn") for every other.
    static std::string voiceFor(int voiceType);

    // Where synthesised speech goes instead of the sound device (tests): 16-bit samples at the given
    // rate, on a worker. An empty function goes back to the device.
    using Sink = std::function<void(const std::string& text, const std::vector<short>& samples, int rate)>;
    static void setSink(Sink sink);

private:
    std::int64_t m_appId;
    std::string m_secretId;
    std::string m_secretKey;
};

} // namespace portico::sdk
