/*
 * Turns the screen orientation reported over D-Bus into a steady stream of accelerometer readings.
 * Starting sets a repeating timer and, on the first start, subscribes to property changes, claims
 * the sensor and then reads the current orientation. Signals and replies only store the latest
 * orientation name in a shared ProxyState; the timer alone converts it to a vector and calls the
 * handler. Stopping undoes all of this, and the state outlives the source for as long as a reply
 * still holds it.
 */
#include "platform/device/SensorProxyMotion.h"

#include "platform/device/DBusCall.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <map>
#include <utility>

namespace portico::device {
namespace {

constexpr const char* kService = "net.hadess.SensorProxy";
constexpr const char* kPath = "/net/hadess/SensorProxy";
constexpr const char* kProxy = "net.hadess.SensorProxy";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// Shared with the replies and the signal on their way.
struct ProxyState {
    // The state owns one reference to the bus, given up only when the last holder goes, so a reply
    // arriving after the source was destroyed still finds a valid state.
    ~ProxyState() {
        if (bus) g_object_unref(bus);
    }
    GDBusConnection* bus = nullptr;
    bool claimed = false;
    guint signal = 0;
    std::string orientation = "undefined";
    MotionSource::Handler handler;
    fnd::Scheduler::TimerId timer = 0;
};
using StatePtr = std::shared_ptr<ProxyState>;

// The subscription holds the state weakly, so it does not keep the state or its bus alive. GDBus
// deletes this target through the free function given at subscription.
struct SignalTarget {
    std::weak_ptr<ProxyState> state;
};

void propertiesChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
    auto state = static_cast<SignalTarget*>(data)->state.lock();
    // A signal may already be queued when the source stops, so an unclaimed state ignores it. The
    // type check must come before the child is taken, since GVariant getters require the expected
    // shape.
    if (!state || !state->claimed || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    const gchar* orientation = nullptr;
    // "&s" borrows the text from the variant, so it is copied into the string before changed is
    // released.
    if (g_variant_lookup(changed, "AccelerometerOrientation", "&s", &orientation))
        state->orientation = orientation;
    // Starts as TRUE so that a signal without this property changes nothing; only an explicit
    // false resets the orientation, and readings then pause.
    gboolean present = TRUE;
    if (g_variant_lookup(changed, "HasAccelerometer", "b", &present) && !present)
        state->orientation = "undefined";
    g_variant_unref(changed);
}

// Signals tell only of changes, so a screen that stays still would never give a reading without
// this first query.
void readOrientation(const StatePtr& state) {
    dbus::call(state->bus, kService, kPath, kProperties, "Get",
               g_variant_new("(ss)", kProxy, "AccelerometerOrientation"), G_VARIANT_TYPE("(v)"),
               [state](GVariant* reply, const std::string& error) {
                   if (!reply)
                       return log::info("motion", "the screen's orientation cannot be read: " + error);
                   GVariant* value = nullptr;
                   g_variant_get(reply, "(v)", &value);
                   // The claim is checked again because a stop may have come while the call was
                   // under way; storing the reply then would undo the reset to "undefined".
                   if (state->claimed && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                       state->orientation = g_variant_get_string(value, nullptr);
                   g_variant_unref(value);
               });
}

class SensorProxyMotion : public MotionSource {
public:
    explicit SensorProxyMotion(GDBusConnection* bus) : m_state(std::make_shared<ProxyState>()) {
        m_state->bus = bus;
    }
    ~SensorProxyMotion() override { stopAccelerometer(); }

    bool isAccelerometerAvailable() const override { return true; }

    // May be called again while running: the handler and the timer are replaced, so a new interval
    // takes effect, while the existing claim and subscription are kept.
    void startAccelerometer(double interval, Handler handler) override {
        m_state->handler = std::move(handler);
        fnd::Scheduler::main().cancel(m_state->timer);
        m_state->timer = fnd::Scheduler::main().every(interval, [weak = std::weak_ptr<ProxyState>(m_state)] {
            auto state = weak.lock();
            if (!state || !state->handler) return;
            // Repeats the last known orientation on each tick, even when no signal came: "left-up"
            // gives {1, 0, 0} every time. An unknown orientation skips the tick without stopping
            // the timer.
            if (auto reading = readingForOrientation(state->orientation)) state->handler(*reading);
        });
        if (!m_state->claimed) claim();
    }

    void stopAccelerometer() override {
        fnd::Scheduler::main().cancel(m_state->timer);
        m_state->timer = 0;
        m_state->handler = nullptr;
        if (!m_state->claimed) return;
        // Cleared before the release is sent, so late signals and replies are ignored and a second
        // stop, such as the destructor's, returns early without releasing twice.
        m_state->claimed = false;
        m_state->orientation = "undefined";
        g_dbus_connection_signal_unsubscribe(m_state->bus, m_state->signal);
        m_state->signal = 0;
        dbus::call(m_state->bus, kService, kPath, kProxy, "ReleaseAccelerometer", nullptr, nullptr, {});
    }

private:
    void claim() {
        // Set before the service answers, so a stop during the call still unsubscribes and sends
        // the release. Subscribing comes before the claim so that changes following it are heard.
        m_state->claimed = true;
        m_state->signal = g_dbus_connection_signal_subscribe(
            m_state->bus, nullptr, kProperties, "PropertiesChanged", kPath, kProxy, G_DBUS_SIGNAL_FLAGS_NONE,
            &propertiesChanged, new SignalTarget{m_state},
            [](gpointer p) { delete static_cast<SignalTarget*>(p); });
        auto state = m_state;
        dbus::call(state->bus, kService, kPath, kProxy, "ClaimAccelerometer", nullptr, nullptr,
                   [state](GVariant* claimed, const std::string& error) {
                       if (!claimed)
                           return log::info("motion", "the accelerometer cannot be claimed: " + error);
                       if (state->claimed) readOrientation(state);
                   });
    }

    StatePtr m_state;
};

} // namespace

std::optional<MotionReading> readingForOrientation(const std::string& orientation) {
    // The axes of the screen: x to its right, y to its top, z out of it towards the user.
    static const std::map<std::string, MotionReading> kDown = {
        {"normal", {0, -1, 0}},
        {"bottom-up", {0, 1, 0}},
        {"left-up", {1, 0, 0}},
        {"right-up", {-1, 0, 0}},
    };
    const auto found = kDown.find(orientation);
    // Names match exactly; "undefined" is not in the table and so gives no reading rather than a
    // zero vector.
    if (found == kDown.end()) return std::nullopt;
    return found->second;
}

std::unique_ptr<MotionSource> makeSensorProxyMotion(const std::string& systemBusAddress) {
    GDBusConnection* bus = dbus::connect(G_BUS_TYPE_SYSTEM, systemBusAddress, "motion");
    bool accelerometer = false;
    if (dbus::hasService(bus, kService))
        if (GVariant* has = dbus::propertyNow(bus, kService, kPath, kProxy, "HasAccelerometer")) {
            accelerometer = g_variant_is_of_type(has, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(has);
            g_variant_unref(has);
        }
    if (!accelerometer) {
        // On success the new source takes over this bus reference; here no source is made, so it
        // is dropped at once.
        if (bus) g_object_unref(bus);
        return nullptr;
    }
    return std::make_unique<SensorProxyMotion>(bus);
}

void installSensorProxyMotion() {
    MotionSource::setFactory([] { return makeSensorProxyMotion(); });
}

} // namespace portico::device
