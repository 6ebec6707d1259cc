/*
 * Finds a capture device or takes a file in its place, and turns its video into BGRA frames passed
 * to deliver(). open() chooses the input, builds the pipeline for its kind, fills in the path and
 * connects the sink and the bus before playing. onSample copies frames out on a streaming thread,
 * while onBus reports errors and rewinds a video at its end. Failures go out through fail() as a
 * CameraError, and close() undoes whatever open() had set up.
 */
#include "gtk/GstCameraSource.h"

#include "gtk/GStreamerStart.h"
#include "gtk/Guarded.h"
#include "platform/foundation/Log.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

namespace portico::gtk {

namespace {

constexpr const char* kLogArea = "camera";

// The number of a "videoN" node, or -1.
int videoNumber(const std::string& name) {
    // Size 5 is the bare word "video", which carries no number.
    if (name.rfind("video", 0) != 0 || name.size() == 5) return -1;
    const std::string digits = name.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    // The length limit keeps std::stoi from overflowing: "video12" gives 12, "video10000" gives
    // -1.
    return digits.size() > 4 ? -1 : std::stoi(digits);
}

enum class NodeKind { Capture, Other, Denied };

NodeKind probe(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on the device, and O_CLOEXEC keeps the descriptor out
    // of child processes.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A refused permission is told apart so that the search can report Denied; other errors, such
    // as a node that has just vanished, merely rule the node out.
    if (fd < 0) return errno == EACCES || errno == EPERM ? NodeKind::Denied : NodeKind::Other;
    v4l2_capability caps{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried) return NodeKind::Other;
    // A device node of a multi-node device names its own abilities apart from the device's.
    const std::uint32_t abilities =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    // A camera may have further nodes, for metadata for example, that lack the capture bit and are
    // passed over.
    return (abilities & V4L2_CAP_VIDEO_CAPTURE) ? NodeKind::Capture : NodeKind::Other;
}

// What the pipeline reads: a capture device, a still image or a video file.
struct Input {
    enum class Kind { Device, Still, Video } kind;
    std::string path;
};

std::string pipelineFor(Input::Kind kind) {
    // The location and device are set as properties afterwards, never parsed as pipeline text.
    const std::string tail = " ! videoconvert ! video/x-raw,format=BGRA";
    switch (kind) {
    case Input::Kind::Device:
        return "v4l2src name=input" + tail + " ! appsink name=frames";
    case Input::Kind::Still:
        // imagefreeze repeats the one decoded picture without end, and the caps set its rate. The
        // shared tail is not used because it names no frame rate.
        return "filesrc name=input ! decodebin ! imagefreeze ! videoconvert"
               " ! video/x-raw,format=BGRA,framerate=15/1 ! appsink name=frames";
    case Input::Kind::Video:
        return "filesrc name=input ! decodebin" + tail + " ! appsink name=frames";
    }
    return {};
}

class GstCameraSource : public device::CameraSource {
public:
    explicit GstCameraSource(std::string cameraFile) : m_cameraFile(std::move(cameraFile)) {}
    ~GstCameraSource() override { close(); }

private:
    void open() override {
        auto input = chooseInput();
        if (auto* error = std::get_if<device::CameraError>(&input)) {
            fail(*error);
            return;
        }
        const Input& chosen = std::get<Input>(input);
        GError* error = nullptr;
        m_pipeline = gst_parse_launch(pipelineFor(chosen.kind).c_str(), &error);
        // A pipeline returned together with an error is refused too.
        if (!m_pipeline || error) {
            log::info(kLogArea, std::string("no camera pipeline: ") + (error ? error->message : "?"));
            if (error) g_error_free(error);
            // Closing comes first, so the source holds no pipeline by the time fail() runs.
            close();
            fail(device::CameraError::Failed);
            return;
        }
        // Set before playing because onBus reads it at the end of the stream. A still is repeated
        // by imagefreeze and needs no rewind.
        m_looping = chosen.kind == Input::Kind::Video;
        GstElement* source = gst_bin_get_by_name(GST_BIN(m_pipeline), "input");
        // Both kinds of source element are named "input", but v4l2src takes its path as "device"
        // and filesrc as "location".
        g_object_set(source, chosen.kind == Input::Kind::Device ? "device" : "location", chosen.path.c_str(),
                     nullptr);
        gst_object_unref(source);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "frames");
        // Only the newest frame waits; a file plays at its own pace, a device as fast as it gives.
        g_object_set(sink, "max-buffers", 1, "drop", TRUE, "sync", chosen.kind != Input::Kind::Device,
                     nullptr);
        // The callbacks and the bus watch are in place before the pipeline plays, so the first
        // frame and an early error are not missed.
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstCameraSource::onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        GstBus* bus = gst_element_get_bus(m_pipeline);
        m_watch = gst_bus_add_watch(bus, &GstCameraSource::onBus, this);
        gst_object_unref(bus);
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            close();
            fail(device::CameraError::Failed);
        }
    }

