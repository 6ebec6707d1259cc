// Reachability from NetworkManager (and ModemManager for a modem's radio), with GNetworkMonitor's
// view until NetworkManager answers, or for good when it does not run.
#include "platform/net/NetworkManagerMapping.h"
#include "platform/net/Reachability.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Scheduler.h"

#include <NetworkManager.h>
#include <libmm-glib.h>

#include <map>
#include <mutex>

namespace portico::net {

namespace {

// Everything GLib's callbacks touch lives here, kept by a shared pointer they hold weakly.
struct NmState {
    std::unique_ptr<Reachability> fallback;
    Reachability::ObserverId fallbackObserver = 0;
    NMClient* client = nullptr;
    MMManager* modems = nullptr;
    MMModem* modem = nullptr; // the modem of the primary connection, when watched
    // The path last passed to watchModem, kept even when no modem was found for it, so that an
    // unchanged path is not looked up again.
    std::string modemPath;
    std::vector<gulong> clientHandlers;
    gulong modemHandler = 0;

    // Guards the fields below it. The GLib objects above are used without it.
    mutable std::mutex lock;
    bool useNm = false;
    NetworkStatus status = NetworkStatus::NotReachable;
    std::string technology;
    // Held by shared pointer so that notify() can queue weak references, which expire once an
    // observer is removed.
    std::map<Reachability::ObserverId, std::shared_ptr<Reachability::Observer>> observers;
    Reachability::ObserverId nextId = 1;

    // Handlers are disconnected before the references are dropped, because the GLib objects may
    // outlive this state if something else holds them. Disconnecting also frees the weak pointer
    // each handler owns.
    ~NmState() {
        if (modem && modemHandler) g_signal_handler_disconnect(modem, modemHandler);
        if (modem) g_object_unref(modem);
        if (modems) g_object_unref(modems);
        if (client) {
            for (gulong handler : clientHandlers)
                g_signal_handler_disconnect(client, handler);
            g_object_unref(client);
        }
        if (fallback && fallbackObserver) fallback->removeObserver(fallbackObserver);
    }

    // Takes the lock itself, so callers must not hold it. Observers run later on the main queue
    // without the lock and may therefore add or remove observers. One removed before its turn is
    // skipped, because its weak pointer no longer locks.
    void notify(NetworkStatus now) {
        std::vector<std::weak_ptr<Reachability::Observer>> targets;
        {
            std::lock_guard guard(lock);
            for (auto& [id, observer] : observers)
                targets.push_back(observer);
        }
        fnd::Scheduler::main().async([targets, now] {
            for (const auto& weak : targets)
                if (auto observer = weak.lock()) (*observer)(now);
        });
    }
};

std::string primaryConnectionType(NMClient* client) {
    NMActiveConnection* primary = nm_client_get_primary_connection(client);
    const char* type = primary ? nm_active_connection_get_connection_type(primary) : nullptr;
    return type ? type : "";
}

// The ModemManager object path of the primary connection's modem, or "".
std::string primaryModemPath(NMClient* client) {
    NMActiveConnection* primary = nm_client_get_primary_connection(client);
    if (!primary) return {};
    const GPtrArray* devices = nm_active_connection_get_devices(primary);
    for (guint i = 0; devices && i < devices->len; ++i) {
        auto* device = static_cast<NMDevice*>(g_ptr_array_index(devices, i));
        if (NM_IS_DEVICE_MODEM(device)) {
            const char* udi = nm_device_get_udi(device);
            return udi ? udi : "";
        }
    }
    return {};
}

// Declared ahead because it and the signal handler set up in watchModem call each other.
void update(const std::shared_ptr<NmState>& state);

// Moves the access-technology subscription to the modem at this path; an empty path only drops the
// current one.
void watchModem(const std::shared_ptr<NmState>& state, const std::string& path) {
    if (path == state->modemPath) return;
    if (state->modem) {
        g_signal_handler_disconnect(state->modem, state->modemHandler);
        g_object_unref(state->modem);
        state->modem = nullptr;
        state->modemHandler = 0;
    }
    // Stored before the lookup, so a path seen while there is no ModemManager client counts as
    // handled until modemsReady clears it.
    state->modemPath = path;
    if (path.empty() || !state->modems) return;
    GDBusObject* object =
        g_dbus_object_manager_get_object(G_DBUS_OBJECT_MANAGER(state->modems), path.c_str());
    if (!object) return;
    // Returns a reference of its own, which the state keeps after the enclosing object is
    // released.
    state->modem = mm_object_get_modem(MM_OBJECT(object));
    g_object_unref(object);
    if (!state->modem) return;
    // The handler owns this heap copy, and GLib deletes it through the destroy callback on
    // disconnect. Being weak, it does not keep the state alive.
    auto* weak = new std::weak_ptr<NmState>(state);
    state->modemHandler = g_signal_connect_data(
        state->modem, "notify::access-technologies", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
            if (auto s = static_cast<std::weak_ptr<NmState>*>(data)->lock()) update(s);
        }),
        weak, [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<NmState>*>(data); },
        G_CONNECT_DEFAULT);
}

