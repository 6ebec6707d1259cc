// Small helpers for the device services that speak D-Bus: a bus by address, and an asynchronous
// method call whose reply goes to a std::function on the main loop's thread.
//
// Threads: the thread that runs the default GLib main context (the main queue).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace portico::device::dbus {

// The bus at `address` (a D-Bus address), or the given standard bus when the address is empty;
// nullptr (logged) when it cannot be reached. The caller owns the reference.
GDBusConnection* connect(GBusType standard, const std::string& address, const char* what);

// Whether a service of that name runs on the bus or can be started by it. Asked synchronously, for a
// backend chosen at its creation; the bus daemon answers at once, and a bus that does not answer in
// a second counts as having no such service.
bool hasService(GDBusConnection* bus, const char* name);

// A property's value read synchronously in the same way (a second at most); nullptr when it cannot
// be read. The caller unreferences it.
GVariant* propertyNow(GDBusConnection* bus, const char* name, const char* path, const char* interface,
                      const char* property);

// reply is nullptr on failure, with the error's message in `error` ("" on success). The reply is
// unreferenced after the call.
using Reply = std::function<void(GVariant* reply, const std::string& error)>;

void call(GDBusConnection* bus, const char* name, const std::string& path, const char* interface,
          const char* method, GVariant* parameters, const GVariantType* replyType, Reply reply);

} // namespace portico::device::dbus
