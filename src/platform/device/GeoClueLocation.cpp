/*
 * Turns start and stop into D-Bus calls to GeoClue, and its signals and replies into fixes or
 * errors. The first start asks the manager for a client, whose path later starts reuse; each start
 * then sets the client's properties and calls Start. A LocationUpdated signal names a location
 * object, which a further call reads before onFix runs. The source and its pending replies share
 * one state, whose generation changes with each start from rest and each effective stop, so that
 * late replies can be told apart.
 */
#include "platform/device/GeoClueLocation.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Log.h"

#include <cmath>
#include <utility>

namespace portico::device {
namespace {

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManager = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClient = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocation = "org.freedesktop.GeoClue2.Location";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr guint32 kExactAccuracy = 8; // GClueAccuracyLevel's EXACT

// Shared with the replies on their way: it outlives its source until the last of them.
struct GeoClueState {
    ~GeoClueState() {
        if (bus) g_object_unref(bus);
    }
    GDBusConnection* bus = nullptr;
    bool gone = false;     // its source was destroyed
    bool creating = false; // CreateClient was asked and has not answered
    std::string desktopId;
    std::string client; // the client's object path, once created
    guint signal = 0;
    bool running = false;
    unsigned generation = 0; // a reply to an older start or stop changes nothing
    guint32 distance = 0;
    LocationAuthorization authorization = LocationAuthorization::NotDetermined;
    LocationSource::FixHandler onFix;
    LocationSource::ErrorHandler onError;
};
using StatePtr = std::shared_ptr<GeoClueState>;

void fail(const StatePtr& state, const std::string& why) {
    // GeoClue answers AccessDenied when its agent, or the user through it, refuses the application.
    const bool denied = why.find("AccessDenied") != std::string::npos;
    log::info("location", "GeoClue gives no position: " + why);
    if (denied) state->authorization = LocationAuthorization::Denied;
    // With running cleared, the next start sends its calls again instead of only changing the
    // distance. The client's path, if there is one, is kept for it.
    state->running = false;
    if (state->onError) state->onError(denied ? LocationError::Denied : LocationError::Failed);
}

// A refused property is only logged, and the start goes on without it. The reply keeps the bare
// pointer `name`, so callers must pass a string that outlives the call, such as a literal.
void setClientProperty(const StatePtr& state, const char* name, GVariant* value) {
    dbus::call(state->bus, kService, state->client, kProperties, "Set",
               g_variant_new("(ssv)", kClient, name, value), nullptr,
               [name](GVariant*, const std::string& error) {
                   if (!error.empty())
                       log::info("location", std::string("GeoClue kept its ") + name + ": " + error);
               });
}

double numberIn(GVariant* dictionary, const char* key) {
    // g_variant_lookup leaves value alone when the key is absent or holds no double, so both cases
    // return NAN. Zero could not mark them, being a valid coordinate.
    double value = NAN;
    g_variant_lookup(dictionary, key, "d", &value);
    return value;
}

// A new location: its coordinates are read from its own object.
void readLocation(const StatePtr& state, unsigned generation, const std::string& path) {
    dbus::call(state->bus, kService, path, kProperties, "GetAll", g_variant_new("(s)", kLocation),
               G_VARIANT_TYPE("(a{sv})"), [state, generation](GVariant* reply, const std::string& error) {
                   // A stop, restart or failure during the call makes this location stale: a read
                   // begun at generation 1 is dropped once a stop has made it 2.
                   if (generation != state->generation || !state->running) return;
                   if (!reply) return log::info("location", "a GeoClue location cannot be read: " + error);
                   GVariant* values = g_variant_get_child_value(reply, 0);
                   const LocationFix fix{numberIn(values, "Latitude"), numberIn(values, "Longitude")};
                   g_variant_unref(values);
                   if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude))
                       return log::info("location", "a GeoClue location without coordinates");
                   // Authorization is granted here alone, once a location with both coordinates
                   // was read; an accepted Start does not grant it.
                   state->authorization = LocationAuthorization::Authorized;
                   if (state->onFix) state->onFix(fix);
               });
}

// Belongs to the subscription, which deletes it when it ends. The weak pointer keeps the
// subscription from holding the state alive.
struct SignalTarget {
    std::weak_ptr<GeoClueState> state;
};

