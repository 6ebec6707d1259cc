/*
 * Fills audio settings from quality presets and derives the two header bytes from sample rate and
 * channel count. Both setters end in rebuildHeader, so the bytes follow either change in any
 * order; the bit rate and session option play no part in them.
 */
#include "services/GSLiveAudioConfiguration.h"

#include <cstdio>

namespace portico {
namespace {

// The position in this table is the index written into the header, so the order must not change.
constexpr std::uint64_t kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};

struct Preset {
    std::uint64_t sampleRate, bitrate;
};
// Qualities 0 to 3; quality 0 with one channel takes 32000 bits per second.
constexpr Preset kPresets[] = {{16000, 64000}, {44100, 96000}, {44100, 128000}, {48000, 128000}};

} // namespace

GSLiveAudioConfiguration GSLiveAudioConfiguration::defaultConfigurationForQuality(int quality) {
    // The range check comes before the table is read: quality 7 or -1 gives 44100 Hz and 96000
    // bits per second.
    const Preset preset = quality >= 0 && quality < 4 ? kPresets[quality] : kPresets[1];
    GSLiveAudioConfiguration configuration;
    configuration.setNumberOfChannels(2);
    configuration.setAudioSampleRate(preset.sampleRate);
    configuration.setAudioBitrate(quality == 0 && configuration.numberOfChannels() == 1 ? 32000
                                                                                        : preset.bitrate);
    return configuration;
}

int GSLiveAudioConfiguration::sampleRateIndex(std::uint64_t rate) {
    for (int i = 0; i < 13; ++i)
        if (kSampleRates[i] == rate) return i;
    return 15;
}

void GSLiveAudioConfiguration::setAudioSampleRate(std::uint64_t rate) {
    m_sampleRate = rate;
    rebuildHeader();
}

void GSLiveAudioConfiguration::setNumberOfChannels(std::uint64_t channels) {
    m_channels = channels;
    rebuildHeader();
}

// Packs five bits of object type (2, AAC-LC), four of rate index and four of channels, leaving the
// last three zero. For 44100 Hz and 2 channels the index is 4, giving 12 10 in hex; for 48000 Hz
// it is 3, whose low bit moves into the second byte, giving 11 90.
void GSLiveAudioConfiguration::rebuildHeader() {
    const int index = sampleRateIndex(m_sampleRate);
    m_asc[0] = static_cast<std::uint8_t>(0x10 | ((index >> 1) & 7));
    m_asc[1] = static_cast<std::uint8_t>(((index & 1) << 7) | ((m_channels & 15) << 3));
}

// The session option is not compared, so configurations that differ only in it are equal.
bool GSLiveAudioConfiguration::operator==(const GSLiveAudioConfiguration& other) const {
    return m_channels == other.m_channels && m_bitrate == other.m_bitrate && m_asc == other.m_asc &&
           m_sampleRate == other.m_sampleRate;
}

// The text includes the object's address, so equal configurations still print differently.
std::string GSLiveAudioConfiguration::description() const {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "<GSLiveAudioConfiguration: %p> numberOfChannels:%llu audioSampleRate:%llu audioBitrate:%llu "
        "audioHeader:<%02x%02x>",
        static_cast<const void*>(this), static_cast<unsigned long long>(m_channels),
        static_cast<unsigned long long>(m_sampleRate), static_cast<unsigned long long>(m_bitrate), m_asc[0],
        m_asc[1]);
    return text;
}

} // namespace portico
