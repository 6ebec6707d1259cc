/*
 * Wraps GDBus so that callers deal with plain results and std::function replies. The synchronous
 * questions wait at most a second each and turn failure into false or nullptr, while call()
 * returns at once and its reply arrives through replied(). Variants returned to a caller are owned
 * by that caller; those passed to a reply are only lent.
 */
#include "platform/device/DBusCall.h"

#include "platform/foundation/Log.h"

#include <memory>

namespace portico::device::dbus {

GDBusConnection* connect(GBusType standard, const std::string& address, const char* what) {
    GError* error = nullptr;
    GDBusConnection* bus = nullptr;
    if (address.empty()) {
        bus = g_bus_get_sync(standard, nullptr, &error);
    } else {
        // A bus given by address gets its own connection. The flags make it authenticate as a
        // client and register with the bus daemon, without which it could not address services by
        // name.
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    }
    if (!bus) {
        log::info(what, std::string("no message bus: ") + (error ? error->message : "?"));
        if (error) g_error_free(error);
    }
    return bus;
}

namespace {

// The answer of one of the bus daemon's own methods; nullptr when it gives none within a second.
GVariant* askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* replyType) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE(replyType),
                                       G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
}

bool listed(GVariant* names, const char* name) {
    GVariant* list = g_variant_get_child_value(names, 0);
    bool found = false;
    for (gsize i = 0, n = g_variant_n_children(list); i < n && !found; ++i) {
        const gchar* each = nullptr;
        // "&s" lends the string from the list instead of copying it, so it must not be freed and
        // is used only while the list is held.
        g_variant_get_child(list, i, "&s", &each);
        found = each && g_strcmp0(each, name) == 0;
    }
    g_variant_unref(list);
    return found;
}

void replied(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the Reply that call() put on the heap, so it is deleted on return, whether the
    // call succeeded or failed.
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    std::string message;
    if (error) {
        message = error->message ? error->message : "?";
        g_error_free(error);
    }
    // The value is released right after this, so a reply that needs it longer must take its own
    // reference.
    if (*reply) (*reply)(value, message);
    if (value) g_variant_unref(value);
}

} // namespace

// A running owner settles the question; only without one is the list of startable services
// fetched. With two questions of a second each, the wait can reach two seconds.
bool hasService(GDBusConnection* bus, const char* name) {
    if (!bus) return false;
    if (GVariant* owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", name), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has) return true;
    }
    GVariant* names = askBus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!names) return false;
    const bool activatable = listed(names, name);
    g_variant_unref(names);
    return activatable;
}

GVariant* propertyNow(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                      const char* property) {
    if (!bus) return nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, name, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, property),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // "v" unpacks a new reference, so the value outlives the reply released next.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

void call(GDBusConnection* bus, const char* name, const std::string& path, const char* interface,
          const char* method, GVariant* parameters, const GVariantType* replyType, Reply reply) {
    if (!bus) {
        // New variants are floating and the call would have consumed them. Without a call, taking
        // the reference and dropping it frees them, so callers need not care which path was taken.
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        // Here the reply runs before call() returns, unlike on the path with a bus.
        if (reply) reply(nullptr, "no message bus");
        return;
    }
    // The C callback carries only a pointer, so the function moves to the heap until replied()
    // deletes it. A timeout of -1 is GDBus's default.
    g_dbus_connection_call(bus, name, path.c_str(), interface, method, parameters, replyType,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &replied, new Reply(std::move(reply)));
}

} // namespace portico::device::dbus
