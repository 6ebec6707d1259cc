// GStreamer starts with the first media object a page asks for, not when the program installs its
// media backends at launch: its plugin registry costs start-up time and memory most runs never use.
// This suite runs in a process of its own, so nothing before it has started GStreamer.
#include "gtk/GstAudioInput.h"
#include "gtk/GstCameraSource.h"
#include "gtk/GstMediaProbe.h"
#include "platform/device/AudioInput.h"
#include "platform/device/CameraSource.h"
#include "platform/device/MediaProbe.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace portico::gtk {
namespace {

TEST(GStreamerStartTest, TheLaunchsMediaBackendsStartGStreamerOnlyWithTheirFirstUse) {
    ASSERT_FALSE(gst_is_initialized()) << "run this suite in a process of its own";
    auto camera = device::CameraSource::setFactory({});
    auto probe = device::MediaProbe::setBackend({});
    auto microphone = device::AudioInput::setFactory({});

    installGStreamerCamera("");
    installGStreamerMediaProbe();
    installGStreamerAudioInput({AudioSourceChoice::Kind::TestTone, ""});
    EXPECT_FALSE(gst_is_initialized());

    auto input = device::AudioInput::create(16000, 1);
    EXPECT_NE(input, nullptr);
    EXPECT_TRUE(gst_is_initialized());

    input.reset();
    device::CameraSource::setFactory(std::move(camera));
    device::MediaProbe::setBackend(std::move(probe));
    device::AudioInput::setFactory(std::move(microphone));
}

} // namespace
} // namespace portico::gtk
