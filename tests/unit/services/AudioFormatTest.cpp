// The microphone stream's description and header, and the text a page gets for a recorded chunk.
#include "platform/foundation/Base64.h"
#include "services/GSLiveAudioConfiguration.h"
#include "services/RecordChunk.h"

#include <gtest/gtest.h>

namespace portico {
namespace {

// Checks the settings of a microphone stream and the text form of a recorded chunk. The settings
// object derives two header bytes from its sample rate and channel count, and presets fill in the
// rate, channels and bitrate by quality. The chunk test encodes a byte pattern, then undoes the
// two base64 passes one at a time to see the line breaks between them.
TEST(GSLiveAudioConfigurationTest, HeaderFollowsSampleRateAndChannels) {
    GSLiveAudioConfiguration recording;
    EXPECT_EQ(recording.sessionCategoryOption(), 13u);
    recording.setAudioSampleRate(48000);
    recording.setNumberOfChannels(1);
    // The bits read 00010 0011 0001 000: type 2, rate index 3 for 48000, one channel.
    EXPECT_EQ(recording.asc(), (std::array<std::uint8_t, 2>{0x11, 0x88}));
    // Setting the rate and channels does not fill in a bitrate, which the presets below do.
    EXPECT_EQ(recording.audioBitrate(), 0u);
    EXPECT_EQ(recording.bufferLength(), 2048u);

    GSLiveAudioConfiguration odd;
    // Channels come before the rate here, the reverse of the order above; the header must not
    // depend on it.
    odd.setNumberOfChannels(2);
    odd.setAudioSampleRate(50000);
    EXPECT_EQ(GSLiveAudioConfiguration::sampleRateIndex(50000), 15);
    // Index 15 marks a rate outside the table. Its lowest bit becomes the 0x80 of the second byte,
    // next to channel count 2, which makes 0x90.
    EXPECT_EQ(odd.asc(), (std::array<std::uint8_t, 2>{0x17, 0x80 | (2 << 3)}));

    struct Case {
        int quality;
        std::uint64_t rate, bitrate;
    };
    // Quality 9 has no preset of its own and gets the values of quality 1.
    for (const Case c : {Case{0, 16000, 64000},
                         {1, 44100, 96000},
                         {2, 44100, 128000},
                         {3, 48000, 128000},
                         {9, 44100, 96000}}) {
        const auto preset = GSLiveAudioConfiguration::defaultConfigurationForQuality(c.quality);
        EXPECT_EQ(preset.numberOfChannels(), 2u) << c.quality;
        EXPECT_EQ(preset.audioSampleRate(), c.rate) << c.quality;
        EXPECT_EQ(preset.audioBitrate(), c.bitrate) << c.quality;
    }
    EXPECT_EQ(GSLiveAudioConfiguration::sampleRateIndex(96000), 0);
    EXPECT_EQ(GSLiveAudioConfiguration::sampleRateIndex(7350), 12);
    EXPECT_TRUE(GSLiveAudioConfiguration::defaultConfiguration() ==
                GSLiveAudioConfiguration::defaultConfigurationForQuality(2));
}

TEST(RecordChunkTest, TwoPassesOfBase64WithLineBreaksInside) {
    for (std::size_t size : {0u, 47u, 48u, 100u}) {
        std::string pcm(size, '\0');
        // The factor is odd, so up to 256 bytes in a row differ and a lost or moved byte shows.
        for (std::size_t i = 0; i < size; ++i)
            pcm[i] = static_cast<char>(i * 37 + 11);
        const std::string text = recordChunkText(pcm);
        // For 100 bytes the outer text is 188 characters long, so an outer pass that broke its
        // lines would show here.
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << size;
        const auto inner = fnd::base64Decode(text);
        ASSERT_TRUE(inner) << size;
        // 47 and 48 bytes are 64 characters: one line; 100 bytes are 136: three lines.
        const std::size_t breaks = size == 100 ? 2 : 0;
        std::size_t found = 0;
        // A line of 64 characters and its two-character break make 66, so breaks stand at 64 and
        // 130, both 64 modulo 66.
        for (std::size_t at = inner->find("\r\n"); at != std::string::npos;
             at = inner->find("\r\n", at + 2)) {
            EXPECT_EQ(at % 66, 64u) << size;
            ++found;
        }
        EXPECT_EQ(found, breaks) << size;
        EXPECT_EQ(fnd::base64Decode(*inner), pcm) << size;
    }
}

} // namespace
} // namespace portico
