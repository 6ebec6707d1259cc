// The camera's frame strand and its failures, on the fake camera and the virtual main queue.
#include "platform/device/CameraSource.h"

#include "platform/device/testing/FakeCamera.h"
#include "platform/foundation/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace portico::device {
namespace {

// The width serves as the frame's identity in these tests. Four bytes for each pixel and a height
// of 1 keep the buffer length right for every width.
CameraFrame frameOfWidth(int width) {
    return CameraFrame{width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4, 0)};
}

// Nothing is delivered until the scheduler runs, so each test decides what happens between a
// camera event and its handler. Sources are locals of the tests and are destroyed before these
// members, which their handlers reach through this.
class CameraSourceTest : public ::testing::Test {
protected:
    fnd::testing::ScopedVirtualScheduler m_scheduler;
    testing::FakeCamera m_camera;
    std::vector<int> m_widths;
    std::optional<CameraError> m_error;

    std::unique_ptr<CameraSource> started() {
        auto source = CameraSource::create();
        source->start([this](const CameraFramePtr& frame) { m_widths.push_back(frame->width); },
                      [this](CameraError error) { m_error = error; });
        return source;
    }
};

TEST_F(CameraSourceTest, AHandlerGetsTheNewestFrameOnly) {
    auto source = started();
    // Three frames before the strand runs: only the newest is handled.
    m_camera.show(frameOfWidth(1));
    m_camera.show(frameOfWidth(2));
    m_camera.show(frameOfWidth(3));
    m_scheduler->runPending();
    EXPECT_EQ(m_widths, std::vector<int>({3}));
    // Stopped so that the second source alone receives the frames that follow.
    source->stop();

    // Frames that arrive while the handler works wait in the one slot and the newest follows it.
    std::vector<int> seen;
    auto slow = CameraSource::create();
    slow->start(
        [&](const CameraFramePtr& frame) {
            seen.push_back(frame->width);
            // Both frames arrive while frame 4 is still being handled. Frame 6 replaces 5 in the
            // single slot, so the handler sees 4 and then 6.
            if (frame->width == 4) {
                m_camera.show(frameOfWidth(5));
                m_camera.show(frameOfWidth(6));
            }
        },
        {});
    m_camera.show(frameOfWidth(4));
    m_scheduler->runPending();
    EXPECT_EQ(seen, std::vector<int>({4, 6}));
}

TEST_F(CameraSourceTest, StoppingDropsTheWaitingFrameAndStartingTwiceOpensOnce) {
    auto source = started();
    // The source is already running, so this start must not open the camera a second time.
    source->start({}, {});
    EXPECT_EQ(m_camera.opens(), 1);
    m_camera.show(frameOfWidth(7));
    // Frame 7 is waiting but not yet handled, and stopping must discard it. The second stop must
    // be harmless: the camera is closed once.
    source->stop();
    source->stop();
    m_scheduler->runPending();
    EXPECT_TRUE(m_widths.empty());
    EXPECT_EQ(m_camera.closes(), 1);
    EXPECT_FALSE(m_camera.show(frameOfWidth(8)));
}

// A camera that fails to open and one that fails while running must look alike to the caller:
// start returns normally, the error comes later from the main queue, and the source is then
// stopped with no camera left running.
TEST_F(CameraSourceTest, FailuresReachTheErrorHandlerOnceOnTheMainQueueAndStopTheSource) {
    struct Case {
        std::optional<CameraError> openError; // else the running camera fails
        CameraError expected;
    };
    for (const Case& c :
         {Case{CameraError::NoCamera, CameraError::NoCamera}, Case{CameraError::Denied, CameraError::Denied},
          Case{std::nullopt, CameraError::Failed}}) {
        m_error.reset();
        m_camera.setOpenError(c.openError);
        auto source = started();
        if (!c.openError) m_camera.failRunning(CameraError::Failed);
        EXPECT_FALSE(m_error) << "told before the main queue ran";
        m_scheduler->runPending();
        EXPECT_EQ(m_error, c.expected);
        EXPECT_FALSE(source->isRunning());
        EXPECT_EQ(m_camera.running(), 0);
    }
}

TEST_F(CameraSourceTest, WithoutABackendThereIsNoCamera) {
    // The factory is shared by all sources, so the previous one is kept and put back at the end
    // for the tests that follow.
    auto previous = CameraSource::setFactory({});
    auto source = started();
    m_scheduler->runPending();
    EXPECT_EQ(m_error, CameraError::NoCamera);
    EXPECT_FALSE(source->hasTorch());
    CameraSource::setFactory(previous);
}

TEST_F(CameraSourceTest, AFailureAfterTheSourceIsGoneTellsNobody) {
    auto source = started();
    m_camera.failRunning(CameraError::Failed);
    // The failure is already on its way when the source goes. Its handler writes into the fixture,
    // so m_error staying empty shows that it was not called.
    source.reset();
    m_scheduler->runPending();
    EXPECT_FALSE(m_error);
}

// Images use RGBA order and frames BGRA, so red 255, 0, 0 is stored as 0, 0, 255. Mirroring must
// swap whole pixels, putting blue first, without reversing the bytes inside them.
TEST(CameraFrameTest, PixelsKeepTheirColoursThroughImagesAndMirroring) {
    // Two pixels: red, then blue.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    const auto image = ui::Image::fromRGBA(2, 1, rgba);
    const CameraFrame frame = CameraFrame::fromImage(*image);
    ASSERT_EQ(frame.width, 2);
    EXPECT_EQ(frame.bgra, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));
    const auto mirrored = frame.mirrored().image();
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(mirrored->pixelAt(0, 0).rgba8(), ui::Color::blueColor().rgba8());
    EXPECT_EQ(mirrored->pixelAt(1, 0).rgba8(), ui::Color::redColor().rgba8());
    // A 4 × 4 frame needs 64 bytes and has 8, so no image is made rather than one read past the
    // buffer.
    EXPECT_EQ((CameraFrame{4, 4, std::vector<std::uint8_t>(8)}).image(), nullptr);
}

} // namespace
} // namespace portico::device
