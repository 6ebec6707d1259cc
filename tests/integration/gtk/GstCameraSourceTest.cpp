// The desktop camera on GStreamer with files standing in for the device: a still picture repeats, a
// video plays in a loop, a file that does not decode fails; and the search for a capture device.
#include "gtk/GstCameraSource.h"

#include "support/MainLoop.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace portico::gtk {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class GstCameraSourceTest : public ::testing::Test {
protected:
    // The process id in the folder's name keeps parallel runs apart. The empty factory clears
    // whatever was installed and hands back the old one for TearDown.
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("portico-camera-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_previous = device::CameraSource::setFactory({});
    }
    void TearDown() override {
        device::CameraSource::setFactory(std::move(m_previous));
        fs::remove_all(m_folder);
    }

    // Starts the file's camera; frames and the error are counted until the source stops.
    std::unique_ptr<device::CameraSource> startFile(const fs::path& file) {
        // Installing comes first, since create() takes its source from the factory in place at
        // that moment.
        installGStreamerCamera(file.string());
        auto source = device::CameraSource::create();
        // The callbacks hold the state by shared pointer and not through the fixture, so a late
        // call still finds it alive.
        source->start(
            [state = m_state](const device::CameraFramePtr& frame) {
                std::lock_guard guard(state->lock);
                ++state->frames;
                state->last = frame;
            },
            [state = m_state](device::CameraError error) { state->error = error; });
        return source;
    }
    int frames() {
        std::lock_guard guard(m_state->lock);
        return m_state->frames;
    }
    device::CameraFramePtr lastFrame() {
        std::lock_guard guard(m_state->lock);
        return m_state->last;
    }

    // The lock guards the frame count and the last frame, which are written by the frame callback
    // while the test reads them. The error needs none as long as it is set and read on the main
    // thread.
    struct State {
        std::mutex lock;
        int frames = 0;
        device::CameraFramePtr last;
        std::optional<device::CameraError> error; // main queue
    };
    // One state serves every source a test starts, so counts and errors carry over unless the test
    // resets them.
    std::shared_ptr<State> m_state = std::make_shared<State>();
    fs::path m_folder;
    device::CameraSource::Factory m_previous;
};

TEST_F(GstCameraSourceTest, AStillPictureRepeatsAsBgraFrames) {
    // 40 × 30, the left half red and the right half blue.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(x < 20 ? 255 : 0), 0, std::uint8_t(x < 20 ? 0 : 255), 255});
    const fs::path file = m_folder / "still.png";
    ASSERT_TRUE(ui::Image::fromRGBA(40, 30, rgba)->writePNG(file.string()));

    // One picture gives at least three frames only if the source repeats it.
    auto source = startFile(file);
    ASSERT_TRUE(support::spinUntil([&] { return frames() >= 3; }, 10s)) << frames() << " frames";
    const auto frame = lastFrame();
    ASSERT_EQ(frame->width, 40);
    ASSERT_EQ(frame->height, 30);
    const auto pixel = [&](int x, int y) {
        // Rows are taken as packed, 160 bytes each: pixel (2, 2) begins at (2 × 40 + 2) × 4 = 328.
        // Three bytes are read, blue, green and red; alpha is left out.
        const std::size_t at = (static_cast<std::size_t>(y) * 40 + x) * 4;
        return std::vector<std::uint8_t>(frame->bgra.begin() + at, frame->bgra.begin() + at + 3);
    };
    // Red is {0, 0, 255} in this order. Swapped channels would exchange the two expected values,
    // and so would a mirrored picture.
    EXPECT_EQ(pixel(2, 2), (std::vector<std::uint8_t>{0, 0, 255}));
    EXPECT_EQ(pixel(37, 27), (std::vector<std::uint8_t>{255, 0, 0}));
    source->stop();
    EXPECT_FALSE(m_state->error);
}

TEST_F(GstCameraSourceTest, AVideoPlaysInALoop) {
    const fs::path file = m_folder / "clip.avi";
    GError* error = nullptr;
    // Six frames at 30 a second make a clip of 0.2 seconds. The wait further down asks for at
    // least nine, three more than one pass holds.
    GstElement* writer = gst_parse_launch(
        "videotestsrc num-buffers=6 ! video/x-raw,width=64,height=48,framerate=30/1 ! jpegenc ! avimux"
        " ! filesink name=out",
        &error);
    // The parser can return a pipeline and still set an error, so both are checked.
    ASSERT_TRUE(writer && !error);
    GstElement* out = gst_bin_get_by_name(GST_BIN(writer), "out");
    // Set as a property, the path is not read as pipeline syntax, whatever characters it holds.
    g_object_set(out, "location", file.c_str(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(writer, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(writer);
    // The muxer completes the file only at the end of the stream, so the clip must not be read
    // before this message. A time-out gives null and fails the assertion.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_TRUE(end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    // An element has to be back in the NULL state before its last reference goes; this also closes
    // the file.
    gst_element_set_state(writer, GST_STATE_NULL);
    gst_object_unref(writer);

    auto source = startFile(file);
    // More frames than the clip has: it started again.
    ASSERT_TRUE(support::spinUntil([&] { return frames() > 8; }, 15s)) << frames() << " frames";
    EXPECT_EQ(lastFrame()->width, 64);
    EXPECT_FALSE(m_state->error);
}

TEST_F(GstCameraSourceTest, AFileThatIsNoPictureOrVideoFails) {
    const fs::path file = m_folder / "notes.txt";
    std::ofstream(file) << "not a picture";
    auto source = startFile(file);
    ASSERT_TRUE(support::spinUntil([&] { return m_state->error.has_value(); }, 10s));
    EXPECT_EQ(m_state->error, device::CameraError::Failed);
    // Nothing has called stop() here: the failure alone ended the run.
    EXPECT_FALSE(source->isRunning());

    // Without the reset the next wait would end at once on the first file's error and prove
    // nothing about the missing one.
    m_state->error.reset();
    auto missing = startFile(m_folder / "missing.png");
    ASSERT_TRUE(support::spinUntil([&] { return m_state->error.has_value(); }, 10s));
    EXPECT_EQ(m_state->error, device::CameraError::Failed);
}

TEST_F(GstCameraSourceTest, AFolderWithoutCaptureDevicesHasNoCamera) {
    // The result is a variant: had a device been found, std::get would throw and the test would
    // fail.
    EXPECT_EQ(std::get<device::CameraError>(findCaptureDevice(m_folder.string())),
              device::CameraError::NoCamera);
    // Nodes that are no capture devices (here plain files) are passed over.
    std::ofstream(m_folder / "video0") << "";
    // The first name looks like a device node's, this one only shares its beginning; neither may
    // be taken for a camera.
    std::ofstream(m_folder / "video-notes") << "";
    EXPECT_EQ(std::get<device::CameraError>(findCaptureDevice(m_folder.string())),
              device::CameraError::NoCamera);
}

} // namespace
} // namespace portico::gtk
