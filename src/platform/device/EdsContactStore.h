// The desktop's address book: the built-in local address book of evolution-data-server
// ("system-address-book"), which GNOME's contact and mail applications show. The address-book factory
// on the session bus opens it; contacts are read and added as vCard text, through the same vCard
// reading and writing as the file store.
//
// The calls are synchronous, as the store's interface is: each waits at most a few seconds for the
// factory (the first open may start its back end), and a failed read gives no contacts.
//
// Threads: main queue only.
#pragma once

#include "platform/device/ContactStore.h"

#include <memory>
#include <string>

namespace portico::device {

// The address book on the bus at `sessionBusAddress` ("" for the session bus); nullptr when that bus
// has no address-book factory, or it does not open the book.
std::unique_ptr<ContactStore> makeEdsContactStore(const std::string& sessionBusAddress = {});

// The desktop's store, chosen at its first use: evolution-data-server's address book when its factory
// answers, else the vCard file at `vCardPath`.
std::unique_ptr<ContactStore> makeDesktopContactStore(std::string vCardPath,
                                                      std::string sessionBusAddress = {});

} // namespace portico::device
