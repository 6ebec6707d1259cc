// The device's position: fixes (latitude and longitude in degrees) from the desktop's location
// service, optionally only after the device has moved a given distance. A backend (GeoClue) is
// installed with setFactory; without one the location services are off.
//
// Threads: main queue only; fixes and errors arrive on the main queue.
#pragma once

#include <functional>
#include <memory>

namespace portico::device {

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
};

enum class LocationAuthorization { NotDetermined, Denied, Authorized };
enum class LocationError { ServicesOff, Denied, Failed };

class LocationSource {
public:
    using FixHandler = std::function<void(const LocationFix& fix)>;
    using ErrorHandler = std::function<void(LocationError error)>;
    using Factory = std::function<std::unique_ptr<LocationSource>()>;

    static std::unique_ptr<LocationSource> create();
    static Factory setFactory(Factory factory);

    virtual ~LocationSource() = default;

    // Whether the desktop has a location service at all.
    virtual bool servicesEnabled() const = 0;
    virtual LocationAuthorization authorization() const = 0;
    // Delivers fixes until stop(); `distance` metres between fixes (0: every fix). Starting a running
    // source again takes the new distance and handlers.
    virtual void start(double distance, FixHandler onFix, ErrorHandler onError) = 0;
    virtual void stop() = 0;
};

} // namespace portico::device
