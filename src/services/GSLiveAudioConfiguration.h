// The description of a microphone stream (channels, sample rate, bit rate for an encoder, audio
// session options) with the two-byte AAC decoder header (MPEG-4 AudioSpecificConfig, AAC-LC) kept for
// it: the header is rebuilt whenever the sample rate or the channel count changes.
//
// Threads: any (a value).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace portico {

class GSLiveAudioConfiguration {
public:
    // Mix with others (1), allow Bluetooth (4), default to speaker (8).
    static constexpr std::uint64_t kDefaultSessionCategoryOption = 13;

    GSLiveAudioConfiguration() = default;
    // Presets 0 to 3 (2 channels each); any other quality is preset 1.
    static GSLiveAudioConfiguration defaultConfigurationForQuality(int quality);
    static GSLiveAudioConfiguration defaultConfiguration() { return defaultConfigurationForQuality(2); }

    std::uint64_t numberOfChannels() const { return m_channels; }
    std::uint64_t audioSampleRate() const { return m_sampleRate; }
    std::uint64_t audioBitrate() const { return m_bitrate; }
    std::uint64_t sessionCategoryOption() const { return m_sessionOption; }
    unsigned bufferLength() const { return static_cast<unsigned>(m_channels * 2048); }
    // The decoder header; zeros until the first change of sample rate or channel count.
    const std::array<std::uint8_t, 2>& asc() const { return m_asc; }

    void setAudioSampleRate(std::uint64_t rate);
    void setNumberOfChannels(std::uint64_t channels);
    void setAudioBitrate(std::uint64_t bitrate) { m_bitrate = bitrate; }
    void setSessionCategoryOption(std::uint64_t option) { m_sessionOption = option; }

    // The MPEG-4 Audio sampling-frequency index: 0 for 96000 down to 12 for 7350, 15 for others.
    static int sampleRateIndex(std::uint64_t rate);

    bool operator==(const GSLiveAudioConfiguration& other) const;
    std::string description() const;

private:
    void rebuildHeader();

    std::uint64_t m_channels = 0;
    std::uint64_t m_sampleRate = 0;
    std::uint64_t m_bitrate = 0;
    std::uint64_t m_sessionOption = kDefaultSessionCategoryOption;
    std::array<std::uint8_t, 2> m_asc{0, 0};
};

} // namespace portico