    // Safe to repeat: the watch id and the pipeline are cleared once dropped, so the destructor's
    // call after an earlier close does nothing. As it waits for the streaming threads, it must not
    // run on one of them.
    void close() override {
        if (m_watch) g_source_remove(m_watch);
        m_watch = 0;
        if (!m_pipeline) return;
        // Joins the streaming threads: no frame is delivered after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }

    std::variant<Input, device::CameraError> chooseInput() const {
        if (m_cameraFile.empty()) {
            // Searched again at each open, so a camera plugged in since the last one is found.
            auto device = findCaptureDevice();
            if (auto* error = std::get_if<device::CameraError>(&device)) return *error;
            return Input{Input::Kind::Device, std::get<std::string>(device)};
        }
        // An unreadable file gives Failed, not Denied; Denied is for device nodes.
        if (::access(m_cameraFile.c_str(), R_OK) != 0) {
            log::info(kLogArea, "the camera file cannot be read");
            return device::CameraError::Failed;
        }
        // gdk-pixbuf knows the still formats; anything else goes to the video decoders.
        const bool still = gdk_pixbuf_get_file_info(m_cameraFile.c_str(), nullptr, nullptr) != nullptr;
        return Input{still ? Input::Kind::Still : Input::Kind::Video, m_cameraFile};
    }

    // A converted frame, on a streaming thread.
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<GstCameraSource*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        int width = 0, height = 0;
        GstMapInfo map;
        if (structure && buffer && gst_structure_get_int(structure, "width", &width) &&
            gst_structure_get_int(structure, "height", &height) && width > 0 && height > 0 &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            // The row length in memory is worked out from the mapped size, as rows may be padded.
            // At 100 by 100 pixels a row is 400 bytes; a map of 51200 bytes gives a stride of 512,
            // and the copy below leaves out the 112 padding bytes of each row.
            const std::size_t stride = map.size / static_cast<std::size_t>(height);
            // A smaller stride means the buffer is too short for the stated size; the frame is
            // dropped, as reading it would run past the map.
            if (stride >= row) {
                auto frame = std::make_shared<device::CameraFrame>();
                frame->width = width;
                frame->height = height;
                frame->bgra.resize(row * height);
                for (int y = 0; y < height; ++y)
                    std::copy_n(map.data + y * stride, row,
                                frame->bgra.begin() + static_cast<std::ptrdiff_t>(y * row));
                // The frame has its own copy of the pixels, so it may outlive the buffer unmapped
                // below.
                self->deliver(std::move(frame));
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    static gboolean onBus(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstCameraSource*>(data);
        guarded(kLogArea, "bus", [&] {
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR: {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                log::info(kLogArea, std::string("the camera stopped: ") + (error ? error->message : "?"));
                if (error) g_error_free(error);
                self->fail(device::CameraError::Failed);
                break;
            }
            // The flushing seek to 0 clears the end-of-stream state, so the pipeline goes on
            // playing without a state change. For other inputs the message is ignored.
            case GST_MESSAGE_EOS:
                // A video standing in for the camera plays again from the start.
                if (self->m_looping)
                    gst_element_seek_simple(
                        self->m_pipeline, GST_FORMAT_TIME,
                        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
                break;
            default:
                break;
            }
        });
        return G_SOURCE_CONTINUE;
    }

    std::string m_cameraFile;
    GstElement* m_pipeline = nullptr;
    guint m_watch = 0;
    bool m_looping = false;
};

} // namespace

// Gathers the numbered nodes, sorts them and probes them in turn. Sorting by the number puts
// video2 before video10, which plain text order would reverse.
std::variant<std::string, device::CameraError> findCaptureDevice(const std::string& folder) {
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the result is NoCamera.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const int number = videoNumber(entry.path().filename().string());
        if (number >= 0) nodes.emplace_back(number, entry.path().string());
    }
    std::sort(nodes.begin(), nodes.end());
    bool denied = false;
    for (const auto& [number, path] : nodes) {
        switch (probe(path)) {
        case NodeKind::Capture:
            // A usable node wins even if an earlier one was denied.
            return path;
        case NodeKind::Denied:
            denied = true;
            break;
        case NodeKind::Other:
            break;
        }
    }
    // Denied is reported when nothing could be used and at least one node refused access, since
    // granting access might then help.
    return denied ? device::CameraError::Denied : device::CameraError::NoCamera;
}

void installGStreamerCamera(const std::string& cameraFile) {
    // The path is copied into the factory, which outlives this call.
    device::CameraSource::setFactory([cameraFile]() -> std::unique_ptr<device::CameraSource> {
        if (!startGStreamer(kLogArea, "camera")) return nullptr;
        return std::make_unique<GstCameraSource>(cameraFile);
    });
    device::CameraSource::setFileFactory(
        [](const std::string& path) -> std::unique_ptr<device::CameraSource> {
            // An empty path is refused here because GstCameraSource would take it to mean the
            // capture device.
            if (path.empty() || !startGStreamer(kLogArea, "camera")) return nullptr;
            return std::make_unique<GstCameraSource>(path);
        });
}

} // namespace portico::gtk
