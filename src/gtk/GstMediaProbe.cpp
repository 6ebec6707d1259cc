/*
 * Tells whether an address holds moving video by running GStreamer's discoverer off the calling
 * thread. The installed backend makes sure GStreamer runs, then passes discoverVideo's answer to
 * the done callback.
 */
#include "gtk/GstMediaProbe.h"

#include "gtk/GStreamerStart.h"
#include "platform/device/MediaProbe.h"
#include "platform/foundation/Scheduler.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <string>

namespace portico::gtk {
namespace {

bool discoverVideo(const std::string& uri, double timeout) {
    // The timeout is in seconds and GStreamer counts nanoseconds: 2.5 becomes 2500000000.
    const auto nanoseconds = static_cast<GstClockTime>(timeout * GST_SECOND);
    GstDiscoverer* discoverer = gst_discoverer_new(nanoseconds, nullptr);
    if (!discoverer) return false;
    bool video = false;
    if (GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), nullptr)) {
        // Any other result, such as a timeout or a missing plugin, counts as no video.
        if (gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
            GList* streams = gst_discoverer_info_get_video_streams(info);
            for (GList* s = streams; s && !video; s = s->next)
                video = !gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(s->data));
            gst_discoverer_stream_info_list_free(streams);
        }
        g_object_unref(info);
    }
    g_object_unref(discoverer);
    return video;
}

} // namespace

void installGStreamerMediaProbe() {
    device::MediaProbe::setBackend([](const std::string& uri, double timeout, device::MediaProbe::Done done) {
        // Here done runs at once on the calling thread; after a real probe it runs on the worker.
        if (!startGStreamer("device", "media probe")) return done(false);
        // The discoverer blocks until it knows or its time is up: a worker's job.
        fnd::Scheduler::main().global([uri, timeout, done] { done(discoverVideo(uri, timeout)); });
    });
}

} // namespace portico::gtk
