/*
 * Cancels the downloads that a network session starts. refuseEngineDownloads connects one handler
 * to the session, and that handler answers the destination question, cancels the download and logs
 * where it came from.
 */
#include "gtk/WebKitDownloads.h"

#include "gtk/Guarded.h"
#include "gtk/WebKitConversions.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"

#include <string>

namespace portico::gtk {

namespace {

constexpr const char* kArea = kWebKitLogArea;
constexpr const char* kGuardKey = "portico-downloads-refused";

std::string whereFrom(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return fnd::addressForLog(uri ? uri : "");
}

// A cancelled download can still be asked for its destination: it gets none, so nothing is written
// and nothing is replaced.
gboolean onDecideDestination(WebKitDownload*, gchar*, gpointer) {
    return TRUE;
}

void onDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    guarded(kArea, "download", [&] {
        // Connected before the cancel, so that the answer is in place whenever the engine asks.
        g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
        webkit_download_cancel(download);
        log::warn(kArea, "cancelled a download the application did not ask for, from " + whereFrom(download));
    });
}

} // namespace

void refuseEngineDownloads(WebKitNetworkSession* session) {
    // The mark on the session ends a repeated call here. Without it, two web views sharing a
    // session would connect two handlers, and each download would be cancelled and logged twice.
    if (!session || g_object_get_data(G_OBJECT(session), kGuardKey)) return;
    g_object_set_data(G_OBJECT(session), kGuardKey, GINT_TO_POINTER(1));
    g_signal_connect(session, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

} // namespace portico::gtk
