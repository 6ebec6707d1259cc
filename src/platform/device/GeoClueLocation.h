// The desktop's location service: GeoClue 2 on the system bus (org.freedesktop.GeoClue2). Each source
// is a client of its own (the manager's CreateClient) that names the application, asks for exact
// accuracy and the start's distance threshold, and reads each new location's latitude and longitude.
// A start GeoClue refuses (its agent or the user said no) is Denied, and the source reads as denied
// from then on; any other failure is Failed.
//
// Threads: main queue only; fixes and errors arrive on the main queue.
#pragma once

#include "platform/device/LocationSource.h"

#include <memory>
#include <string>

namespace portico::device {

// A GeoClue source on the bus at `systemBusAddress` ("" for the system bus); nullptr when that bus
// has no GeoClue, running or startable.
std::unique_ptr<LocationSource> makeGeoClueLocation(const std::string& desktopId,
                                                    const std::string& systemBusAddress = {});

// Location sources come from GeoClue when the desktop has it; otherwise location services read as off.
void installGeoClueLocation(const std::string& desktopId);

} // namespace portico::device
