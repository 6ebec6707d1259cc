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

void replied(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    GError* error = nullptr;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    std::string message;
    if (error) {
        message = error->message ? error->message : "?";
        g_error_free(error);
    }
    if (*reply) (*reply)(value, message);
    if (value) g_variant_unref(value);
}

} // namespace

void call(GDBusConnection* bus, const char* name, const std::string& path, const char* interface,
          const char* method, GVariant* parameters, const GVariantType* replyType, Reply reply) {
    if (!bus) {
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        if (reply) reply(nullptr, "no message bus");
        return;
    }
    g_dbus_connection_call(bus, name, path.c_str(), interface, method, parameters, replyType,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &replied, new Reply(std::move(reply)));
}

} // namespace portico::device::dbus
