/*
 * Plays a D-Bus service for tests, on the bus at m_daemon's address. A thread with its own main
 * context registers the objects, claims the names and runs a loop, in which the static callbacks
 * record incoming calls and answer from the property map or the given method handler. The test's
 * thread meanwhile sets properties, emits signals and reads the record, so m_lock guards the calls
 * and the properties while both threads run. m_ready and m_done tell the constructor and the
 * destructor how far the thread has come.
 */
#include "helpers/PlayedBusService.h"

#include <algorithm>
#include <chrono>

namespace portico::testing {

PlayedBusService::PlayedBusService(std::string introspection, std::vector<Object> objects,
                                   std::vector<std::string> names, Method method)
    : m_introspection(std::move(introspection)), m_objects(std::move(objects)), m_names(std::move(names)),
      m_method(std::move(method)) {
    // Without a daemon address no thread starts; the destructor then finds nothing to join, and
    // emit() has no connection to send on.
    if (m_daemon.address().empty()) return;
    m_thread = std::thread([this] { serve(); });
    // The service has its own main context: waiting here holds up nothing it needs.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends as soon as the service is ready or has given up, and after 5 seconds at the latest.
    while (!m_ready && !m_done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

PlayedBusService::~PlayedBusService() {
    // The loop may not run yet, or no more: quitting it from its own context covers both.
    while (m_thread.joinable() && !m_done) {
        // Quitting is repeated every 5 ms because g_main_loop_run marks the loop as running when
        // it starts, so a quit that came earlier would be lost.
        if (m_loop) g_main_loop_quit(m_loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_thread.joinable()) m_thread.join();
    // Each slot owns one reference to its value. No lock is needed once the thread has been
    // joined.
    for (auto& [key, value] : m_properties)
        g_variant_unref(value);
}

void PlayedBusService::serve() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers an object's calls in the context that was the thread's default when the
    // object was registered, so this must come before the registrations below.
    g_main_context_push_thread_default(context);
    m_loop = g_main_loop_new(context, FALSE);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        m_daemon.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(m_introspection.c_str(), nullptr);
    static const GDBusInterfaceVTable vtable = {
        &PlayedBusService::onMethod, &PlayedBusService::onGet, &PlayedBusService::onSet, {}};
    // If the connection or the introspection XML fails, everything up to the cleanup is skipped:
    // m_ready stays false and m_done ends the constructor's wait early.
    if (bus && node) {
        for (const auto& object : m_objects)
            if (GDBusInterfaceInfo* info = g_dbus_node_info_lookup_interface(node, object.interface.c_str()))
                g_dbus_connection_register_object(bus, object.path.c_str(), info, &vtable, this, nullptr,
                                                  nullptr);
        // Names are requested after the objects are registered, so a client that sees a name
        // appear finds its objects already there.
        for (const auto& name : m_names) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", name.c_str(), 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                nullptr);
            if (reply) g_variant_unref(reply);
        }
        m_bus = bus;
        m_ready = true;
        g_main_loop_run(m_loop);
    }
    m_ready = false;
    if (node) g_dbus_node_info_unref(node);
    if (bus) {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    m_bus = nullptr;
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    m_done = true;
}

void PlayedBusService::record(const std::string& call) {
    std::lock_guard lock(m_lock);
    m_calls.push_back(call);
}

std::vector<std::string> PlayedBusService::calls() const {
    std::lock_guard lock(m_lock);
    return m_calls;
}

// Matches the whole entry: a method call is recorded as its bare name, a property write as "set "
// plus the property's name. Path and interface are not part of it.
bool PlayedBusService::received(const std::string& call) const {
    const auto all = calls();
    return std::find(all.begin(), all.end(), call) != all.end();
}

void PlayedBusService::setProperty(const std::string& path, const std::string& interface,
                                   const std::string& name, GVariant* value) {
    // Takes over a floating value, and keeps this function's own reference until the end: once the
    // lock is released, a client's write may replace the slot and drop the slot's reference while
    // the signal is still being built.
    g_variant_ref_sink(value);
    {
        std::lock_guard lock(m_lock);
        // A space cannot occur in an object path, so the key is unambiguous. The interface is left
        // out: equal property names on two interfaces of one object share a value.
        auto& slot = m_properties[path + " " + name];
        if (slot) g_variant_unref(slot);
        slot = g_variant_ref(value);
    }
    // Before the service is ready the value is only stored, and clients get it by reading the
    // property.
    if (m_ready && m_bus) {
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&changed, "{sv}", name.c_str(), value);
        emit(path, "org.freedesktop.DBus.Properties", "PropertiesChanged",
             g_variant_new("(sa{sv}as)", interface.c_str(), &changed, nullptr));
    }
    g_variant_unref(value);
}

// Returns a new reference that the caller must release, or null when nothing was set under that
// path and name.
GVariant* PlayedBusService::property(const std::string& path, const std::string& name) const {
    std::lock_guard lock(m_lock);
    auto found = m_properties.find(path + " " + name);
    return found == m_properties.end() ? nullptr : g_variant_ref(found->second);
}

void PlayedBusService::emit(const std::string& path, const std::string& interface, const std::string& signal,
                            GVariant* parameters) {
    // GDBus connections may be used from any thread.
    if (m_bus)
        g_dbus_connection_emit_signal(m_bus, nullptr, path.c_str(), interface.c_str(), signal.c_str(),
                                      parameters, nullptr);
    else if (parameters)
        g_variant_unref(g_variant_ref_sink(parameters));
}

// Recorded before any reply goes out, so a test that has its reply also finds the call. A given
// handler must complete the invocation itself; without one, every method gets an empty reply.
void PlayedBusService::onMethod(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                const gchar* name, GVariant* parameters, GDBusMethodInvocation* invocation,
                                gpointer data) {
    auto* self = static_cast<PlayedBusService*>(data);
    self->record(name);
    if (self->m_method) return self->m_method(*self, path, name, parameters, invocation);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// GDBus releases the returned reference, which is the extra one property() took; the slot keeps
// its own.
GVariant* PlayedBusService::onGet(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                  const gchar* name, GError** error, gpointer data) {
    if (GVariant* value = static_cast<PlayedBusService*>(data)->property(path, name)) return value;
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no value for %s", name);
    return nullptr;
}

// Stores any value GDBus passes on, creating the slot if there was none, and reports success.
// Unlike setProperty(), it emits no PropertiesChanged.
gboolean PlayedBusService::onSet(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                 const gchar* name, GVariant* value, GError**, gpointer data) {
    auto* self = static_cast<PlayedBusService*>(data);
    self->record(std::string("set ") + name);
    std::lock_guard lock(self->m_lock);
    auto& slot = self->m_properties[std::string(path) + " " + name];
    if (slot) g_variant_unref(slot);
    slot = g_variant_ref(value);
    return TRUE;
}

} // namespace portico::testing
