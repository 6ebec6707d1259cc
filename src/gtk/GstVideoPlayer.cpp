/*
 * Plays a video through a playbin whose decoded pictures end in an appsink as RGBA and reach the
 * caller as images. The constructor connects the sink and the bus and pauses the pipeline, which
 * makes it load up to the first frame; onBus then reports ReadyToPlay. Frames leave onSample on a
 * streaming thread, while status and the end of play leave through the bus watch. Both use
 * m_events, so the destructor removes the watch and stops the pipeline before the members go.
 */
#include "gtk/GstVideoPlayer.h"

#include "gtk/GStreamerStart.h"
#include "platform/foundation/Log.h"
#include "platform/ui/VideoPlayer.h"

#include <gio/gio.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace portico::gtk {

namespace {

constexpr const char* kLogArea = "video";

// The playbin's address: a file path becomes a file URI; http(s) addresses stay as they are.
std::string uriFor(const std::string& location) {
    if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0) return location;
    // GFile makes a relative path absolute and escapes it, so a space in "my film.mp4" becomes
    // %20.
    GFile* file = g_file_new_for_path(location.c_str());
    char* uri = g_file_get_uri(file);
    std::string result = uri ? uri : "";
    g_free(uri);
    g_object_unref(file);
    return result;
}

class GstVideoPlayer : public ui::VideoPlayer {
public:
    GstVideoPlayer(const std::string& location, Events events) : m_events(std::move(events)) {
        m_pipeline = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        if (!m_pipeline || !sink) {
            // A sink without a playbin has no owner yet and is released here; a playbin without a
            // sink is left to the destructor.
            if (sink) gst_object_unref(sink);
            // This runs inside the constructor, so the caller hears Failed before it holds the
            // player.
            m_events.status(Status::Failed);
            return;
        }
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
        // Frames are shown by the clock, and when the reader falls behind the oldest of the two
        // waiting frames is dropped instead of holding up the decoder.
        g_object_set(sink, "caps", caps, "emit-signals", FALSE, "sync", TRUE, "max-buffers", 2, "drop", TRUE,
                     nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        // No preroll callback is set, so the frame loaded while paused is not handed out until the
        // pipeline plays.
        callbacks.new_sample = &GstVideoPlayer::onSample;
        // onSample gets the address of m_events, not the player, so the object must stay where it
        // was built.
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &m_events, nullptr);
        // The playbin takes over the new sink's floating reference, which is why the sink is not
        // released here.
        g_object_set(m_pipeline, "uri", uriFor(location).c_str(), "video-sink", sink, nullptr);
        GstBus* bus = gst_element_get_bus(m_pipeline);
        m_watch = gst_bus_add_watch(bus, &GstVideoPlayer::onBus, this);
        gst_object_unref(bus);
        // The state change finishes later; success and failure both arrive as bus messages.
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    }
    ~GstVideoPlayer() override {
        if (m_watch) g_source_remove(m_watch);
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
    }

    void play() override {
        if (m_pipeline) gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
    void pause() override {
        if (m_pipeline) gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    }
    // Leaves the player playing or paused as it was.
    void seekToStart() override {
        if (m_pipeline)
            gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                    static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                    0);
    }
    void setVolume(double volume) override {
        if (m_pipeline) g_object_set(m_pipeline, "volume", volume, nullptr);
    }

private:
    // A decoded frame, on a streaming thread.
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        auto* events = static_cast<Events*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstStructure* structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        int width = 0, height = 0;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (structure && gst_structure_get_int(structure, "width", &width) &&
            gst_structure_get_int(structure, "height", &height) && buffer && width > 0 && height > 0 &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // Rows are rounded up to a multiple of 4 bytes. At 4 bytes a pixel that changes
            // nothing: 3 pixels give 12, and (12 + 3) & ~3 is 12 again.
            const std::size_t stride = (static_cast<std::size_t>(width) * 4 + 3) & ~std::size_t{3};
            std::vector<std::uint8_t> rgba;
            rgba.reserve(static_cast<std::size_t>(width) * height * 4);
            // Stops at the first row that does not fit in the map. A 2 by 2 picture needs 16
            // bytes; a map of 12 yields one row of 8, and the size check below then drops the
            // frame.
            for (int row = 0; row < height && (row + 1) * stride <= map.size; ++row)
                rgba.insert(rgba.end(), map.data + row * stride, map.data + row * stride + width * 4);
            gst_buffer_unmap(buffer, &map);
            if (rgba.size() == static_cast<std::size_t>(width) * height * 4 && events->frame)
                events->frame(ui::Image::fromRGBA(width, height, rgba));
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    static gboolean onBus(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstVideoPlayer*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        // Comes after the first load and again after a flushing seek, so ReadyToPlay can be
        // reported more than once.
        case GST_MESSAGE_ASYNC_DONE:
            self->m_events.status(Status::ReadyToPlay);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            log::info(kLogArea, std::string("the video does not play: ") + (error ? error->message : "?"));
            if (error) g_error_free(error);
            self->m_events.status(Status::Failed);
            break;
        }
        // Nothing rewinds here; a caller that wants a loop uses seekToStart().
        case GST_MESSAGE_EOS:
            self->m_events.playedToEnd();
            break;
        default:
            break;
        }
        return G_SOURCE_CONTINUE;
    }

    Events m_events;
    GstElement* m_pipeline = nullptr;
    guint m_watch = 0;
};

} // namespace

void installGStreamerVideo() {
    ui::VideoPlayer::setFactory(
        [](const std::string& location, ui::VideoPlayer::Events events) -> std::unique_ptr<ui::VideoPlayer> {
            // Null means GStreamer is missing; a video that cannot be played still gets a player,
            // which reports Failed.
            if (!startGStreamer(kLogArea, "video")) return nullptr;
            return std::make_unique<GstVideoPlayer>(location, std::move(events));
        });
}

} // namespace portico::gtk
