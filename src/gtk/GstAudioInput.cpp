/*
 * Builds a GStreamer pipeline ending in an appsink and passes its raw samples to the caller's
 * chunk handler. The installed factory makes the inputs; start() parses the pipeline text,
 * connects the sink and the bus, then sets it playing. Samples arrive in onSample on a streaming
 * thread, errors and the end of the stream in onBus through the bus watch. Both hold the object as
 * a raw pointer, so stop() has to cut them off before the object goes, which the destructor sees
 * to.
 */
#include "gtk/GstAudioInput.h"

#include "gtk/GStreamerStart.h"
#include "gtk/Guarded.h"
#include "platform/device/AudioInput.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <memory>

namespace portico::gtk {

namespace {

constexpr const char* kLogArea = "microphone";

std::string sourceFor(const AudioSourceChoice& choice) {
    switch (choice.kind) {
    case AudioSourceChoice::Kind::Microphone:
        return "autoaudiosrc";
    case AudioSourceChoice::Kind::TestTone:
        // is-live paces the tone by the clock. The sink does not sync, so without it buffers would
        // come as fast as they can be made.
        return "audiotestsrc is-live=true";
    case AudioSourceChoice::Kind::WavFile:
        // The location is set as a property, never parsed as pipeline text.
        return "filesrc name=file ! wavparse";
    }
    return {};
}

class GstAudioInput : public device::AudioInput {
public:
    GstAudioInput(AudioSourceChoice choice, int rate, int channels)
        : m_choice(std::move(choice)), m_rate(rate), m_channels(channels) {}
    ~GstAudioInput() override { stop(); }

    bool start(ChunkHandler onChunk, InterruptionHandler onInterruption) override {
        // A second start while running keeps the first handlers and drops the new ones.
        if (m_pipeline) return true;
        // Stored before the pipeline plays, since the streaming thread reads m_onChunk without a
        // lock.
        m_onChunk = std::move(onChunk);
        m_onInterruption = std::move(onInterruption);
        const std::string description =
            sourceFor(m_choice) +
            " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,layout=interleaved,rate=" +
            std::to_string(m_rate) + ",channels=" + std::to_string(m_channels) +
            " ! appsink name=chunks sync=false";
        GError* error = nullptr;
        m_pipeline = gst_parse_launch(description.c_str(), &error);
        // The parser can return a pipeline together with an error; that counts as a failure as
        // well, and stop() releases the partial pipeline.
        if (!m_pipeline || error) {
            log::info(kLogArea, std::string("no microphone pipeline: ") + (error ? error->message : "?"));
            if (error) g_error_free(error);
            stop();
            return false;
        }
        // The WavFile description is the one that names an element "file"; for the other sources
        // the lookup gives null and this is skipped.
        if (GstElement* file = gst_bin_get_by_name(GST_BIN(m_pipeline), "file")) {
            g_object_set(file, "location", m_choice.wavFile.c_str(), nullptr);
            gst_object_unref(file);
        }
        GstElement* sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "chunks");
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstAudioInput::onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        GstBus* bus = gst_element_get_bus(m_pipeline);
        m_watch = gst_bus_add_watch(bus, &GstAudioInput::onBus, this);
        gst_object_unref(bus);
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            log::info(kLogArea, "the microphone did not start");
            stop();
            return false;
        }
        return true;
    }

    // Also cleans up after a half-finished start. The watch id and the pipeline are cleared once
    // dropped, so a repeated call does nothing. It must not be called from the chunk handler,
    // which runs on a streaming thread that this call waits for.
    void stop() override {
        if (m_watch) g_source_remove(m_watch);
        m_watch = 0;
        if (!m_pipeline) return;
        // Joins the streaming threads: no chunk is delivered after this.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }

private:
    static GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<GstAudioInput*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) return GST_FLOW_OK;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The view points into the mapped buffer and ends with the unmap below; a handler that
            // keeps the samples has to copy them.
            self->m_onChunk(std::string_view(reinterpret_cast<const char*>(map.data), map.size));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    static gboolean onBus(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstAudioInput*>(data);
        guarded(kLogArea, "bus", [&] {
            std::string reason;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                reason = error ? error->message : "error";
                if (error) g_error_free(error);
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                reason = "end of stream";
            } else {
                return;
            }
            log::info(kLogArea, "the microphone stopped: " + reason);
            // Nothing here stops the pipeline; that is left to the owner, who is told the reason.
            if (self->m_onInterruption) self->m_onInterruption(reason);
        });
        return G_SOURCE_CONTINUE;
    }

    AudioSourceChoice m_choice;
    int m_rate;
    int m_channels;
    ChunkHandler m_onChunk;
    InterruptionHandler m_onInterruption;
    GstElement* m_pipeline = nullptr;
    guint m_watch = 0;
};

} // namespace

void installGStreamerAudioInput(AudioSourceChoice choice) {
    // The choice is captured by value because the factory outlives this call.
    device::AudioInput::setFactory([choice](int rate, int channels) -> std::unique_ptr<device::AudioInput> {
        // A bad rate or channel count is turned away first, so it does not start GStreamer.
        if (rate <= 0 || channels <= 0 || !startGStreamer(kLogArea, "microphone")) return nullptr;
        return std::make_unique<GstAudioInput>(choice, rate, channels);
    });
}

} // namespace portico::gtk