// Reads the whole picture again on each signal, so it does not matter which property changed.
void update(const std::shared_ptr<NmState>& state) {
    if (!state->client) return;
    const NetworkStatus now =
        statusForNetworkManager(nm_client_get_state(state->client), primaryConnectionType(state->client));
    // Must come before the technology is read, since it selects the modem to ask. Off cellular the
    // empty path drops the modem, and the technology becomes "".
    watchModem(state,
               now == NetworkStatus::ReachableViaWWAN ? primaryModemPath(state->client) : std::string());
    const std::string technology =
        state->modem ? radioTechnologyForAccessTechnologies(mm_modem_get_access_technologies(state->modem))
                     : "";
    bool changed = false;
    {
        std::lock_guard guard(state->lock);
        // A change of radio alone, such as LTE to EDGE, also notifies, with the status unchanged.
        changed = state->status != now || state->technology != technology;
        state->status = now;
        state->technology = technology;
    }
    // Called after the guard's scope ends, because notify() locks the same non-recursive mutex.
    if (changed) state->notify(now);
}

// Answers from the network monitor at first and switches to NetworkManager once clientReady sets
// useNm. GLib callbacks get only weak pointers to the shared state, so the object can be destroyed
// while a request is still pending.
class NetworkManagerReachability : public Reachability {
public:
    NetworkManagerReachability() : m_state(std::make_shared<NmState>()) {
        m_state->fallback = makeNetworkMonitor();
        std::weak_ptr<NmState> weak = m_state;
        // Passes the monitor's changes on only until the switch, so observers do not hear from two
        // sources. The lock is released before notify() takes it again.
        m_state->fallbackObserver = m_state->fallback->addObserver([weak](NetworkStatus status) {
            auto state = weak.lock();
            if (!state) return;
            {
                std::lock_guard guard(state->lock);
                if (state->useNm) return;
            }
            state->notify(status);
        });
        // The reply is delivered through the GLib main context current here, so that context has
        // to be running for the switch to happen.
        nm_client_new_async(nullptr, &NetworkManagerReachability::clientReady,
                            new std::weak_ptr<NmState>(m_state));
    }

    NetworkStatus currentReachabilityStatus() const override {
        {
            std::lock_guard guard(m_state->lock);
            if (m_state->useNm) return m_state->status;
        }
        return m_state->fallback->currentReachabilityStatus();
    }

    std::string radioAccessTechnology() const override {
        std::lock_guard guard(m_state->lock);
        return m_state->useNm ? m_state->technology : std::string();
    }

    ObserverId addObserver(Observer observer) override {
        std::lock_guard guard(m_state->lock);
        const ObserverId id = m_state->nextId++;
        m_state->observers[id] = std::make_shared<Observer>(std::move(observer));
        return id;
    }

    void removeObserver(ObserverId id) override {
        std::lock_guard guard(m_state->lock);
        m_state->observers.erase(id);
    }

private:
    static void clientReady(GObject*, GAsyncResult* result, gpointer data) {
        // Takes over the heap pointer made by the constructor, so every return below frees it.
        std::unique_ptr<std::weak_ptr<NmState>> weak(static_cast<std::weak_ptr<NmState>*>(data));
        GError* error = nullptr;
        NMClient* client = nm_client_new_finish(result, &error);
        auto state = weak->lock();
        // Also taken when the owner is gone by now; the client is then released, as no state can
        // hold it.
        if (!client || !state || !nm_client_get_nm_running(client)) {
            log::debug("reachability", "NetworkManager does not run; the network monitor answers");
            if (error) g_error_free(error);
            if (client) g_object_unref(client);
            return;
        }
        // The state owns the client reference from here on and releases it in its destructor.
        state->client = client;
        for (const char* signal : {"notify::state", "notify::primary-connection"}) {
            state->clientHandlers.push_back(g_signal_connect_data(
                client, signal, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) {
                    if (auto s = static_cast<std::weak_ptr<NmState>*>(d)->lock()) update(s);
                }),
                new std::weak_ptr<NmState>(state),
                [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<NmState>*>(d); },
                G_CONNECT_DEFAULT));
        }
        {
            std::lock_guard guard(state->lock);
            state->useNm = true;
            // The starting value update() compares with, so a first reading of Wi-Fi counts as a
            // change and is reported.
            state->status = NetworkStatus::NotReachable;
        }
        update(state);
        // The modems' radio comes from ModemManager, when it runs.
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
        // Without a system bus the status still works; only the radio technology stays empty.
        if (!bus) return;
        // The flag keeps this request from launching ModemManager when it is not already running.
        mm_manager_new(bus, G_DBUS_OBJECT_MANAGER_CLIENT_FLAGS_DO_NOT_AUTO_START, nullptr,
                       &NetworkManagerReachability::modemsReady, new std::weak_ptr<NmState>(state));
        g_object_unref(bus);
    }

    static void modemsReady(GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::weak_ptr<NmState>> weak(static_cast<std::weak_ptr<NmState>*>(data));
        MMManager* modems = mm_manager_new_finish(result, nullptr);
        auto state = weak->lock();
        if (!modems || !state) {
            if (modems) g_object_unref(modems);
            return;
        }
        state->modems = modems;
        // The update in clientReady may have stored the modem's path while there was no manager to
        // look it up in. Without clearing it, watchModem would see the same path, return at once
        // and never attach to the modem.
        state->modemPath.clear();
        update(state);
    }

    std::shared_ptr<NmState> m_state;
};

} // namespace

std::unique_ptr<Reachability> Reachability::makeSystem() {
    return std::make_unique<NetworkManagerReachability>();
}

} // namespace portico::net
