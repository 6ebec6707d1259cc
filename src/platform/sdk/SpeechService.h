// Stand-in for the cloud text-to-speech SDK: the speaker object created at start when text to speech
// is on, with the app id and key pair. The cloud service cannot be reached from this system; the
// speaker keeps its configuration and speaking reports an error to its listener.
//
// Threads: main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace portico::sdk {

class QCloudTTSEngine {
public:
    QCloudTTSEngine(std::int64_t appId, std::string secretId, std::string secretKey);

    std::int64_t appId() const { return m_appId; }
    bool hasCredentials() const { return !m_secretId.empty() && !m_secretKey.empty(); }

    // Speaks a text; the result is reported through onError (no cloud service here).
    std::function<void(const std::string& message)> onError;
    void speak(const std::string& text);

private:
    std::int64_t m_appId;
    std::string m_secretId;
    std::string m_secretKey;
};

} // namespace portico::sdk
