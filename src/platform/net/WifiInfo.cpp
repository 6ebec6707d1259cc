/*
 * Looks up the current Wi-Fi name on a worker and delivers it on the main queue, from
 * NetworkManager or from a replacement source kept under a mutex.
 */
#include "platform/net/WifiInfo.h"

#include "platform/foundation/Scheduler.h"

#include <NetworkManager.h>

#include <mutex>
#include <utility>

namespace portico::net {
namespace {

std::mutex g_lock;
WifiInfo::Source g_source;

std::string networkManagerSSID() {
    GError* error = nullptr;
    NMClient* client = nm_client_new(nullptr, &error);
    if (!client) {
        if (error) g_error_free(error);
        return {};
    }
    std::string ssid;
    const GPtrArray* devices = nm_client_get_devices(client);
    // The first non-empty name ends the search; devices without an active access point are passed
    // over.
    for (guint i = 0; devices && i < devices->len && ssid.empty(); ++i) {
        auto* device = static_cast<NMDevice*>(g_ptr_array_index(devices, i));
        if (!NM_IS_DEVICE_WIFI(device)) continue;
        NMAccessPoint* ap = nm_device_wifi_get_active_access_point(NM_DEVICE_WIFI(device));
        if (!ap) continue;
        if (GBytes* bytes = nm_access_point_get_ssid(ap)) {
            gsize size = 0;
            const auto* data = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
            // An SSID is raw bytes with no promised encoding or terminator, hence the conversion
            // with an explicit length.
            if (char* text = nm_utils_ssid_to_utf8(data, size)) {
                ssid = text;
                g_free(text);
            }
        }
    }
    g_object_unref(client);
    return ssid;
}

} // namespace

void WifiInfo::currentSSID(std::function<void(const std::string& ssid)> done) {
    Source source;
    {
        std::lock_guard lock(g_lock);
        // Copied so that the lock is not held while the source runs; a later setSource() affects
        // only later queries.
        source = g_source;
    }
    fnd::Scheduler::main().global([source, done] {
        std::string ssid = source ? source() : networkManagerSSID();
        fnd::Scheduler::main().async([done, ssid] {
            // An empty name is reported too, so the caller hears back on failure.
            if (done) done(ssid);
        });
    });
}

WifiInfo::Source WifiInfo::setSource(Source source) {
    std::lock_guard lock(g_lock);
    return std::exchange(g_source, std::move(source));
}

} // namespace portico::net
