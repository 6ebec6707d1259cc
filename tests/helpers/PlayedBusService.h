// A desktop service played on a private message bus (its own dbus-daemon) by a thread of its own:
// the objects of an introspection text under the bus names given, methods answered by the test's
// function on that thread, and properties kept in a table that clients read and write through the
// bus and the test changes (telling clients with PropertiesChanged). What it received is recorded.
#pragma once

#include "helpers/TestDaemon.h"

#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace portico::testing {

class PlayedBusService {
public:
    struct Object {
        std::string path;
        std::string interface;
    };
    // Answers with g_dbus_method_invocation_return_*; runs on the service's thread. Without one,
    // every method answers nothing.
    using Method =
        std::function<void(PlayedBusService& service, const std::string& path, const std::string& method,
                           GVariant* parameters, GDBusMethodInvocation* invocation)>;

    PlayedBusService(std::string introspection, std::vector<Object> objects, std::vector<std::string> names,
                     Method method);
    ~PlayedBusService();
    PlayedBusService(const PlayedBusService&) = delete;
    PlayedBusService& operator=(const PlayedBusService&) = delete;

    const std::string& address() const { return m_daemon.address(); }
    bool ready() const { return m_ready; }
    // The methods called, in order, and each property set by a client as "set NAME".
    std::vector<std::string> calls() const;
    bool received(const std::string& call) const;

    // A property's value (consumed when floating); clients that watch it are told.
    void setProperty(const std::string& path, const std::string& interface, const std::string& name,
                     GVariant* value);
    // The value last given to the property, or nullptr; the caller unreferences it.
    GVariant* property(const std::string& path, const std::string& name) const;
    // Emits a signal from the object (parameters consumed when floating); any thread.
    void emit(const std::string& path, const std::string& interface, const std::string& signal,
              GVariant* parameters);

private:
    void serve();
    void record(const std::string& call);
    static void onMethod(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
    static GVariant* onGet(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                           GError**, gpointer data);
    static gboolean onSet(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                          GVariant* value, GError**, gpointer data);

    std::string m_introspection;
    std::vector<Object> m_objects;
    std::vector<std::string> m_names;
    Method m_method;
    PrivateMessageBus m_daemon;
    std::thread m_thread;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_bus = nullptr;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::map<std::string, GVariant*> m_properties; // by path + " " + name
};

} // namespace portico::testing