void locationUpdated(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, gpointer data) {
    auto state = static_cast<SignalTarget*>(data)->state.lock();
    if (!state || !state->running || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
    const gchar* now = nullptr;
    // The signal carries the old and the new path, and the old one is skipped. The & form borrows
    // the string from parameters; readLocation gets a std::string made from it.
    g_variant_get(parameters, "(&o&o)", nullptr, &now);
    readLocation(state, state->generation, now);
}

// Needs the client's path. The subscription comes before Start so that the first location is not
// missed, and is made once, since later starts use the same client.
void startClient(const StatePtr& state, unsigned generation) {
    if (state->signal == 0)
        state->signal = g_dbus_connection_signal_subscribe(
            state->bus, nullptr, kClient, "LocationUpdated", state->client.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &locationUpdated, new SignalTarget{state},
            [](gpointer p) { delete static_cast<SignalTarget*>(p); });
    // GeoClue takes the properties before the start: the bus keeps the order of one sender's calls.
    setClientProperty(state, "DesktopId", g_variant_new_string(state->desktopId.c_str()));
    setClientProperty(state, "RequestedAccuracyLevel", g_variant_new_uint32(kExactAccuracy));
    setClientProperty(state, "DistanceThreshold", g_variant_new_uint32(state->distance));
    dbus::call(state->bus, kService, state->client, kClient, "Start", nullptr, nullptr,
               [state, generation](GVariant* started, const std::string& error) {
                   if (generation == state->generation && !started) fail(state, error);
               });
}

void deleteClient(const StatePtr& state) {
    dbus::call(state->bus, kService, kManagerPath, kManager, "DeleteClient",
               g_variant_new("(o)", state->client.c_str()), nullptr, {});
}

class GeoClueLocation : public LocationSource {
public:
    GeoClueLocation(GDBusConnection* bus, std::string desktopId) : m_state(std::make_shared<GeoClueState>()) {
        m_state->bus = bus;
        m_state->desktopId = std::move(desktopId);
    }

    // The handlers are cleared because pending replies may keep the state alive, and with it
    // whatever the handlers captured.
    ~GeoClueLocation() override {
        stop();
        m_state->gone = true;
        if (m_state->signal != 0) g_dbus_connection_signal_unsubscribe(m_state->bus, m_state->signal);
        if (!m_state->client.empty()) deleteClient(m_state);
        m_state->onFix = nullptr;
        m_state->onError = nullptr;
    }

    bool servicesEnabled() const override { return true; }
    LocationAuthorization authorization() const override { return m_state->authorization; }

    void start(double distance, FixHandler onFix, ErrorHandler onError) override {
        m_state->onFix = std::move(onFix);
        m_state->onError = std::move(onError);
        // The fraction is cut off: 12.7 becomes 12 and 0.5 becomes 0. Negative values, NaN and
        // anything from 4e9 up also give 0, which keeps the conversion within guint32, whose
        // largest value is 4294967295.
        m_state->distance = distance > 0 && distance < 4e9 ? static_cast<guint32>(distance) : 0;
        if (m_state->running) {
            // A client still being created starts with the new distance; a started one is told it.
            if (!m_state->client.empty())
                setClientProperty(m_state, "DistanceThreshold", g_variant_new_uint32(m_state->distance));
            return;
        }
        m_state->running = true;
        const unsigned generation = ++m_state->generation;
        if (!m_state->client.empty()) return startClient(m_state, generation);
        if (m_state->creating) return; // the client on its way starts for this start
        m_state->creating = true;
        // The reply holds the state and not this, because the source may be destroyed before it
        // arrives.
        auto state = m_state;
        dbus::call(state->bus, kService, kManagerPath, kManager, "CreateClient", nullptr,
                   G_VARIANT_TYPE("(o)"), [state](GVariant* reply, const std::string& error) {
                       state->creating = false;
                       if (reply) {
                           const gchar* path = nullptr;
                           g_variant_get(reply, "(&o)", &path);
                           state->client = path;
                           // Tested before running, which the destructor has already cleared; in
                           // the other order the new client would be left behind.
                           if (state->gone) return deleteClient(state); // created for no one
                       }
                       if (!state->running) return; // stopped meanwhile
                       if (!reply) return fail(state, error);
                       // Takes the current generation, not that of the start that asked: start,
                       // stop, start counts 1, 2, 3 during one CreateClient, and its reply must
                       // serve 3.
                       startClient(state, state->generation);
                   });
    }

    // While the client is still being created there is nothing to send: the CreateClient reply
    // finds running false and only keeps the path.
    void stop() override {
        if (!m_state->running) return;
        m_state->running = false;
        ++m_state->generation;
        if (!m_state->client.empty())
            dbus::call(m_state->bus, kService, m_state->client, kClient, "Stop", nullptr, nullptr, {});
    }

private:
    StatePtr m_state;
};

} // namespace

std::unique_ptr<LocationSource> makeGeoClueLocation(const std::string& desktopId,
                                                    const std::string& systemBusAddress) {
    GDBusConnection* bus = dbus::connect(G_BUS_TYPE_SYSTEM, systemBusAddress, "location");
    // A null result lets LocationSource::create fall back to its source without a service. The
    // connection's reference is dropped here in that case and otherwise passes to the new source.
    if (!dbus::hasService(bus, kService)) {
        if (bus) g_object_unref(bus);
        return nullptr;
    }
    return std::make_unique<GeoClueLocation>(bus, desktopId);
}

void installGeoClueLocation(const std::string& desktopId) {
    LocationSource::setFactory([desktopId] { return makeGeoClueLocation(desktopId); });
}

} // namespace portico::device
